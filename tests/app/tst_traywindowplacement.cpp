// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Where the window opens from the tray icon, on each kind of desktop.
#include "app/TrayWindowPlacement.h"

#include <QTest>

using namespace brevito;

using Kind = TrayWindowPlacement::Kind;
// Checks the placement decision as arithmetic on rectangles, without a window or a real screen.
// Each row of the data function gives the session type, icon and pointer; the test passes them to
// TrayWindowPlacement::decide with a fixed screen area and window size. The two metatype
// declarations let the kind and the optional point be table columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(std::optional<QPoint>)

class TrayWindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWhereTheUserLooks_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<std::optional<QPoint>>("topLeft");
        // A 1280×800 screen with a 30 px panel at the top; the window is 320×400.
        QTest::newRow("XEmbed, top panel: below the icon") << false << QRect(1000, 4, 22, 22) << QPoint(1010, 10)
                                                           << Kind::besideIcon << std::optional(QPoint(850, 30));
        // Centred on the icon, the window would start at 1106 and end at 1426, past the right
        // edge, so it moves back to 1280 - 320 = 960.
        QTest::newRow("XEmbed, icon at the right edge: kept inside")
            << false << QRect(1256, 4, 22, 22) << QPoint(1260, 10) << Kind::besideIcon
            << std::optional(QPoint(960, 30));
        // The window ends 4 px above the icon: 776 - 4 - 400 = 372.
        QTest::newRow("XEmbed, bottom panel: above the icon") << false << QRect(600, 776, 22, 22) << QPoint(610, 790)
                                                              << Kind::besideIcon << std::optional(QPoint(450, 372));
        // An empty icon rectangle means its place is unknown, so the pointer serves. To the right
        // there is no room for 320 px, so the window ends at the pointer: 1200 - 320 = 880.
        QTest::newRow("SNI, click at the top right: window down and to the left")
            << false << QRect() << QPoint(1200, 35) << Kind::atPointer << std::optional(QPoint(880, 35));
        // Below 790 there is no room for 400 px, so the window opens upwards: 790 - 400 = 390.
        QTest::newRow("SNI, click at the bottom left: window up and to the right")
            << false << QRect() << QPoint(40, 790) << Kind::atPointer << std::optional(QPoint(40, 390));
        QTest::newRow("SNI, click on a side panel at the left: inside the screen")
            << false << QRect() << QPoint(0, 300) << Kind::atPointer << std::optional(QPoint(0, 300));
        QTest::newRow("Wayland: the compositor places it")
            << true << QRect() << QPoint(1200, 10) << Kind::placedByCompositor << std::optional<QPoint>();
    }

    void opensWhereTheUserLooks()
    {
        QFETCH(bool, wayland);
        QFETCH(QRect, icon);
        QFETCH(QPoint, pointer);
        const QRect available(0, 30, 1280, 770);
        const auto placement = TrayWindowPlacement::decide(wayland, icon, pointer, available, QSize(320, 400));
        QTEST(placement.kind, "kind");
        QTEST(placement.topLeft, "topLeft");
        // The Wayland row has no point to check. For the others this holds whatever the row
        // expects.
        if (placement.topLeft)
            QVERIFY(available.contains(QRect(*placement.topLeft, QSize(320, 400))));
    }
};

QTEST_GUILESS_MAIN(TrayWindowPlacementTest)
#include "tst_traywindowplacement.moc"
