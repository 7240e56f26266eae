// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/LogBackend.h"

#include <QString>
#include <concepts>
#include <type_traits>

namespace brevito {

class DefaultsDomain;

// One logger per category, all under the application's subsystem.
class Logger {
public:
    explicit Logger(QString category) : m_category(std::move(category)) { }

    const QString &category() const { return m_category; }
    void info(const QString &text) const;
    // Warnings are logged at error level too.
    void error(const QString &text) const;

private:
    QString m_category;
};

// Process-wide logging facility. Lines go to the installed backend (Qt's
// logging until main or a test installs another one).
namespace Log {

QString subsystem();

const Logger &teams();
const Logger &accessibility();
const Logger &spotify();
const Logger &oauth();
const Logger &graph();
const Logger &coordinator();
const Logger &keychain();
const Logger &app();
const Logger &selfTest();

// A log line is one line, whatever the values it quotes hold: control, line
// break and bidi characters become escapes ("\n", "\u{202E}"). Every line
// written goes through this.
QString escapeControls(const QString &text);

// The backend must outlive every later log call; nullptr restores the default.
void setBackend(LogBackend *backend);
LogBackend &backend();

// Where the "debugLogging" switch is read from, the first time it is needed.
void setStandardDefaults(const DefaultsDomain *defaults);

// "BRV_DEBUG" set to exactly "1", else the "debugLogging" default. Resolved
// once, on first read, then kept for the whole run.
bool isDebugEnabled();
void setDebugEnabled(bool enabled);
bool resolveDebugSwitch(const DefaultsDomain *defaults);

void mirrorToStandardError(const QString &message);
void writeDebug(const Logger &logger, const QString &message);

// The message is built only when debug logging is on. The builder must
// return a QString: a deduced QStringBuilder would refer to dead temporaries.
template <std::invocable MessageBuilder> void debug(const Logger &logger, MessageBuilder &&message)
{
    static_assert(std::is_same_v<std::invoke_result_t<MessageBuilder>, QString>,
                  "declare the message builder's return type as QString");
    if (isDebugEnabled())
        writeDebug(logger, message());
}

} // namespace Log

} // namespace brevito
