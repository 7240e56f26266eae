// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimProcessTable.h"

#include "platform/sim/SimDesktop.h"

namespace brevito {

// Answers from the desktop on each call and keeps no copy: the pids in the desktop's order, and no
// path for a pid it does not know.
QList<qint32> SimProcessTable::allProcessIds()
{
    QList<qint32> pids;
    for (const auto &process : m_desktop.processes())
        pids.append(process.pid);
    return pids;
}

std::optional<QString> SimProcessTable::executablePath(qint32 pid)
{
    const auto process = m_desktop.process(pid);
    return process ? std::optional<QString>(process->executablePath) : std::nullopt;
}

} // namespace brevito
