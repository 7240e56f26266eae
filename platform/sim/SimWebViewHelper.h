// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/sim/SimAccessibleApp.h"

#include <functional>

namespace brevito {

// Teams' web-view helper process: a small tree of its own, and the
// "AXManualAccessibility" switch on its application element.
class SimWebViewHelper : public SimAccessibleApp {
public:
    SimWebViewHelper(qint32 pid, std::function<void()> onManualAccessibility);

    std::shared_ptr<SimNode> applicationNode() const override { return m_root; }
    qint32 currentPid() const override { return m_pid; }
    int writeAttribute(SimNode &node, const QString &attribute, const AXAttributeValue &value) override;

    bool manualAccessibility() const { return m_manualAccessibility; }

private:
    qint32 m_pid;
    std::function<void()> m_onManualAccessibility;
    std::shared_ptr<SimNode> m_root;
    bool m_manualAccessibility = false;
};

} // namespace brevito
