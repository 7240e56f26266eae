// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"

namespace brevito {

class SimDesktop;
class SimAccessibleApp;
struct SimNode;

// The accessibility API of the simulated desktop.
class SimAccessibility : public AccessibilityApi {
public:
    explicit SimAccessibility(SimDesktop &desktop) : m_desktop(desktop) { }

    bool isProcessTrusted() override;
    bool requestTrust() override;
    AXRef applicationElement(qint32 pid) override;
    AXAttributeResult copyAttribute(const AXRef &element, const QString &attribute) override;
    AXAttributesResult copyMultipleAttributes(const AXRef &element, const QStringList &attributes) override;
    AXNamesResult copyAttributeNames(const AXRef &element) override;
    int setAttribute(const AXRef &element, const QString &attribute, const AXAttributeValue &value) override;
    AXNamesResult copyActionNames(const AXRef &element) override;
    int performAction(const AXRef &element, const QString &action) override;
    AXObserverResult createObserver(qint32 pid) override;
    // A paste into the element through its context menu, as a browser takes one.
    int paste(const AXRef &element, const QString &text);

private:
    struct Target {
        SimAccessibleApp *app = nullptr;
        std::shared_ptr<SimNode> node;
    };
    // The live node behind a reference, or the error code a real call would give.
    std::variant<Target, int> resolve(const AXRef &element);
    // Runs body on the live node under the desktop's lock, or answers with the error.
    template <typename Body> auto onElement(const AXRef &element, Body body);

    SimDesktop &m_desktop;
};

} // namespace brevito
