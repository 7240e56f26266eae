// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/UnconfirmedWrite.h"

#include "core/platform/DefaultsDomain.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Keeps one optional record in the defaults as two string entries. The delivered text alone
// decides whether a record exists, and the previous text may be absent.
const QString UnconfirmedWrite::deliveredKey = u"restore.unconfirmedWrite"_s;
const QString UnconfirmedWrite::previousKey = u"restore.unconfirmedWritePrevious"_s;

std::optional<UnconfirmedWrite> UnconfirmedWrite::load(DefaultsDomain &defaults)
{
    const auto delivered = defaults.string(deliveredKey);
    if (!delivered)
        return std::nullopt;
    return UnconfirmedWrite{*delivered, defaults.string(previousKey)};
}

void UnconfirmedWrite::store(DefaultsDomain &defaults, const std::optional<UnconfirmedWrite> &write)
{
    // The previous text goes first: when no record exists yet, a store cut short between the two
    // steps leaves only this key, which load ignores.
    if (write && write->previous)
        defaults.setString(previousKey, *write->previous);
    else
        defaults.remove(previousKey);
    if (write)
        defaults.setString(deliveredKey, write->delivered);
    else
        defaults.remove(deliveredKey);
}

} // namespace brevito
