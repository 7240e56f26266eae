// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/teams/AXElement.h"

namespace brevito {

// A named, described test of one element, and the search for the first
// element that passes it.
struct AXSelector {
    // Stable key in logs and self-test reports, e.g. "profileButton".
    QString name;
    // What it looks for, in words, for diagnostics.
    QString describedAs;
    // Reads only the element it is given; callable from any thread.
    std::function<bool(const AXElement &)> predicate;
    // The attributes the predicate reads: a search reads them in one call per element.
    QStringList attributes;

    bool matches(const AXElement &element) const { return predicate(element); }
    std::optional<AXElement> find(const AXElement &root, int maxDepth) const
    {
        return root.firstDescendant(maxDepth, attributes, predicate);
    }
    // The match nearest to root, level by level, with its parent.
    std::optional<AXMatch> findNearest(const AXElement &root, int maxDepth) const
    {
        return root.nearestDescendant(maxDepth, attributes, predicate);
    }
    // Whether this element still passes the test, in one call.
    bool stillMatches(const AXElement &element) const { return matches(element.withAttributesRead(attributes)); }
    // The first element that passes any of the selectors, in one walk: found
    // exactly when one of the selectors' own searches would find something.
    static std::optional<AXElement> findAny(const QList<AXSelector> &selectors, const AXElement &root, int maxDepth);
};

} // namespace brevito
