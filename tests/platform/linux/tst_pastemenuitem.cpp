// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Which item of a browser's context menu pastes, in any language.
#include "platform/linux/PasteMenuItem.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

// Runs PasteMenuItem::pick over rows of menu labels and checks the index it answers. Each row
// lists the labels from top to bottom and the expected place, counted from 0. An empty answer is
// compared as -1, which no real index can equal.
class TestPasteMenuItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thePasteItemIsFound_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("expected");

        QTest::newRow("Chromium, English") << QStringList{u"Cut Ctrl+X"_s, u"Copy Ctrl+C"_s, u"Paste Ctrl+V"_s,
                                                          u"Paste as plain text Ctrl+Shift+V"_s, u"Select all Ctrl+A"_s}
                                           << 2;
        QTest::newRow("spelling suggestions first")
            << QStringList{u"Dreams"_s, u"Add to dictionary"_s, u"Cut Ctrl+X"_s, u"Copy Ctrl+C"_s, u"Paste Ctrl+V"_s}
            << 4;
        // The item for plain text comes first here and its shortcut also ends in V, so matching on
        // the last letter alone would give 2. Only the item without the extra modifier, at 3, may
        // be picked.
        QTest::newRow("German, by the shortcut")
            << QStringList{u"Ausschneiden Strg+X"_s, u"Kopieren Strg+C"_s,
                           u"Als einfachen Text einf\u00FCgen Strg+Umschalt+V"_s, u"Einf\u00FCgen Strg+V"_s}
            << 3;
        QTest::newRow("French, by the shortcut")
            << QStringList{u"Couper Ctrl+X"_s, u"Copier Ctrl+C"_s, u"Coller Ctrl+V"_s} << 2;
        // Empty and blank labels both count as unnamed. With nothing to read, the third item is
        // taken, index 2.
        QTest::newRow("unnamed items, by position") << QStringList{QString(), u" "_s, QString(), QString()} << 2;
        // Asked for a field out of view, the browser shows the page's menu: no item of it is pressed.
        QTest::newRow("the page's own menu")
            << QStringList{u"Back Alt+Left Arrow"_s, u"Forward Alt+Right Arrow"_s, u"Reload Ctrl+R"_s,
                           u"Save as\u2026 Ctrl+S"_s, u"Print\u2026 Ctrl+P"_s}
            << -1;
        // The third label does paste, but position is no fallback once the items have names:
        // without a shortcut to confirm it, nothing is picked.
        QTest::newRow("named, with no shortcut that pastes")
            << QStringList{u"Couper"_s, u"Copier"_s, u"Coller"_s, u"Tout s\u00E9lectionner"_s} << -1;
        QTest::newRow("a menu too short to hold one") << QStringList{u"Inspect"_s} << -1;
    }

    void thePasteItemIsFound()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, expected);
        const auto picked = PasteMenuItem::pick(labels);
        QCOMPARE(picked ? int(*picked) : -1, expected);
    }
};

QTEST_GUILESS_MAIN(TestPasteMenuItem)
#include "tst_pastemenuitem.moc"
