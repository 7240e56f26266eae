// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What the Teams target costs in a real Chromium: calls and time per
// write, read and clear against our page shaped like Teams' status controls,
// padded to as many elements as asked (3000 unless given).
#include "core/teams/TeamsAXTarget.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsSelectors.h"
#include "tests/support/BrowserTeamsPlatform.h"
#include "tests/support/PrivateBrowser.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    // The display has to be the process's own before QGuiApplication is constructed, because that
    // constructor connects to it.
    const PrivateDisplay display;
    display.becomeTheProcessDisplay();
    QGuiApplication application(argc, argv);
    const int elements = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    const int rounds = 5;

    // The flag makes Chromium build its accessibility tree without waiting for an assistive client
    // to ask for it.
    PrivateBrowser browser(PrivateBrowser::teamsFixtureUrl(u"status=In a meeting&elements=%1"_s.arg(elements)),
                           {u"--force-renderer-accessibility"_s}, display.name());
    if (!browser.failure().isEmpty())
        qFatal("%s", qPrintable(browser.failure()));
    AtspiAccessibility atspi(browser.sessionBus());
    BrowserTeamsPlatform ports(atspi);
    const Platform platform = ports.platform();
    TeamsAccessibility accessibility(platform, TeamsSelectors::profileButton());
    TeamsAXTarget target(accessibility);

    // The page is up once its profile button is.
    QElapsedTimer loading;
    loading.start();
    // Each pass searches again from the application element, then lets pending events run for up
    // to 50 ms. After 60,000 ms the program aborts instead of measuring a page that is not up.
    while (!TeamsSelectors::profileButton().find(AXElement::application(atspi, browser.pid()), 45)) {
        if (loading.elapsed() > 60000)
            qFatal("the page never showed its profile button");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QTextStream out(stdout);
    // The counters run on for the whole program, so each line prints a difference: 120 calls
    // before and 150 after print as 30. Work that does not end aborts the program, so no later
    // measurement shares the target with it.
    const auto measure = [&](const QString &what, const std::function<void()> &work) {
        const quint64 callsBefore = atspi.callCount();
        const quint64 messagesBefore = atspi.messageCount();
        QElapsedTimer timer;
        timer.start();
        if (!BrowserTeamsPlatform::offTheMainThread(work))
            qFatal("%s did not end", qPrintable(what));
        out << what << ": " << (atspi.callCount() - callsBefore) << " calls (" << (atspi.messageCount() - messagesBefore)
            << " D-Bus messages), " << timer.elapsed() << " ms" << Qt::endl;
    };
    out << "page of " << elements << " elements" << Qt::endl;
    // The wait above searched through `atspi` directly and not through `accessibility`, so this is
    // the first time the target has to find anything.
    measure(u"cold write"_s, [&] { target.apply(u"\u266A Dreams by Fleetwood Mac"_s); });
    for (int round = 1; round <= rounds; ++round) {
        // The round number makes each text differ from the one before, so no warm write asks for a
        // status that is already set.
        measure(u"warm write %1"_s.arg(round), [&] { target.apply(u"\u266A Track %1 by Fleetwood Mac"_s.arg(round)); });
        measure(u"read %1"_s.arg(round), [&] { target.readCurrentStatus(); });
    }
    // Comes last, so that the reads above have a status to find.
    measure(u"clear"_s, [&] { target.clearStatus(); });
    return 0;
}
