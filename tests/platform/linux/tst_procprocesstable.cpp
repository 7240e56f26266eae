// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/ProcProcessTable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTest>
#include <unistd.h>

using namespace brevito;

// Checks ProcProcessTable against the live system, with the test's own process as the one entry
// sure to exist.
class ProcProcessTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsThisProcessAndItsExecutable()
    {
        ProcProcessTable table;
        const qint32 self = static_cast<qint32>(getpid());
        const auto pids = table.allProcessIds();
        QVERIFY(pids.contains(self));
        QVERIFY(std::is_sorted(pids.cbegin(), pids.cend()));
        // Both sides must be free of symbolic links, so the expected path is made canonical first.
        QCOMPARE(table.executablePath(self), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    }

    void unknownProcessHasNoPath()
    {
        ProcProcessTable table;
        QCOMPARE(table.executablePath(0), std::nullopt);
        // Linux never hands out process ids this high, so no running process can match by chance.
        QCOMPARE(table.executablePath(std::numeric_limits<qint32>::max()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ProcProcessTableTest)
#include "tst_procprocesstable.moc"
