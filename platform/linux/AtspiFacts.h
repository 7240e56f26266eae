// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

namespace brevito {

// What AT-SPI tells of one element, read in as few calls as the attributes
// asked for need, and how that reads as the attribute names the Teams
// automation looks for.
struct AtspiFacts {
    // What a set of attributes needs read.
    enum Read : unsigned {
        roleRead = 1,
        statesRead = 2,
        objectAttributesRead = 4,
        namesRead = 8,
        textRead = 16,
        childrenRead = 32,
        parentRead = 64,
    };
    // Zero for an attribute it does not know.
    static unsigned readsFor(const QString &attribute);

    // AT-SPI's state numbers for the states read here.
    enum class State : int {
        checked = 4,
        defunct = 6,
        enabled = 8,
        expanded = 10,
        focused = 12,
        iconified = 15,
        multiLine = 17,
        sensitive = 24,
    };
    // The state set as GetState hands it over: bit n of word n / 32.
    static QSet<State> statesFromBits(const QList<uint> &words);

    QString roleName;
    QSet<State> states;
    QHash<QString, QString> objectAttributes;
    QString name;
    // Absent when the element has no text interface.
    std::optional<QString> text;
    QList<AXRef> children;
    AXRef parent;

    // The value of an attribute, or its error code (unsupported, or no value).
    AXAttributeResult attribute(const QString &attribute) const;
    // The attributes this element answers.
    static QStringList attributeNames();

    // An element its application has let go of still answers, but as nothing.
    bool isGone() const;
    QString axRole() const;
    std::optional<QString> axSubrole() const;
    // A page's own label (aria-label, a tooltip) is its description; a name
    // taken from its content or a label element is its title.
    bool nameIsDescription() const;
};

} // namespace brevito
