// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimAccessibleApp.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Supplies the default behaviour of a simulated application: attribute reads come from the node
// tree and the remembered focus, while actions and pastes are refused unless a subclass overrides
// them. Single and batched reads both check refusesCall() and then share answer(). Focus is held
// weakly, so it lapses when its node is destroyed.
AXRef SimAccessibleApp::referenceTo(const std::shared_ptr<SimNode> &node) const
{
    return std::make_shared<SimElementHandle>(currentPid(), node);
}

AXAttributeResult SimAccessibleApp::readAttribute(const SimNode &node, const QString &attribute)
{
    return refusesCall() ? AXAttributeResult{AXErrorCode::cannotComplete, {}} : answer(node, attribute);
}

AXAttributesResult SimAccessibleApp::readAttributes(const SimNode &node, const QStringList &attributes)
{
    // Asked once for the batch, so a busy application can't answer half of it. Past this point
    // each attribute carries its own error, in the order requested.
    if (refusesCall())
        return {AXErrorCode::cannotComplete, {}};
    AXAttributesResult result;
    result.values.reserve(attributes.size());
    for (const QString &attribute : attributes)
        result.values.append(answer(node, attribute));
    return result;
}

AXAttributeResult SimAccessibleApp::answer(const SimNode &node, const QString &attribute)
{
    // Children and focus are worked out before the stored attributes are searched, so a stored
    // value under either name is never returned.
    if (attribute == u"AXChildren") {
        QList<AXRef> children;
        for (const auto &child : node.children)
            children.append(referenceTo(child));
        return {AXErrorCode::success, children};
    }
    if (attribute == u"AXFocused")
        return {AXErrorCode::success, focusedNode().get() == &node};
    // Only the application element answers this from the focus; for other nodes it is looked up
    // like an ordinary attribute.
    if (attribute == u"AXFocusedUIElement" && &node == applicationNode().get()) {
        const auto focused = focusedNode();
        return focused ? AXAttributeResult{AXErrorCode::success, referenceTo(focused)}
                       : AXAttributeResult{AXErrorCode::noValue, {}};
    }
    const auto it = node.attributes.constFind(attribute);
    if (it == node.attributes.cend())
        return {AXErrorCode::attributeUnsupported, {}};
    return {AXErrorCode::success, *it};
}

QStringList SimAccessibleApp::attributeNames(const SimNode &node) const
{
    QStringList names = node.attributes.keys();
    // Sorted to give a stable order; the two computed names follow at the end.
    names.sort();
    names << u"AXChildren"_s << u"AXFocused"_s;
    return names;
}

int SimAccessibleApp::writeAttribute(SimNode &node, const QString &attribute, const AXAttributeValue &value)
{
    if (attribute == u"AXFocused") {
        const bool *flag = std::get_if<bool>(&value);
        if (!flag)
            return AXErrorCode::illegalArgument;
        // True moves the focus here, which takes it from the previous holder. False clears it only
        // if this node has it, so unfocusing one node can't disturb another. shared_from_this()
        // needs a node owned by a shared_ptr.
        if (*flag)
            setFocusedNode(node.shared_from_this());
        else if (focusedNode().get() == &node)
            setFocusedNode(nullptr);
        return AXErrorCode::success;
    }
    return AXErrorCode::attributeUnsupported;
}

int SimAccessibleApp::performAction(SimNode &, const QString &) { return AXErrorCode::actionUnsupported; }

void SimAccessibleApp::receiveKey(const KeyEvent &event) { m_receivedKeys.append(event); }

void SimAccessibleApp::catchUp(TimePoint) { }

int SimAccessibleApp::receivePaste(SimNode &, const QString &) { return AXErrorCode::actionUnsupported; }

} // namespace brevito
