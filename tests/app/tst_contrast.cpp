// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Every text of every window reads at 4.5:1 or better against its window, in
// a light and a dark palette; symbols draw in the colour asked for, and the
// tray's icons show on light and dark panels.
#include "app/BrevitoApplication.h"
#include "app/DarkPalette.h"
#include "app/DemoDesktop.h"
#include "app/MenuBarWindow.h"
#include "app/OnboardingWindowController.h"
#include "app/SettingsWindow.h"
#include "app/SimulatedTeamsWindow.h"
#include "app/StateIcons.h"
#include "core/app/AppEnvironment.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/CoordinatorFixture.h"
#include "tests/support/LogCapture.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <cmath>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright the eye finds it. The weights add up to 1, so black gives 0 and white gives 1. Alpha is
// ignored, so the result holds for opaque colours.
double luminance(const QColor &colour)
{
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The order of the two colours does not matter, because the lighter one always goes on top. White
// on black gives 1.05 / 0.05 = 21, and equal colours give 1. The added 0.05 also keeps black from
// causing a division by zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each label with text whose colour falls short against its window.
QStringList faintTexts(QWidget *window)
{
    QStringList faint;
    const QColor background = window->palette().color(QPalette::Window);
    // The search takes in labels at any depth, hidden ones too, so a text that is not showing yet
    // is still measured.
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const QColor colour = label->palette().color(label->foregroundRole());
        // A label with a solid background of its own (a step badge) is read against that.
        static const QRegularExpression own(u"background:\\s*(#[0-9a-fA-F]{6})"_s);
        // Only a six-digit hex value after "background:" counts as a solid background; with
        // anything else the label is measured against the window.
        const auto solid = own.match(label->styleSheet());
        const double ratio = contrast(colour, solid.hasMatch() ? QColor(solid.captured(1)) : background);
        // A style sheet that mentions "color" is reported whatever its ratio, because the colour
        // measured here comes from the palette. That covers "background-color" too, so a badge has
        // to use the "background:" form.
        if (ratio < 4.5 || label->styleSheet().contains(u"color"_s))
            faint << u"%1 (%2): %3:1"_s.arg(label->text().left(40), label->objectName()).arg(ratio, 0, 'f', 2);
    }
    return faint;
}

} // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTextReads_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void everyTextReads()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        // The palette belongs to the whole process, so it is set before any window is built and
        // put back after the inner block has destroyed them all.
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        {
            LogCapture log;
            SimPlatform sim;
            BrevitoApplication application(sim.platform());
            application.launch();
            // The setup window is dereferenced below, so it has to exist by then.
            QVERIFY(CoordinatorFixture::runUntil(
                [&] { return application.onboarding().window() && application.onboarding().window()->isVisible(); }));
            // Errors and notes that show only now and then are on too.
            application.window().setNotice(u"A note about this desktop."_s);
            DemoDesktop demo;
            SimulatedTeamsWindow teams(demo);

            QStringList faint = faintTexts(application.onboarding().window()) + faintTexts(&application.window())
                + faintTexts(&application.settingsWindow()) + faintTexts(&teams);
            QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u"\n"_s)));
            QVERIFY(CoordinatorFixture::runUntil([&] { return !application.environment().coordinator().isBusy(); }));
        }
        QApplication::setPalette(before);
    }

    void everySymbolDrawsInItsColour()
    {
        using StateIcons::Symbol;
        const QColor tint(0x12, 0x34, 0x56);
        // This relies on note being the first enumerator and pulse the last, with no gaps between;
        // a symbol added after pulse would not be tested.
        for (int i = int(Symbol::note); i <= int(Symbol::pulse); ++i) {
            const QImage image = StateIcons::symbol(Symbol(i), tint).pixmap(32, 32).toImage();
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Smoothed edge pixels are partly transparent and may not keep the exact tint,
                    // so they are left out.
                    if (pixel.alpha() < 255)
                        continue;
                    ++drawn;
                    QCOMPARE(pixel.rgb(), tint.rgb());
                }
            }
            // Without this count an empty icon would pass, as the loop would have compared
            // nothing.
            QVERIFY2(drawn >= 40, qPrintable(u"symbol %1 draws %2 pixels"_s.arg(i).arg(drawn)));
        }
    }

    void trayIconsShowOnLightAndDarkPanels()
    {
        using Severity = AppState::Severity;
        for (const Severity severity : {Severity::active, Severity::idle, Severity::warning, Severity::error}) {
            const QImage image = StateIcons::trayIcon(severity).pixmap(22, 22).toImage();
            // The disc, just inside its top edge; the symbol sits well within.
            const QColor disc = image.pixelColor(11, 2);
            // contrast() ignores alpha, so the disc must be opaque for the ratios below to mean
            // anything.
            QCOMPARE(disc.alpha(), 255);
            // Both panels must give 3:1 with one disc colour, which leaves a narrow band: its
            // luminance has to lie between about 0.14 (for the dark panel) and 0.27 (for the light
            // one).
            for (const QColor panel : {QColor(0xf5, 0xf5, 0xf5), QColor(0x20, 0x20, 0x20)})
                QVERIFY2(contrast(disc, panel) >= 3, qPrintable(u"%1 on %2"_s.arg(disc.name(), panel.name())));
            int glyph = 0;
            // Rows and columns 5 to 16 form the middle 12 by 12 square of the 22-pixel icon. At
            // least 12 of its 144 pixels must stand out from the disc at 3:1.
            for (int y = 5; y < 17; ++y) {
                for (int x = 5; x < 17; ++x)
                    glyph += contrast(image.pixelColor(x, y), disc) >= 3 ? 1 : 0;
            }
            QVERIFY2(glyph >= 12, qPrintable(u"severity %1: %2 symbol pixels"_s.arg(int(severity)).arg(glyph)));
        }
    }
};

QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
