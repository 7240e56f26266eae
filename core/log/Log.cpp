// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/log/Log.h"

#include "core/log/AppIdentity.h"
#include "core/log/QtLogBackend.h"
#include "core/platform/DefaultsDomain.h"

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Sends log text, with control characters escaped, to one process-wide backend, and copies debug
// messages to standard error when debugging is on. A Logger supplies the category, while the
// backend, the defaults and the debug switch are shared by all of them. setStandardDefaults has to
// come before the first isDebugEnabled call to have an effect, because the switch is resolved once
// and then kept until setDebugEnabled changes it.
std::atomic<LogBackend *> installedBackend{nullptr};
std::atomic<const DefaultsDomain *> standardDefaults{nullptr};

enum DebugSwitch : int { unresolved = -1, off = 0, on = 1 };
std::atomic<int> debugSwitch{unresolved};
std::mutex debugSwitchLock;

bool needsEscape(char32_t scalar)
{
    // Besides control characters this covers line and paragraph separators, direction controls and
    // zero-width characters, which could split an entry or change how it reads without being seen.
    const auto category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph || scalar == 0x061C || (scalar >= 0x200B && scalar <= 0x200F)
        || (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2066 && scalar <= 0x2069) || scalar == 0xFEFF;
}

} // namespace

void Logger::info(const QString &text) const
{
    Log::backend().write(Log::subsystem(), m_category, LogBackend::Level::info, Log::escapeControls(text));
}

void Logger::error(const QString &text) const
{
    Log::backend().write(Log::subsystem(), m_category, LogBackend::Level::error, Log::escapeControls(text));
}

namespace Log {

QString subsystem() { return AppIdentity::bundleIdentifier(); }

// Built on first use, so it can be called even during static initialisation. The other categories
// work the same way.
const Logger &teams()
{
    static const Logger logger(u"teams"_s);
    return logger;
}
const Logger &accessibility()
{
    static const Logger logger(u"accessibility"_s);
    return logger;
}
const Logger &spotify()
{
    static const Logger logger(u"spotify"_s);
    return logger;
}
const Logger &oauth()
{
    static const Logger logger(u"oauth"_s);
    return logger;
}
const Logger &graph()
{
    static const Logger logger(u"graph"_s);
    return logger;
}
const Logger &coordinator()
{
    static const Logger logger(u"coordinator"_s);
    return logger;
}
const Logger &keychain()
{
    static const Logger logger(u"keychain"_s);
    return logger;
}
const Logger &app()
{
    static const Logger logger(u"app"_s);
    return logger;
}
const Logger &selfTest()
{
    static const Logger logger(u"selftest"_s);
    return logger;
}

QString escapeControls(const QString &text)
{
    // Testing single UTF-16 units is enough: the characters to escape all fit in one unit, and
    // surrogate halves do not match.
    const auto plain = std::none_of(text.cbegin(), text.cend(), [](QChar unit) { return needsEscape(unit.unicode()); });
    if (plain)
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const char32_t scalar : text.toUcs4()) {
        if (!needsEscape(scalar))
            escaped.append(QString::fromUcs4(&scalar, 1));
        else if (scalar == U'\n')
            escaped.append(u"\\n"_s);
        else if (scalar == U'\r')
            escaped.append(u"\\r"_s);
        else if (scalar == U'\t')
            escaped.append(u"\\t"_s);
        else
            escaped.append(u"\\u{"_s % QString::number(uint(scalar), 16).toUpper().rightJustified(4, u'0') % u'}');
    }
    return escaped;
}

// The backend is not owned and must outlive its use here. Passing null brings the fallback back.
void setBackend(LogBackend *backend) { installedBackend.store(backend); }

LogBackend &backend()
{
    if (LogBackend *backend = installedBackend.load())
        return *backend;
    static QtLogBackend fallback;
    return fallback;
}

void setStandardDefaults(const DefaultsDomain *defaults) { standardDefaults.store(defaults); }

bool resolveDebugSwitch(const DefaultsDomain *defaults)
{
    // Only the exact value "1" counts. Any other value leaves the decision to the stored setting,
    // so the variable cannot turn debugging off.
    if (qgetenv("BRV_DEBUG") == "1")
        return true;
    return defaults && defaults->boolean(u"debugLogging"_s).value_or(false);
}

bool isDebugEnabled()
{
    const int known = debugSwitch.load();
    if (known != unresolved)
        return known == on;
    // Checked again under the lock, so that threads racing on the first call resolve the switch
    // once.
    std::lock_guard guard(debugSwitchLock);
    if (debugSwitch.load() == unresolved)
        debugSwitch.store(resolveDebugSwitch(standardDefaults.load()) ? on : off);
    return debugSwitch.load() == on;
}

void setDebugEnabled(bool enabled) { debugSwitch.store(enabled ? on : off); }

void mirrorToStandardError(const QString &message)
{
    LogBackend &target = backend();
    // A backend that already reaches standard error would show the message twice. The text is
    // escaped here because this path bypasses Logger.
    if (isDebugEnabled() && !target.logReachesStandardError())
        target.writeStandardError((u"[brv] "_s % escapeControls(message) % u"\n"_s).toUtf8());
}

void writeDebug(const Logger &logger, const QString &message)
{
    // The log entry is written whatever the switch says; only the copy to standard error depends
    // on it.
    logger.info(u"[debug] "_s % message);
    mirrorToStandardError(message);
}

} // namespace Log

} // namespace brevito
