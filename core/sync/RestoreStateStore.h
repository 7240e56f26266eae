// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/sync/SyncEngine.h"

namespace brevito {

class DefaultsDomain;

// Keeps across launches which status the app owns and what the user's own
// status was, so a relaunch can still give it back.
class RestoreStateStore {
public:
    static const QString lastWrittenByAppKey;
    static const QString savedUserStatusCapturedKey;
    static const QString savedUserStatusValueKey;

    explicit RestoreStateStore(DefaultsDomain &defaults) : m_defaults(defaults) { }

    std::optional<QString> lastWrittenByApp() const;
    void setLastWrittenByApp(const std::optional<QString> &text);

    KnownStatus savedUserStatus() const;
    void setSavedUserStatus(const KnownStatus &status);

    // Overwrites only lastWrittenByApp and savedUserStatus.
    void load(SyncEngine::State &state) const;
    void save(const SyncEngine::State &state);
    void clear();

private:
    DefaultsDomain &m_defaults;
};

} // namespace brevito
