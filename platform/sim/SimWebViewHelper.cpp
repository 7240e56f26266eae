// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimWebViewHelper.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Builds a small tree, an application node above a chain of four nested groups, and handles the
// manual accessibility switch on its root. Writing true there runs the callback given at
// construction. Other writes go to the base class.
SimWebViewHelper::SimWebViewHelper(qint32 pid, std::function<void()> onManualAccessibility)
    : m_pid(pid), m_onManualAccessibility(std::move(onManualAccessibility)), m_root(std::make_shared<SimNode>(*this))
{
    m_root->set(u"AXRole"_s, u"AXApplication"_s);
    m_root->set(u"AXTitle"_s, u"Microsoft Teams WebView"_s);
    auto level = m_root;
    for (int depth = 1; depth <= 4; ++depth) {
        level = level->add(std::make_shared<SimNode>(*this));
        level->set(u"AXRole"_s, u"AXGroup"_s);
    }
}

int SimWebViewHelper::writeAttribute(SimNode &node, const QString &attribute, const AXAttributeValue &value)
{
    if (attribute == u"AXManualAccessibility" && &node == m_root.get()) {
        const bool *flag = std::get_if<bool>(&value);
        if (!flag)
            return AXErrorCode::illegalArgument;
        // The flag is stored first, so a callback that asks manualAccessibility() sees the new
        // value. Writing true again runs the callback again.
        m_manualAccessibility = *flag;
        if (*flag && m_onManualAccessibility)
            m_onManualAccessibility();
        return AXErrorCode::success;
    }
    return SimAccessibleApp::writeAttribute(node, attribute, value);
}

} // namespace brevito
