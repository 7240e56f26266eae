// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>
#include <variant>

namespace brevito {

// A value kept in the defaults store; the store keeps its type.
using DefaultsValue = std::variant<QString, bool, double>;

// The user-defaults store: typed values under keys, plus a registration
// domain that supplies a value only where nothing is stored. Adapters keep
// the stored values; the registration domain lives in memory, as it is
// re-registered on every launch.
class DefaultsDomain {
public:
    virtual ~DefaultsDomain() = default;

    // Stored value, else registered value; a value of another type reads as absent.
    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<double> number(const QString &key) const;
    // The registered value alone.
    std::optional<double> registeredNumber(const QString &key) const;

    void setString(const QString &key, const QString &value) { store(key, value); }
    void setBool(const QString &key, bool value) { store(key, value); }
    void setDouble(const QString &key, double value) { store(key, value); }
    void remove(const QString &key) { erase(key); }

    void registerDefaults(const QHash<QString, DefaultsValue> &values);

protected:
    virtual std::optional<DefaultsValue> stored(const QString &key) const = 0;
    virtual void store(const QString &key, const DefaultsValue &value) = 0;
    virtual void erase(const QString &key) = 0;

private:
    std::optional<DefaultsValue> lookup(const QString &key) const;

    mutable std::mutex m_registeredLock;
    QHash<QString, DefaultsValue> m_registered;
};

} // namespace brevito
