// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/platform/DefaultsDomain.h"

namespace brevito {

namespace {

// Reads typed settings for the header's accessors. The typed getters go through lookup(), which
// prefers a stored value to a registered one, and this helper then checks the type;
// registeredNumber() skips the stored value.
template <typename T> std::optional<T> as(const std::optional<DefaultsValue> &value)
{
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}

} // namespace

std::optional<DefaultsValue> DefaultsDomain::lookup(const QString &key) const
{
    // The type is checked only after this choice, so a stored string hides a registered number and
    // number() then yields nothing.
    if (auto value = stored(key))
        return value;
    // Taken after stored() has returned, so adapter code never runs under this lock.
    std::lock_guard guard(m_registeredLock);
    const auto it = m_registered.constFind(key);
    if (it == m_registered.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> DefaultsDomain::string(const QString &key) const { return as<QString>(lookup(key)); }
std::optional<bool> DefaultsDomain::boolean(const QString &key) const { return as<bool>(lookup(key)); }
std::optional<double> DefaultsDomain::number(const QString &key) const { return as<double>(lookup(key)); }

std::optional<double> DefaultsDomain::registeredNumber(const QString &key) const
{
    std::lock_guard guard(m_registeredLock);
    const auto it = m_registered.constFind(key);
    return it == m_registered.cend() ? std::nullopt : as<double>(*it);
}

void DefaultsDomain::registerDefaults(const QHash<QString, DefaultsValue> &values)
{
    std::lock_guard guard(m_registeredLock);
    // Merges into earlier registrations; a key registered before takes the new value.
    m_registered.insert(values);
}

} // namespace brevito
