// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/OwnershipLedger.h"

#include "core/log/Log.h"
#include "core/log/Redact.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Keeps the books of who owns the status in memory and mirrors the changes a later run needs into
// two stores: the RestoreStateStore for the engine's state, the DefaultsDomain for writes and
// give-backs of unknown effect. Each of those is announced first, then confirmed by its record
// method or settled later by comparing a fresh reading with the expected text. On construction all
// three records are loaded before an orphaned capture is dropped, because that check also looks at
// the unconfirmed write.
OwnershipLedger::OwnershipLedger(DefaultsDomain &defaults, RestoreStateStore store)
    : m_defaults(defaults), m_store(store)
{
    m_store.load(m_state);
    m_unconfirmedWrite = UnconfirmedWrite::load(m_defaults);
    m_unconfirmedRestore = UnconfirmedRestore::load(m_defaults);
    forgetCaptureIfUnowned();
    if (m_state.lastWrittenByApp)
        Log::coordinator().info(u"resuming ownership of a status written before relaunch: %1"_s.arg(
            Redact::status(m_state.lastWrittenByApp)));
}

bool OwnershipLedger::owesGiveBack() const
{
    // A manual override cancels the debt for a recorded write, but an unconfirmed entry still
    // counts, since only a reading can tell what the target took.
    return (m_state.lastWrittenByApp && !m_state.manualOverrideDetected) || hasUnconfirmed();
}

void OwnershipLedger::expectWrite(const UnconfirmedWrite &write) { setUnconfirmedWrite(write); }

void OwnershipLedger::recordWrite(const QString &written, const std::optional<QString> &previous, TimePoint now)
{
    setUnconfirmedWrite(std::nullopt);
    SyncEngine::recordWrite(m_state, written, previous, now);
    m_store.save(m_state);
}

void OwnershipLedger::expectGiveBack(const UnconfirmedRestore &restore) { setUnconfirmedRestore(restore); }

void OwnershipLedger::recordGiveBack()
{
    setUnconfirmedRestore(std::nullopt);
    m_state.savedUserStatus = statusNotKnown();
    m_store.clear();
}

void OwnershipLedger::forgetAll()
{
    m_state = SyncEngine::State();
    m_store.clear();
}

bool OwnershipLedger::settleUnconfirmedWith(const std::optional<QString> &shown, TimePoint now)
{
    bool givenBack = false;
    if (const auto unconfirmed = m_unconfirmedWrite) {
        setUnconfirmedWrite(std::nullopt);
        // With "A" delivered and "A" shown, the write is recorded late, together with the status
        // that stood there before it. With any other text shown, it counts as not taken and leaves
        // no ownership behind.
        if (shown == unconfirmed->delivered) {
            Log::coordinator().info(
                u"Teams took a status whose write was not confirmed: %1"_s.arg(Redact::status(shown)));
            SyncEngine::recordWrite(m_state, unconfirmed->delivered, unconfirmed->previous, now);
            m_store.save(m_state);
        }
    }
    if (const auto restore = m_unconfirmedRestore) {
        setUnconfirmedRestore(std::nullopt);
        if (shown == restore->delivered) {
            Log::coordinator().info(u"Teams took back the user's status, though the give-back was not confirmed"_s);
            givenBack = true;
            // Unlike recordGiveBack, this also ends the ownership itself, as no engine step has
            // given it up on this path.
            m_state.lastWrittenByApp.reset();
            m_state.idleSince.reset();
            m_state.savedUserStatus = statusNotKnown();
            m_store.clear();
        }
    }
    forgetCaptureIfUnowned();
    return givenBack;
}

bool OwnershipLedger::settleWith(const std::optional<QString> &shown, TimePoint now)
{
    const bool givenBack = settleUnconfirmedWith(shown, now);
    // The flag is taken first, so a reading that shows a text uses it up too. This must follow the
    // settling above, whose last check would drop the user's captured status once lastWrittenByApp
    // is empty.
    if (takeLaunchUnsettled() && m_state.lastWrittenByApp && !shown) {
        // The relaunched Teams has not shown the account's status (yet): write afresh, still owing the user theirs.
        Log::coordinator().info(u"Teams shows no status since its launch; the next write goes ahead"_s);
        m_state.lastWrittenByApp.reset();
        m_store.save(m_state);
    }
    return givenBack;
}

void OwnershipLedger::noteManualEdit()
{
    m_state.manualOverrideDetected = true;
    m_store.clear();
}

void OwnershipLedger::resumeAfterManualOverride()
{
    m_state.manualOverrideDetected = false;
    m_state.savedUserStatus = statusNotKnown();
    m_state.lastWrittenByApp.reset();
    setUnconfirmedWrite(std::nullopt);
    setUnconfirmedRestore(std::nullopt);
    m_store.clear();
}

void OwnershipLedger::setUnconfirmedWrite(const std::optional<UnconfirmedWrite> &write)
{
    m_unconfirmedWrite = write;
    UnconfirmedWrite::store(m_defaults, write);
}

void OwnershipLedger::setUnconfirmedRestore(const std::optional<UnconfirmedRestore> &restore)
{
    m_unconfirmedRestore = restore;
    UnconfirmedRestore::store(m_defaults, restore);
}

void OwnershipLedger::forgetCaptureIfUnowned()
{
    // An unconfirmed write counts as ownership, as its text may be on the target; an override
    // keeps the capture until the user resumes.
    if (!m_state.savedUserStatus || m_state.lastWrittenByApp || m_unconfirmedWrite || m_state.manualOverrideDetected)
        return;
    Log::coordinator().info(u"the app no longer owns a status; forgetting the user's status captured for it"_s);
    m_state.savedUserStatus = statusNotKnown();
    m_store.save(m_state);
}

} // namespace brevito
