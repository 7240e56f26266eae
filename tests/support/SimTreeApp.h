// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/teams/AXElement.h"
#include "platform/sim/SimAccessibleApp.h"
#include "platform/sim/SimDesktop.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace brevito {

// A running application whose accessibility tree a test builds by hand.
class SimTreeApp : public SimAccessibleApp {
public:
    using Attributes = std::initializer_list<std::pair<QString, AXAttributeValue>>;

    explicit SimTreeApp(SimDesktop &desktop, const QString &executablePath = QStringLiteral("/usr/bin/tree-app"));
    ~SimTreeApp() override;

    std::shared_ptr<SimNode> make(Attributes attributes);
    // Adds a new element under `parent` and returns it.
    std::shared_ptr<SimNode> add(const std::shared_ptr<SimNode> &parent, Attributes attributes);
    AXElement element(AccessibilityApi &api, const std::shared_ptr<SimNode> &node) const;

    qint32 pid() const { return m_pid; }
    const std::shared_ptr<SimNode> &root() const { return m_root; }

    // What "AXPress" does on an element that lists it; returns the result code.
    std::function<int(SimNode &)> onPress = [](SimNode &) { return AXErrorCode::success; };
    // So many next calls are refused as "cannot complete".
    int refusedCalls = 0;

    std::shared_ptr<SimNode> applicationNode() const override { return m_root; }
    qint32 currentPid() const override { return m_pid; }
    int performAction(SimNode &node, const QString &action) override;

protected:
    bool refusesCall() override
    {
        if (refusedCalls <= 0)
            return false;
        --refusedCalls;
        return true;
    }

private:
    SimDesktop &m_desktop;
    std::shared_ptr<SimNode> m_root;
    qint32 m_pid;
};

} // namespace brevito
