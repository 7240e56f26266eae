// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"
#include "core/platform/KeyEventPoster.h"

namespace brevito {

// This desktop cannot reach into Teams yet: Teams on Linux runs in a browser
// engine whose accessibility tree no adapter reads. There is no permission to
// grant, every element call cannot complete, and no keys are posted. The
// workspace of such a desktop leaves Teams out, so Teams counts as not running.
class NoTeamsAccessibility : public AccessibilityApi {
public:
    bool isProcessTrusted() override { return true; }
    bool requestTrust() override { return true; }
    AXRef applicationElement(qint32) override { return nullptr; }
    AXAttributeResult copyAttribute(const AXRef &, const QString &) override
    {
        return {AXErrorCode::cannotComplete, {}};
    }
    AXAttributesResult copyMultipleAttributes(const AXRef &, const QStringList &) override
    {
        return {AXErrorCode::cannotComplete, {}};
    }
    AXNamesResult copyAttributeNames(const AXRef &) override { return {AXErrorCode::cannotComplete, {}}; }
    int setAttribute(const AXRef &, const QString &, const AXAttributeValue &) override
    {
        return AXErrorCode::cannotComplete;
    }
    AXNamesResult copyActionNames(const AXRef &) override { return {AXErrorCode::cannotComplete, {}}; }
    int performAction(const AXRef &, const QString &) override { return AXErrorCode::cannotComplete; }
    AXObserverResult createObserver(qint32) override { return {AXErrorCode::cannotComplete, nullptr}; }
};

class NoKeyEvents : public KeyEventPoster {
public:
    std::shared_ptr<KeyEventSource> createPrivateSource() override { return nullptr; }
    void postToProcess(const KeyEventSource &, qint32, const KeyEvent &) override { }
};

} // namespace brevito
