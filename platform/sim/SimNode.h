// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"

#include <QHash>

namespace brevito {

class SimAccessibleApp;

// One element of a simulated application's accessibility tree. Nodes are
// owned by their parent; a reference to a removed node goes stale, as a real
// element of a closed surface does.
struct SimNode : std::enable_shared_from_this<SimNode> {
    explicit SimNode(SimAccessibleApp &owner) : app(&owner) { }

    SimAccessibleApp *app;
    // Plain values only (string, number, boolean); children are kept apart.
    QHash<QString, AXAttributeValue> attributes;
    QList<std::shared_ptr<SimNode>> children;
    QStringList actions;
    // What the owning application makes of the node (a control of its own), or -1.
    int tag = -1;
    // Application-specific data, such as the label of a menu item.
    QString data;
    // Part of a web view's content, which its host may withhold; what is added below it is too.
    bool inWebContent = false;

    std::shared_ptr<SimNode> add(std::shared_ptr<SimNode> child)
    {
        child->inWebContent = child->inWebContent || inWebContent;
        children.append(child);
        return child;
    }
    void set(const QString &attribute, AXAttributeValue value) { attributes.insert(attribute, std::move(value)); }
    void unset(const QString &attribute) { attributes.remove(attribute); }
};

// What the simulated accessibility API hands out as an element reference.
struct SimElementHandle : AXElementHandle {
    // An application element, looked up by pid on every call.
    explicit SimElementHandle(qint32 processId) : pid(processId), isApplication(true) { }
    SimElementHandle(qint32 processId, std::weak_ptr<SimNode> element)
        : pid(processId), isApplication(false), node(std::move(element))
    { }

    qint32 pid;
    bool isApplication;
    std::weak_ptr<SimNode> node;
};

} // namespace brevito
