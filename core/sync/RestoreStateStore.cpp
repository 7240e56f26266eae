// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/sync/RestoreStateStore.h"

#include "core/platform/DefaultsDomain.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// These names are the stored format. Renaming one would leave the values of earlier launches
// unfound.
const QString RestoreStateStore::lastWrittenByAppKey = u"restore.lastWrittenByApp"_s;
const QString RestoreStateStore::savedUserStatusCapturedKey = u"restore.savedUserStatusCaptured"_s;
const QString RestoreStateStore::savedUserStatusValueKey = u"restore.savedUserStatusValue"_s;

std::optional<QString> RestoreStateStore::lastWrittenByApp() const { return m_defaults.string(lastWrittenByAppKey); }

void RestoreStateStore::setLastWrittenByApp(const std::optional<QString> &text)
{
    // Absent removes the key, so it reads back as absent and not as an empty text the app wrote.
    if (text)
        m_defaults.setString(lastWrittenByAppKey, *text);
    else
        m_defaults.remove(lastWrittenByAppKey);
}

KnownStatus RestoreStateStore::savedUserStatus() const
{
    // The flag alone tells whether a status was captured. With it set and no value stored, the
    // user is known to have had no message; without it, a stored value is ignored.
    if (!m_defaults.boolean(savedUserStatusCapturedKey).value_or(false))
        return statusNotKnown();
    return knownStatus(m_defaults.string(savedUserStatusValueKey));
}

void RestoreStateStore::setSavedUserStatus(const KnownStatus &status)
{
    // Three cases result: not known stores false and no value, known to be empty stores true and
    // no value, and a known text stores true and the text.
    m_defaults.setBool(savedUserStatusCapturedKey, status.has_value());
    if (status && *status)
        m_defaults.setString(savedUserStatusValueKey, **status);
    else
        m_defaults.remove(savedUserStatusValueKey);
}

void RestoreStateStore::load(SyncEngine::State &state) const
{
    state.lastWrittenByApp = lastWrittenByApp();
    state.savedUserStatus = savedUserStatus();
}

void RestoreStateStore::save(const SyncEngine::State &state)
{
    // Timers and the override flag are not stored, so they do not survive a relaunch.
    setLastWrittenByApp(state.lastWrittenByApp);
    setSavedUserStatus(state.savedUserStatus);
}

void RestoreStateStore::clear()
{
    m_defaults.remove(lastWrittenByAppKey);
    m_defaults.remove(savedUserStatusCapturedKey);
    m_defaults.remove(savedUserStatusValueKey);
}

} // namespace brevito
