// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

namespace brevito {

// The system log, plus the standard-error stream that debug lines are
// mirrored to.
class LogBackend {
public:
    enum class Level { info, error };

    virtual ~LogBackend() = default;

    virtual void write(const QString &subsystem, const QString &category, Level level, const QString &text) = 0;
    // Writes the already formatted bytes to standard error in one write.
    virtual void writeStandardError(const QByteArray &line) = 0;
    // The log itself already reaches standard error (or wherever it is read),
    // so a mirror there would only print each debug line twice.
    virtual bool logReachesStandardError() const { return false; }
};

} // namespace brevito
