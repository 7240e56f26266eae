// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/KeyEventPoster.h"
#include "core/platform/TimePoint.h"
#include "platform/sim/SimNode.h"

namespace brevito {

// A simulated application with an accessibility tree. Every call comes in
// with the desktop's lock held.
class SimAccessibleApp {
public:
    struct Counters {
        int reads = 0;
        // Those reads that copied several attributes of one element: one per element a search visits.
        int elementVisits = 0;
        int writes = 0;
        int actions = 0;
        int keyEvents = 0;
        // Round trips into the application; key events go through the system's event queue instead.
        int calls() const { return reads + writes + actions; }
        friend bool operator==(const Counters &, const Counters &) = default;
    };

    virtual ~SimAccessibleApp() = default;

    // The element AXUIElementCreateApplication would give; nullptr while not running.
    virtual std::shared_ptr<SimNode> applicationNode() const = 0;
    virtual qint32 currentPid() const = 0;

    AXAttributeResult readAttribute(const SimNode &node, const QString &attribute);
    // Several attributes in one call; an application too busy to answer refuses the whole call.
    AXAttributesResult readAttributes(const SimNode &node, const QStringList &attributes);
    virtual QStringList attributeNames(const SimNode &node) const;
    virtual int writeAttribute(SimNode &node, const QString &attribute, const AXAttributeValue &value);
    virtual int performAction(SimNode &node, const QString &action);
    virtual void receiveKey(const KeyEvent &event);
    // The whole text of the element replaced by a paste from its context menu;
    // an application with no such menu there answers "action unsupported".
    virtual int receivePaste(SimNode &node, const QString &text);
    // Lets reactions that were due by `now` happen before the next call is answered.
    virtual void catchUp(TimePoint now);

    // Virtual seconds every call into the application takes.
    double callLatency() const { return m_callLatency; }
    void setCallLatency(double seconds) { m_callLatency = seconds; }

    const Counters &counters() const { return m_counters; }
    Counters &mutableCounters() { return m_counters; }
    void resetCounters() { m_counters = {}; }
    const QList<KeyEvent> &receivedKeys() const { return m_receivedKeys; }

protected:
    // Whether the application is too busy to answer this call.
    virtual bool refusesCall() { return false; }
    virtual AXAttributeResult answer(const SimNode &node, const QString &attribute);
    AXRef referenceTo(const std::shared_ptr<SimNode> &node) const;
    std::shared_ptr<SimNode> focusedNode() const { return m_focused.lock(); }
    void setFocusedNode(const std::shared_ptr<SimNode> &node) { m_focused = node; }

    QList<KeyEvent> m_receivedKeys;

private:
    Counters m_counters;
    double m_callLatency = 0.0005;
    std::weak_ptr<SimNode> m_focused;
};

} // namespace brevito
