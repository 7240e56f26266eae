// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/InMemoryDefaults.h"

namespace brevito {

// Keeps values in a single hash, with each method holding the lock for its whole body. Values go
// in and out as copies, so nobody keeps a reference into the hash after the lock is released.
bool InMemoryDefaults::contains(const QString &key) const
{
    std::lock_guard guard(m_lock);
    return m_values.contains(key);
}

QHash<QString, DefaultsValue> InMemoryDefaults::storedValues() const
{
    std::lock_guard guard(m_lock);
    return m_values;
}

// Replaces the whole hash, so keys absent from the argument are gone afterwards.
void InMemoryDefaults::replaceStoredValues(const QHash<QString, DefaultsValue> &values)
{
    std::lock_guard guard(m_lock);
    m_values = values;
}

std::optional<DefaultsValue> InMemoryDefaults::stored(const QString &key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void InMemoryDefaults::store(const QString &key, const DefaultsValue &value)
{
    std::lock_guard guard(m_lock);
    m_values.insert(key, value);
}

void InMemoryDefaults::erase(const QString &key)
{
    std::lock_guard guard(m_lock);
    m_values.remove(key);
}

} // namespace brevito
