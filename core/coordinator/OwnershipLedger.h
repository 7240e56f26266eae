// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/coordinator/UnconfirmedRestore.h"
#include "core/coordinator/UnconfirmedWrite.h"
#include "core/platform/TimePoint.h"
#include "core/sync/RestoreStateStore.h"
#include "core/sync/SyncEngine.h"

#include <QString>
#include <optional>

namespace brevito {

class DefaultsDomain;

// The books of what the app owns on the target: the status it wrote, the
// user's status it owes back, writes and give-backs of unknown effect, and a
// Teams launch not yet seen to show the app's text. Every change that a later
// run needs is stored at once, so a quit at any point loses nothing.
class OwnershipLedger {
public:
    OwnershipLedger(DefaultsDomain &defaults, RestoreStateStore store);

    const SyncEngine::State &state() const { return m_state; }
    // For the engine's step, which the ledger does not store.
    SyncEngine::State &state() { return m_state; }
    bool hasUnconfirmed() const { return m_unconfirmedWrite || m_unconfirmedRestore; }
    // Whether the user's own status may still be owed back, or a write or give-back is unsettled.
    bool owesGiveBack() const;

    // Stored before the target is touched: after a quit in mid-write, the next
    // run still knows whose text the target may show.
    void expectWrite(const UnconfirmedWrite &write);
    void recordWrite(const QString &written, const std::optional<QString> &previous, TimePoint now);
    void expectGiveBack(const UnconfirmedRestore &restore);
    // The user's status is back: nothing of it is owed any more.
    void recordGiveBack();
    // After switching off: the app owns nothing and remembers nothing.
    void forgetAll();

    // What a fresh reading tells about a write or give-back of unknown effect;
    // true when the target turned out to have taken the give-back. Any other
    // text than the app's is left to the caller, as the user's own edit.
    bool settleUnconfirmedWith(const std::optional<QString> &shown, TimePoint now);
    // Also settles ownership after a Teams launch: for a read that a write or give-back follows.
    bool settleWith(const std::optional<QString> &shown, TimePoint now);
    // The status lives in the account, so a new Teams shows the app's text; its first read settles that.
    void teamsLaunched() { m_ownershipUnsettled = true; }
    // Whether a Teams launch was still unsettled; it is not any more.
    bool takeLaunchUnsettled() { return std::exchange(m_ownershipUnsettled, false); }

    // The user's edit stands: nothing is owed back until they resume.
    void noteManualEdit();
    void resumeAfterManualOverride();
    void save() { m_store.save(m_state); }

private:
    void setUnconfirmedWrite(const std::optional<UnconfirmedWrite> &write);
    void setUnconfirmedRestore(const std::optional<UnconfirmedRestore> &restore);
    // The user's status captured for an ownership that has ended is no longer theirs to get back.
    void forgetCaptureIfUnowned();

    DefaultsDomain &m_defaults;
    RestoreStateStore m_store;
    SyncEngine::State m_state;
    std::optional<UnconfirmedWrite> m_unconfirmedWrite;
    std::optional<UnconfirmedRestore> m_unconfirmedRestore;
    bool m_ownershipUnsettled = false;
};

} // namespace brevito
