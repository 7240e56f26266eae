// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/ProcessTable.h"

namespace brevito {

// The process list read from /proc.
class ProcProcessTable : public ProcessTable {
public:
    explicit ProcProcessTable(QString procRoot = QStringLiteral("/proc")) : m_procRoot(std::move(procRoot)) { }

    QList<qint32> allProcessIds() override;
    std::optional<QString> executablePath(qint32 pid) override;

private:
    QString m_procRoot;
};

} // namespace brevito
