// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/LogBackend.h"

#include <QList>
#include <QStringList>
#include <mutex>

namespace brevito {

// Records every log line and every standard-error mirror, and installs
// itself as the process's log backend for its lifetime.
class LogCapture : public LogBackend {
public:
    struct Entry {
        QString subsystem;
        QString category;
        Level level;
        QString text;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    LogCapture();
    ~LogCapture() override;

    void write(const QString &subsystem, const QString &category, Level level, const QString &text) override;
    void writeStandardError(const QByteArray &line) override;

    QList<Entry> entries() const;
    // The texts logged in one category, in order.
    QStringList texts(const QString &category) const;
    QList<QByteArray> standardErrorLines() const;
    void clear();

private:
    mutable std::mutex m_lock;
    QList<Entry> m_entries;
    QList<QByteArray> m_standardError;
};

} // namespace brevito
