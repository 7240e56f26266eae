// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brevito {

// The system's process list.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    virtual QList<qint32> allProcessIds() = 0;
    // Absent when the process is gone or its path cannot be read.
    virtual std::optional<QString> executablePath(qint32 pid) = 0;
};

} // namespace brevito
