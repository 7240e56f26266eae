// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimScriptHost.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

void SimScriptHost::setHandler(const QString &script, std::function<ScriptResult()> handler)
{
    std::lock_guard guard(m_lock);
    m_handlers.insert(script, std::move(handler));
}

ScriptResult SimScriptHost::run(const QString &script)
{
    std::function<ScriptResult()> handler;
    {
        std::lock_guard guard(m_lock);
        m_run.append(script);
        handler = m_handlers.value(script);
    }
    // Run outside the lock: a handler may drive the desktop, which has its own.
    if (!handler)
        return ScriptResult::error(-1728, u"Can't get object."_s);
    return handler();
}

QStringList SimScriptHost::scriptsRun() const
{
    std::lock_guard guard(m_lock);
    return m_run;
}

} // namespace brevito
