// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/DefaultsDomain.h"

namespace brevito {

// The defaults store as one JSON object in a file, each value keeping its
// JSON type (string, bool, number). Every change rewrites the file
// atomically. A file that cannot be read or parsed is moved aside, never
// deleted, and the store starts empty.
class JsonFileDefaults : public DefaultsDomain {
public:
    explicit JsonFileDefaults(QString filePath);

    // $XDG_CONFIG_HOME/brevito/defaults.json, else ~/.config/brevito/defaults.json.
    static QString standardPath();

    const QString &filePath() const { return m_filePath; }

protected:
    std::optional<DefaultsValue> stored(const QString &key) const override;
    void store(const QString &key, const DefaultsValue &value) override;
    void erase(const QString &key) override;

private:
    void load();
    void setAside(const QString &reason);
    void save() const;

    QString m_filePath;
    mutable std::mutex m_lock;
    QHash<QString, DefaultsValue> m_values;
};

} // namespace brevito
