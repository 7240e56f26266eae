// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

class DefaultsDomain;

// A status write that failed, perhaps after Teams had taken the text: the
// text as Teams would show it and the status Teams showed before. Kept across
// launches until a read of Teams settles it, so that the app's text is never
// taken for the user's own.
struct UnconfirmedWrite {
    static const QString deliveredKey;
    static const QString previousKey;

    QString delivered;
    std::optional<QString> previous;

    static std::optional<UnconfirmedWrite> load(DefaultsDomain &defaults);
    static void store(DefaultsDomain &defaults, const std::optional<UnconfirmedWrite> &write);

    friend bool operator==(const UnconfirmedWrite &, const UnconfirmedWrite &) = default;
};

} // namespace brevito
