#include "platform/sim/SimAccessibility.h"

#include "platform/sim/SimAccessibleApp.h"
#include "platform/sim/SimDesktop.h"

#include <QThread>

namespace brevito {

namespace {

class SimObserver : public AXObserver {
public:
    SimObserver(SimDesktop &desktop, qint32 pid) : m_desktop(desktop), m_id(desktop.registerObserver(pid)) {}
    ~SimObserver() override { m_desktop.unregisterObserver(m_id); }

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

AXRef SimAccessibility::applicationElement(qint32 pid) { return std::make_shared<SimElementHandle>(pid); }

std::variant<SimAccessibility::Target, int> SimAccessibility::resolve(const AXRef &element)
{
    if (!m_desktop.isTrusted())
        return AXErrorCode::apiDisabled;
    const auto *handle = dynamic_cast<const SimElementHandle *>(element.get());
    if (!handle)
        return AXErrorCode::illegalArgument;
    SimAccessibleApp *app = m_desktop.appFor(handle->pid);
    if (!app || app->currentPid() != handle->pid)
        return AXErrorCode::invalidUIElement;
    app->catchUp(m_desktop.clock().now());
    auto node = handle->isApplication ? app->applicationNode() : handle->node.lock();
    if (!node)
        return AXErrorCode::invalidUIElement;
    return Target{app, std::move(node)};
}

AXAttributeResult SimAccessibility::copyAttribute(const AXRef &element, const QString &attribute)
{
    std::lock_guard guard(m_desktop.mutex());
    auto target = resolve(element);
    if (const int *error = std::get_if<int>(&target))
        return {*error, {}};
    auto &[app, node] = std::get<Target>(target);
    ++app->mutableCounters().reads;
    return app->readAttribute(*node, attribute);
}

AXNamesResult SimAccessibility::copyAttributeNames(const AXRef &element)
{
    std::lock_guard guard(m_desktop.mutex());
    auto target = resolve(element);
    if (const int *error = std::get_if<int>(&target))
        return {*error, {}};
    auto &[app, node] = std::get<Target>(target);
    ++app->mutableCounters().reads;
    return {AXErrorCode::success, app->attributeNames(*node)};
}

int SimAccessibility::setAttribute(const AXRef &element, const QString &attribute, const AXAttributeValue &value)
{
    std::lock_guard guard(m_desktop.mutex());
    auto target = resolve(element);
    if (const int *error = std::get_if<int>(&target))
        return *error;
    auto &[app, node] = std::get<Target>(target);
    ++app->mutableCounters().writes;
    return app->writeAttribute(*node, attribute, value);
}

AXNamesResult SimAccessibility::copyActionNames(const AXRef &element)
{
    std::lock_guard guard(m_desktop.mutex());
    auto target = resolve(element);
    if (const int *error = std::get_if<int>(&target))
        return {*error, {}};
    auto &[app, node] = std::get<Target>(target);
    ++app->mutableCounters().reads;
    return {AXErrorCode::success, node->actions};
}

int SimAccessibility::performAction(const AXRef &element, const QString &action)
{
    std::lock_guard guard(m_desktop.mutex());
    auto target = resolve(element);
    if (const int *error = std::get_if<int>(&target))
        return *error;
    auto &[app, node] = std::get<Target>(target);
    ++app->mutableCounters().actions;
    return app->performAction(*node, action);
}

AXObserverResult SimAccessibility::createObserver(qint32 pid)
{
    if (!m_desktop.isTrusted())
        return {AXErrorCode::apiDisabled, nullptr};
    if (!m_desktop.process(pid))
        return {AXErrorCode::invalidUIElement, nullptr};
    return {AXErrorCode::success, std::make_unique<SimObserver>(m_desktop, pid)};
}

} // namespace brevito
