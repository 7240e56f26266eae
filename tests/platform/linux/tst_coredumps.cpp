// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/CoreDumps.h"

#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace brevito;

// Checks that CoreDumps::forbid() brings both core size limits to zero and clears the dumpable
// flag. The forked child makes the change and folds its checks into an exit code, which the parent
// collects.
class CoreDumpsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In a child, so that the test process itself stays as it was.
    void aProcessThatForbidsThemLeavesNoCoreAndCannotBeAttached()
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            rlimit limit{};
            const bool forbidden = CoreDumps::forbid();
            // The hard limit counts too: with only the soft one at zero, the process could raise
            // it again.
            const bool noCore = ::getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0 && limit.rlim_max == 0;
            const bool notDumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
            ::_exit(forbidden && noCore && notDumpable ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // WEXITSTATUS means something only after a normal exit, not after a signal.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    }
};

QTEST_GUILESS_MAIN(CoreDumpsTest)
#include "tst_coredumps.moc"
