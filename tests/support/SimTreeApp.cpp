// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/SimTreeApp.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Joins the simulated desktop as a process for as long as the object lives, and builds the nodes
// of its tree. The root is made before the process starts, so the desktop gets an application that
// already has a tree. The desktop must outlive this object, because the destructor ends the
// process there.
SimTreeApp::SimTreeApp(SimDesktop &desktop, const QString &executablePath)
    : m_desktop(desktop), m_root(make({{u"AXRole"_s, u"AXApplication"_s}})),
      m_pid(desktop.startProcess({0, executablePath, std::nullopt, std::nullopt, this}))
{ }

SimTreeApp::~SimTreeApp() { m_desktop.endProcess(m_pid); }

std::shared_ptr<SimNode> SimTreeApp::make(Attributes attributes)
{
    auto node = std::make_shared<SimNode>(*this);
    for (const auto &[name, value] : attributes)
        node->set(name, value);
    return node;
}

std::shared_ptr<SimNode> SimTreeApp::add(const std::shared_ptr<SimNode> &parent, Attributes attributes)
{
    return parent->add(make(attributes));
}

AXElement SimTreeApp::element(AccessibilityApi &api, const std::shared_ptr<SimNode> &node) const
{
    return AXElement(api, referenceTo(node));
}

// An action the node does not list never reaches onPress; a listed one does, whatever its name.
int SimTreeApp::performAction(SimNode &node, const QString &action)
{
    if (!node.actions.contains(action))
        return AXErrorCode::actionUnsupported;
    return onPress(node);
}

} // namespace brevito
