// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/ProcProcessTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

QList<qint32> ProcProcessTable::allProcessIds()
{
    QList<qint32> pids;
    const QStringList entries = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint32 pid = entry.toInt(&numeric);
        if (numeric && pid > 0)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::optional<QString> ProcProcessTable::executablePath(qint32 pid)
{
    // The exe link names the binary; a process of another user, or one that is gone, has none to read.
    const QString target = QFileInfo(m_procRoot % u'/' % QString::number(pid) % u"/exe"_s).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

} // namespace brevito
