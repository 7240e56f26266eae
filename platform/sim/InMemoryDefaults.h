// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/DefaultsDomain.h"

namespace brevito {

// A defaults store that lives only as long as the object.
class InMemoryDefaults : public DefaultsDomain {
public:
    // Whether a value is stored under the key (registered defaults do not count).
    bool contains(const QString &key) const;
    // Everything stored, and putting it back: a process that dies loses what it stored after the copy.
    QHash<QString, DefaultsValue> storedValues() const;
    void replaceStoredValues(const QHash<QString, DefaultsValue> &values);

protected:
    std::optional<DefaultsValue> stored(const QString &key) const override;
    void store(const QString &key, const DefaultsValue &value) override;
    void erase(const QString &key) override;

private:
    mutable std::mutex m_lock;
    QHash<QString, DefaultsValue> m_values;
};

} // namespace brevito
