// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsReadout.h"

#include "core/common/UnicodeText.h"
#include "core/teams/AXElement.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Reads the status field's value and placeholder together, and splits the value at its first line
// break, keeping the placeholder from passing for a status.
TeamsReadout TeamsReadout::of(const AXElement &readout)
{
    const AXElement look = readout.withAttributesRead({u"AXValue"_s, u"AXPlaceholderValue"_s});
    return {look.value(), look.placeholder()};
}

std::optional<QString> TeamsReadout::firstLine() const
{
    if (!value)
        return std::nullopt;
    // "Busy\nBack at 3" gives "Busy"; a blank first line gives nothing, even with text below it.
    const QString line = UnicodeText::trimWhitespaceAndNewlines(value->section(u'\n', 0, 0));
    if (line.isEmpty() || line == placeholder)
        return std::nullopt;
    return line;
}

QString TeamsReadout::rest() const
{
    if (!value || value == placeholder)
        return {};
    // A value of one line has no section 1, so the result is empty.
    return UnicodeText::trimWhitespaceAndNewlines(value->section(u'\n', 1));
}

bool TeamsReadout::isUnfilled() const { return !value || value->isEmpty() || value == placeholder; }

} // namespace brevito
