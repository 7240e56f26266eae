// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/coordinator/UnconfirmedRestore.h"

#include "core/platform/DefaultsDomain.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Saves a give-back of unknown effect in the defaults so that it can be loaded again later. The
// flag says whether one is pending and the second key holds its text, so a pending one without
// text stays distinct from none at all.
const QString UnconfirmedRestore::pendingKey = u"restore.unconfirmedRestorePending"_s;
const QString UnconfirmedRestore::deliveredKey = u"restore.unconfirmedRestore"_s;

std::optional<UnconfirmedRestore> UnconfirmedRestore::load(DefaultsDomain &defaults)
{
    // A missing flag counts as not pending, whatever text is stored.
    if (!defaults.boolean(pendingKey).value_or(false))
        return std::nullopt;
    return UnconfirmedRestore{defaults.string(deliveredKey)};
}

void UnconfirmedRestore::store(DefaultsDomain &defaults, const std::optional<UnconfirmedRestore> &restore)
{
    // Removing the old text keeps load() from pairing it with a newer give-back that has none.
    if (restore && restore->delivered)
        defaults.setString(deliveredKey, *restore->delivered);
    else
        defaults.remove(deliveredKey);
    if (restore)
        defaults.setBool(pendingKey, true);
    else
        defaults.remove(pendingKey);
}

} // namespace brevito
