// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What a finished selector self-test means for syncing.
#include "core/coordinator/SelfTestRun.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Outcome = SelfTestRun::Outcome;
// Qt Test stores column values by meta-type, so Outcome has to be known to the meta-type system
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(Outcome)

namespace {

// The selector fills both leading fields and the third is fixed, so rows differ only in name, in
// whether the control was found and in whether it is optional.
SelectorSelfTestReport::Entry entry(const QString &selector, bool found, bool optional = false)
{
    return {selector, selector, u"idle"_s, found, optional};
}

} // namespace

class SelfTestRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aReportIsJudgedByWhatIsMissing_data()
    {
        using Entries = QList<SelectorSelfTestReport::Entry>;
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("missing");
        const auto profile = entry(u"profileButton"_s, true);
        const auto navigation = entry(u"statusEditorNavigation"_s, false);
        QTest::newRow("all found") << Entries{profile, entry(u"doneButton"_s, true)} << Outcome::passed
                                   << QStringList();
        // A control that is not found but optional neither spoils the outcome nor appears in the
        // missing list.
        QTest::newRow("an optional one missing")
            << Entries{profile, entry(u"clearAfter"_s, false, true)} << Outcome::passed << QStringList();
        // The same navigation entry leads to two outcomes: missing alone it is navigationFailed,
        // but together with another required control, as in the next row, it is selectorsMissing.
        // The missing names come in the order of the report's entries.
        QTest::newRow("only the way to the editor")
            << Entries{profile, navigation} << Outcome::navigationFailed << QStringList{u"statusEditorNavigation"_s};
        QTest::newRow("the way and a control")
            << Entries{navigation, entry(u"doneButton"_s, false)} << Outcome::selectorsMissing
            << QStringList{u"statusEditorNavigation"_s, u"doneButton"_s};
    }
    void aReportIsJudgedByWhatIsMissing()
    {
        QFETCH(QList<SelectorSelfTestReport::Entry>, entries);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, missing);
        SelectorSelfTestReport report;
        report.entries = entries;
        const auto run = SelfTestRun::judge(report);
        QCOMPARE(run.outcome, outcome);
        QCOMPARE(run.missing, missing);
        // The judged report travels with the verdict unchanged; it is wrapped because run.report
        // is compared as an optional.
        QCOMPARE(run.report, std::optional(report));
    }
};

QTEST_GUILESS_MAIN(SelfTestRunTest)
#include "tst_selftestrun.moc"
