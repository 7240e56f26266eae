// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/DemoDesktop.h"
#include "app/SimulatedTeamsWindow.h"
#include "app/WidgetParts.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Checks that the simulated Teams window keeps its layout when the status grows from one word to a
// text far too long for it. The test sets the status on the DemoDesktop, calls refresh() to bring
// it into the window, and compares the height of the button row before and after.
class SimulatedTeamsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void longStatusKeepsTheWindowWhole()
    {
        // A status of many lines shows two, the rest in its tooltip: nothing is clipped and the
        // hand-edit row stays where it was.
        DemoDesktop demo;
        SimulatedTeamsWindow window(demo);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto *status = window.findChild<QLabel *>(u"teamsStatus"_s);
        const auto buttons = window.findChildren<QPushButton *>();
        const auto set = std::find_if(buttons.cbegin(), buttons.cend(),
                                      [](const QPushButton *b) { return b->text() == u"Set by hand"_s; });
        QVERIFY(status && set != buttons.cend());
        // Measures anew on each call, so the same lambda serves before and after the change.
        const auto rowAt = [&] { return (*set)->mapTo(&window, QPoint(0, 0)).y(); };

        demo.teams.setStatusMessage(u"Lunch"_s);
        window.refresh();
        const int shortRow = rowAt();
        const QString longStatus = QString(u"\u266A A very long title that goes on and on "_s).repeated(7);
        demo.teams.setStatusMessage(longStatus);
        window.refresh();
        // Layout changes are handled through posted events; without this the row could still be
        // measured at its old place.
        QCoreApplication::processEvents();

        QCOMPARE(rowAt(), shortRow);
        QVERIFY(status->text().count(u'\n') <= 1);
        QVERIFY(status->text().endsWith(u"\u2026"_s));
        QCOMPARE(status->toolTip(), WidgetParts::plainToolTip(longStatus));
        // A line count alone would not notice a line that is too wide and gets cut off at the
        // side.
        for (const QString &line : status->text().split(u'\n'))
            QVERIFY(status->fontMetrics().horizontalAdvance(line) <= status->contentsRect().width());
        QVERIFY(window.layout()->minimumSize().height() <= window.height());
    }
};

QTEST_MAIN(SimulatedTeamsWindowTest)
#include "tst_simulatedteamswindow.moc"
