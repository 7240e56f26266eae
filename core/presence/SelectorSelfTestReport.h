// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/TimePoint.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevito {

// Which Teams selectors a self-test found, for one Teams version.
struct SelectorSelfTestReport {
    struct Entry {
        QString selector;
        QString description;
        // "idle", "flyout open", "editor open" or "opening editor".
        QString stage;
        bool found = false;
        // Whether its absence is only a warning.
        bool optional = false;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    std::optional<QString> teamsVersion;
    QList<Entry> entries;
    TimePoint startedAt;

    QList<Entry> failures() const;
    QList<Entry> warnings() const;
    bool passed() const { return failures().isEmpty(); }
    QString summary() const;

    friend bool operator==(const SelectorSelfTestReport &, const SelectorSelfTestReport &) = default;
};

} // namespace brevito
