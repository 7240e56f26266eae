// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"

#include <QHash>

#include <functional>
#include <optional>

namespace brevito {

struct AXMatch;

// One accessibility element of another application. Reads never fail: any
// error yields absent or empty. Writes hand back the platform's result code.
class AXElement {
public:
    AXElement(AccessibilityApi &api, AXRef raw) : m_api(&api), m_raw(std::move(raw)) { }
    // The application element of a process; one of a process that is gone answers every read with absent.
    static AXElement application(AccessibilityApi &api, qint32 pid);

    // The same element with these attributes read in one call: later reads of
    // them answer from that call. Meant for one look at the element, not to keep.
    AXElement withAttributesRead(const QStringList &names) const;

    const AXRef &raw() const { return m_raw; }
    AccessibilityApi &api() const { return *m_api; }

    std::optional<AXAttributeValue> rawAttribute(const QString &name) const;
    // A string, or a number's decimal form.
    std::optional<QString> string(const QString &name) const;
    // A number's (or boolean's) truth value.
    std::optional<bool> boolean(const QString &name) const;
    // An attribute holding a list of elements; empty on any error or other type.
    QList<AXElement> elements(const QString &name) const;

    std::optional<QString> role() const { return string(QStringLiteral("AXRole")); }
    std::optional<QString> subrole() const { return string(QStringLiteral("AXSubrole")); }
    std::optional<QString> title() const { return string(QStringLiteral("AXTitle")); }
    std::optional<QString> axDescription() const { return string(QStringLiteral("AXDescription")); }
    std::optional<QString> value() const { return string(QStringLiteral("AXValue")); }
    std::optional<QString> placeholder() const { return string(QStringLiteral("AXPlaceholderValue")); }
    std::optional<QString> domIdentifier() const { return string(QStringLiteral("AXDOMIdentifier")); }
    QList<AXElement> children() const { return elements(QStringLiteral("AXChildren")); }
    QStringList attributeNames() const;
    QStringList actionNames() const;

    int setAttribute(const QString &name, const AXAttributeValue &value) const;
    int setFocused(bool flag) const;
    int performAction(const QString &name) const;

    // How many reads on this thread so far were refused because the
    // application was too busy to answer ("cannot complete"); a search that
    // saw one cannot tell that what it looked for is missing.
    static quint64 busyReplies();

    // Depth-first, pre-order search in child order; the element itself is
    // depth 0 and elements at maxDepth are still tested. Each visited element
    // costs one call, which reads `attributes` (those the test needs) with its
    // children; the test sees only those values. Children of a match are never
    // visited. The element found is handed back without the values read.
    std::optional<AXElement> firstDescendant(int maxDepth, const QStringList &attributes,
                                             const std::function<bool(const AXElement &)> &where) const;

    // The same search level by level: the match nearest to this element, at
    // the same cost per visit. Shallow landmarks (toolbars, pop-over layers)
    // are found without walking the deep content before them.
    std::optional<AXMatch> nearestDescendant(int maxDepth, const QStringList &attributes,
                                             const std::function<bool(const AXElement &)> &where) const;

    // False only when the application says the element no longer exists
    // (one call); a busy or untrusting answer does not say that.
    bool exists() const;

private:
    using Snapshot = QHash<QString, AXAttributeResult>;
    AXAttributeResult copy(const QString &name) const;

    AccessibilityApi *m_api;
    AXRef m_raw;
    std::shared_ptr<const Snapshot> m_snapshot;
};

// An element a search found, and the element it was found under.
struct AXMatch {
    AXElement element;
    // Absent when the element searched from matched itself.
    std::optional<AXElement> parent;
};

} // namespace brevito
