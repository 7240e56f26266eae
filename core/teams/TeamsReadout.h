// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

class AXElement;

// What the profile menu's status readout shows, read in one call: its value
// and its placeholder. A Teams too busy to give the placeholder gives no value
// either, so the placeholder is never taken for a status.
struct TeamsReadout {
    std::optional<QString> value;
    std::optional<QString> placeholder;

    static TeamsReadout of(const AXElement &readout);

    // The first line, trimmed; absent when the readout shows nothing yet, or
    // only its placeholder.
    std::optional<QString> firstLine() const;
    // What shows under the first line, trimmed: Teams' own note, or lines a
    // user added under the status.
    QString rest() const;
    // Teams has not filled it in: no value yet, or only the placeholder. (A
    // value of blanks is filled in, and shows no message.)
    bool isUnfilled() const;
};

} // namespace brevito
