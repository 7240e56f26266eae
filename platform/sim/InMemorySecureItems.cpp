// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/InMemorySecureItems.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// The store's answer for a prompt nobody answered.
constexpr SecureItemStore::Status interactionNotAllowed = -25308;

} // namespace

// Counts the call and then looks for a status set by failWith(). It touches shared state without
// locking, so the caller must already hold m_lock. Counting comes first so that calls answered
// with an injected failure are included.
std::optional<SecureItemStore::Status> InMemorySecureItems::injected(Operation operation)
{
    ++m_calls[operation];
    const auto failure = m_failures.constFind(operation);
    return failure == m_failures.cend() ? std::nullopt : std::optional(*failure);
}

// Reads don't go through waitForPrompt(), so they answer even while a prompt is open.
SecureItemStore::CopyResult InMemorySecureItems::copyData(const QString &service, const QString &account)
{
    std::lock_guard guard(m_lock);
    if (const auto status = injected(Operation::copy))
        return {*status, std::nullopt};
    const auto item = m_items.constFind({service, account});
    if (item == m_items.cend())
        return {itemNotFound, std::nullopt};
    return {success, *item};
}

SecureItemStore::Status InMemorySecureItems::update(const QString &service, const QString &account,
                                                    const QByteArray &data)
{
    // A unique_lock rather than a lock_guard, because the condition variable has to release the
    // mutex while it waits; otherwise answerPrompt() could never get in.
    std::unique_lock guard(m_lock);
    if (!waitForPrompt(guard))
        return interactionNotAllowed;
    // Checked after the wait, so a failure set while the write was held back still applies to it.
    if (const auto status = injected(Operation::update))
        return *status;
    // Looked up only now, since the items may have changed during the wait. An update never
    // creates an item.
    const auto item = m_items.find({service, account});
    if (item == m_items.end())
        return itemNotFound;
    *item = data;
    return success;
}

SecureItemStore::Status InMemorySecureItems::add(const QString &service, const QString &account, const QByteArray &data)
{
    std::unique_lock guard(m_lock);
    if (!waitForPrompt(guard))
        return interactionNotAllowed;
    if (const auto status = injected(Operation::add))
        return *status;
    // An existing item keeps its bytes; replacing them takes update().
    if (m_items.contains({service, account}))
        return duplicateItem;
    m_items.insert({service, account}, data);
    return success;
}

SecureItemStore::Status InMemorySecureItems::remove(const QString &service, const QString &account)
{
    std::lock_guard guard(m_lock);
    if (const auto status = injected(Operation::remove))
        return *status;
    // remove() returns how many entries went, at most 1 here because add() refuses duplicates.
    return m_items.remove({service, account}) > 0 ? success : itemNotFound;
}

// Statuses without a text of their own, including other injected ones, give nullopt.
std::optional<QString> InMemorySecureItems::errorMessage(Status status) const
{
    switch (status) {
    case success: return u"No error."_s;
    case itemNotFound: return u"The specified item could not be found in the keychain."_s;
    case duplicateItem: return u"The specified item already exists in the keychain."_s;
    case interactionNotAllowed: return u"User interaction is not allowed."_s;
    case -25291: return u"No keychain is available."_s;
    default: return std::nullopt;
    }
}

// Returns whether the prompt is closed, not why the wait ended: if it was answered as well as
// abandoned, the write goes ahead. The predicate also handles spurious wakeups and returns at once
// when no prompt is open.
bool InMemorySecureItems::waitForPrompt(std::unique_lock<std::mutex> &lock)
{
    m_promptAnswered.wait(lock, [this] { return !m_promptOpen || m_waitsAbandoned; });
    return !m_promptOpen;
}

void InMemorySecureItems::abandonWaits()
{
    {
        std::lock_guard guard(m_lock);
        // Nothing clears this flag, so from here on a write that meets an open prompt fails at
        // once instead of waiting.
        m_waitsAbandoned = true;
    }
    // Notified after the lock is released, so that woken writers don't run straight into a held
    // mutex. All are woken because several may be waiting.
    m_promptAnswered.notify_all();
}

void InMemorySecureItems::openPrompt()
{
    std::lock_guard guard(m_lock);
    m_promptOpen = true;
}

void InMemorySecureItems::answerPrompt()
{
    {
        std::lock_guard guard(m_lock);
        m_promptOpen = false;
    }
    m_promptAnswered.notify_all();
}

void InMemorySecureItems::failWith(Operation operation, Status status)
{
    std::lock_guard guard(m_lock);
    // Success is stored as the absence of an entry, which is what injected() reads as "carry on".
    if (status == success)
        m_failures.remove(operation);
    else
        m_failures.insert(operation, status);
}

std::optional<QByteArray> InMemorySecureItems::stored(const QString &service, const QString &account) const
{
    std::lock_guard guard(m_lock);
    const auto item = m_items.constFind({service, account});
    return item == m_items.cend() ? std::nullopt : std::optional(*item);
}

int InMemorySecureItems::itemCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_items.size());
}

int InMemorySecureItems::calls(Operation operation) const
{
    std::lock_guard guard(m_lock);
    return m_calls.value(operation);
}

} // namespace brevito
