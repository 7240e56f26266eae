// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/AXSelector.h"

#include <algorithm>

namespace brevito {

// Merges the selectors' attribute lists, without duplicates, so that one depth-first walk reads
// each visited element once and tests it against the selectors until one matches. An empty list of
// selectors matches nothing.
std::optional<AXElement> AXSelector::findAny(const QList<AXSelector> &selectors, const AXElement &root, int maxDepth)
{
    QStringList attributes;
    for (const AXSelector &selector : selectors)
        attributes += selector.attributes;
    attributes.removeDuplicates();
    return root.firstDescendant(maxDepth, attributes, [&](const AXElement &element) {
        return std::any_of(selectors.cbegin(), selectors.cend(),
                           [&](const AXSelector &s) { return s.matches(element); });
    });
}

} // namespace brevito
