// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <functional>

namespace brevito {

// Which media player the user prefers, where the desktop has several: the
// settings offer the players there are and store the choice.
struct MediaPlayerPreference {
    // The players there are now, by their names.
    std::function<QStringList()> players;
    // The preferred one; empty when the one that plays is followed.
    std::function<QString()> preferred;
    std::function<void(const QString &)> prefer;
};

} // namespace brevito
