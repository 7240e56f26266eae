// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/LogCapture.h"

#include <cstdio>

#include "core/log/Log.h"

namespace brevito {

// Collects log lines and standard-error lines in two lists under one lock, so threads can log
// while a test reads. The destructor passes nullptr, not an earlier backend, so the end of a
// nested capture does not put the outer one back.
LogCapture::LogCapture() { Log::setBackend(this); }

LogCapture::~LogCapture() { Log::setBackend(nullptr); }

void LogCapture::write(const QString &subsystem, const QString &category, Level level, const QString &text)
{
    std::lock_guard guard(m_lock);
    m_entries.append({subsystem, category, level, text});
    // For reading a failing test's story as it happens.
    static const bool echo = qEnvironmentVariableIntValue("BRV_TEST_LOG") == 1;
    // The variable is read once, at the first line written; setting it later in the process
    // changes nothing.
    if (echo)
        std::fprintf(stderr, "[%s] %s\n", qPrintable(category), qPrintable(text));
}

void LogCapture::writeStandardError(const QByteArray &line)
{
    std::lock_guard guard(m_lock);
    m_standardError.append(line);
}

QList<LogCapture::Entry> LogCapture::entries() const
{
    std::lock_guard guard(m_lock);
    // A copy made under the lock, so lines logged afterwards don't change what the caller holds.
    return m_entries;
}

QStringList LogCapture::texts(const QString &category) const
{
    std::lock_guard guard(m_lock);
    QStringList texts;
    for (const Entry &entry : m_entries) {
        if (entry.category == category)
            texts.append(entry.text);
    }
    return texts;
}

QList<QByteArray> LogCapture::standardErrorLines() const
{
    std::lock_guard guard(m_lock);
    return m_standardError;
}

void LogCapture::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
    m_standardError.clear();
}

} // namespace brevito
