// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/ScriptHost.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <mutex>

namespace brevito {

// The script runner of the simulated desktop: each script text a simulated
// application understands has a handler; any other script fails as a real
// runner does for an unknown object.
class SimScriptHost : public ScriptHost {
public:
    void setHandler(const QString &script, std::function<ScriptResult()> handler);
    ScriptResult run(const QString &script) override;
    QStringList scriptsRun() const;

private:
    mutable std::mutex m_lock;
    QHash<QString, std::function<ScriptResult()>> m_handlers;
    QStringList m_run;
};

} // namespace brevito
