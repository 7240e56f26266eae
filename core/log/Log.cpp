#include "core/log/Log.h"

#include "core/platform/DefaultsDomain.h"
#include "core/log/AppIdentity.h"
#include "core/log/QtLogBackend.h"

#include <atomic>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

std::atomic<LogBackend *> installedBackend{nullptr};
std::atomic<const DefaultsDomain *> standardDefaults{nullptr};

enum DebugSwitch : int { unresolved = -1, off = 0, on = 1 };
std::atomic<int> debugSwitch{unresolved};
std::mutex debugSwitchLock;

} // namespace

void Logger::info(const QString &text) const
{
    Log::backend().write(Log::subsystem(), m_category, LogBackend::Level::info, text);
}

void Logger::error(const QString &text) const
{
    Log::backend().write(Log::subsystem(), m_category, LogBackend::Level::error, text);
}

namespace Log {

QString subsystem() { return AppIdentity::bundleIdentifier(); }

const Logger &teams() { static const Logger logger(u"teams"_s); return logger; }
const Logger &accessibility() { static const Logger logger(u"accessibility"_s); return logger; }
const Logger &spotify() { static const Logger logger(u"spotify"_s); return logger; }
const Logger &oauth() { static const Logger logger(u"oauth"_s); return logger; }
const Logger &coordinator() { static const Logger logger(u"coordinator"_s); return logger; }
const Logger &keychain() { static const Logger logger(u"keychain"_s); return logger; }
const Logger &app() { static const Logger logger(u"app"_s); return logger; }
const Logger &selfTest() { static const Logger logger(u"selftest"_s); return logger; }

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
    if (qgetenv("BRV_DEBUG") == "1")
        return true;
    return defaults && defaults->boolean(u"debugLogging"_s).value_or(false);
}

bool isDebugEnabled()
{
    const int known = debugSwitch.load();
    if (known != unresolved)
        return known == on;
    std::lock_guard guard(debugSwitchLock);
    if (debugSwitch.load() == unresolved)
        debugSwitch.store(resolveDebugSwitch(standardDefaults.load()) ? on : off);
    return debugSwitch.load() == on;
}

void setDebugEnabled(bool enabled) { debugSwitch.store(enabled ? on : off); }

void mirrorToStandardError(const QString &message)
{
    if (isDebugEnabled())
        backend().writeStandardError((u"[brv] "_s % message % u"\n"_s).toUtf8());
}

void writeDebug(const Logger &logger, const QString &message)
{
    logger.info(u"[debug] "_s % message);
    mirrorToStandardError(message);
}

} // namespace Log

} // namespace brevito
