// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyScriptRunner.h"

#include "core/log/AppIdentity.h"

#include <QThread>

namespace brevito {

SpotifyScriptRunner &SpotifyScriptRunner::shared()
{
    // Never destroyed: its thread may still be running a script at exit.
    static SpotifyScriptRunner *const runner = new SpotifyScriptRunner();
    return *runner;
}

SpotifyScriptRunner::SpotifyScriptRunner() : m_thread(new QThread()), m_context(new QObject())
{
    m_thread->setObjectName(AppIdentity::bundleIdentifier() + QStringLiteral(".applescript"));
    // Work posted before the loop runs waits in the context's queue.
    m_context->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
}

void SpotifyScriptRunner::post(std::function<void()> item)
{
    QMetaObject::invokeMethod(m_context, std::move(item), Qt::QueuedConnection);
}

} // namespace brevito
