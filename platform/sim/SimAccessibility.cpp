// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimAccessibility.h"

#include "platform/sim/SimAccessibleApp.h"
#include "platform/sim/SimDesktop.h"

#include <QThread>

namespace brevito {

namespace {

// Answers accessibility calls from the state of a simulated desktop. A reference carries a pid and
// perhaps a node; each call on an element goes through onElement(), which takes the desktop's
// lock, has resolve() turn the reference into a live application and node, runs the call's own
// body and then spends the application's latency on the simulated clock. Observers are only a
// registration in the desktop, made when this object is created and dropped when it is destroyed,
// so the desktop must outlive them.
class SimObserver : public AXObserver {
public:
    SimObserver(SimDesktop &desktop, qint32 pid) : m_desktop(desktop), m_id(desktop.registerObserver(pid)) { }
    ~SimObserver() override { m_desktop.unregisterObserver(m_id); }

    // The element is ignored: notifications are recorded for the observer as a whole, and the
    // answer is success in each case.
    int addNotification(const AXRef &, const QString &notification) override
    {
        m_desktop.addObserverNotification(m_id, notification);
        return AXErrorCode::success;
    }

    void attachToCurrentThread() override { m_desktop.attachObserver(m_id, QThread::currentThread()->objectName()); }

private:
    SimDesktop &m_desktop;
    int m_id;
};

} // namespace

bool SimAccessibility::isProcessTrusted() { return m_desktop.isTrusted(); }

bool SimAccessibility::requestTrust() { return m_desktop.requestTrust(); }

// The pid isn't checked here; a wrong one shows up as an error when the reference is first used.
AXRef SimAccessibility::applicationElement(qint32 pid) { return std::make_shared<SimElementHandle>(pid); }

// Runs with the desktop's lock held by onElement(). Trust is checked first, so without it even a
// malformed reference answers apiDisabled.
std::variant<SimAccessibility::Target, int> SimAccessibility::resolve(const AXRef &element)
{
    if (!m_desktop.isTrusted())
        return AXErrorCode::apiDisabled;
    // The cast also yields null for an empty reference, which therefore counts as an illegal
    // argument.
    const auto *handle = dynamic_cast<const SimElementHandle *>(element.get());
    if (!handle)
        return AXErrorCode::illegalArgument;
    SimAccessibleApp *app = m_desktop.appFor(handle->pid);
    // The second test rejects references made before the application came back under another pid.
    if (!app || app->currentPid() != handle->pid)
        return AXErrorCode::invalidUIElement;
    // Must come before the node is looked up: a reaction that is due may remove the node, and the
    // call should then see it gone.
    app->catchUp(m_desktop.clock().now());
    auto node = handle->isApplication ? app->applicationNode() : handle->node.lock();
    if (!node)
        return AXErrorCode::invalidUIElement;
    // The target shares ownership of the node, so it stays alive through the call even if the body
    // takes it out of the tree.
    return Target{app, std::move(node)};
}

template <typename Body> auto SimAccessibility::onElement(const AXRef &element, Body body)
{
    using Result = std::invoke_result_t<Body, Target &>;
    std::lock_guard guard(m_desktop.mutex());
    auto target = resolve(element);
    if (const int *error = std::get_if<int>(&target)) {
        // Methods that return a bare code get the error itself; the others get their result type
        // with the error and an empty value. Failing here costs no simulated time.
        if constexpr (std::is_same_v<Result, int>)
            return *error;
        else
            return Result{*error, {}};
    }
    Target &live = std::get<Target>(target);
    auto result = body(live);
    // A round trip into another process costs time.
    m_desktop.clock().sleep(live.app->callLatency());
    return result;
}

int SimAccessibility::paste(const AXRef &element, const QString &text)
{
    return onElement(element, [&](Target &t) {
        // Counted before the application answers, as in the methods below, so refused calls are
        // included.
        ++t.app->mutableCounters().actions;
        return t.app->receivePaste(*t.node, text);
    });
}

AXAttributeResult SimAccessibility::copyAttribute(const AXRef &element, const QString &attribute)
{
    return onElement(element, [&](Target &t) {
        ++t.app->mutableCounters().reads;
        return t.app->readAttribute(*t.node, attribute);
    });
}

AXAttributesResult SimAccessibility::copyMultipleAttributes(const AXRef &element, const QStringList &attributes)
{
    return onElement(element, [&](Target &t) {
        ++t.app->mutableCounters().reads;
        // However many attributes are asked for, the batch is one read and one visit: five
        // attributes add 1 to each counter, not 5.
        ++t.app->mutableCounters().elementVisits;
        return t.app->readAttributes(*t.node, attributes);
    });
}

AXNamesResult SimAccessibility::copyAttributeNames(const AXRef &element)
{
    return onElement(element, [](Target &t) {
        ++t.app->mutableCounters().reads;
        return AXNamesResult{AXErrorCode::success, t.app->attributeNames(*t.node)};
    });
}

int SimAccessibility::setAttribute(const AXRef &element, const QString &attribute, const AXAttributeValue &value)
{
    return onElement(element, [&](Target &t) {
        ++t.app->mutableCounters().writes;
        return t.app->writeAttribute(*t.node, attribute, value);
    });
}

AXNamesResult SimAccessibility::copyActionNames(const AXRef &element)
{
    return onElement(element, [](Target &t) {
        ++t.app->mutableCounters().reads;
        return AXNamesResult{AXErrorCode::success, t.node->actions};
    });
}

int SimAccessibility::performAction(const AXRef &element, const QString &action)
{
    return onElement(element, [&](Target &t) {
        ++t.app->mutableCounters().actions;
        return t.app->performAction(*t.node, action);
    });
}

// Needs a running process but not one with an accessibility tree.
AXObserverResult SimAccessibility::createObserver(qint32 pid)
{
    if (!m_desktop.isTrusted())
        return {AXErrorCode::apiDisabled, nullptr};
    if (!m_desktop.process(pid))
        return {AXErrorCode::invalidUIElement, nullptr};
    return {AXErrorCode::success, std::make_unique<SimObserver>(m_desktop, pid)};
}

} // namespace brevito
