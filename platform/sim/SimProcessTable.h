// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/ProcessTable.h"

namespace brevito {

// Presents the simulated desktop's processes through the process table port; it holds only a
// reference, so the desktop must outlive it.
class SimDesktop;

class SimProcessTable : public ProcessTable {
public:
    explicit SimProcessTable(SimDesktop &desktop) : m_desktop(desktop) { }

    QList<qint32> allProcessIds() override;
    std::optional<QString> executablePath(qint32 pid) override;

private:
    SimDesktop &m_desktop;
};

} // namespace brevito
