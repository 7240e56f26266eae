// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"
#include "platform/linux/AtspiBus.h"

#include <QHash>
#include <atomic>

namespace brevito {

struct AtspiFacts;

// The accessibility API over AT-SPI: the trees other applications (a
// browser's pages among them) expose on the session's accessibility bus, read
// as the attributes the Teams automation knows. Nothing here raises a window
// or takes the keyboard focus: focusing and raising are refused.
class AtspiAccessibility : public AccessibilityApi {
public:
    explicit AtspiAccessibility(QDBusConnection sessionBus);

    // An element of this adapter, for its owner and path on the accessibility bus.
    static AXRef element(const AtspiObjectRef &ref);
    // Where an element of this adapter lives; nullptr for any other reference.
    static const AtspiObjectRef *refOf(const AXRef &element);
    // The application element an element belongs to.
    static AXRef applicationOf(const AXRef &element);
    AtspiBus &bus() { return m_bus; }
    // For measuring what an operation costs: calls of the accessibility API
    // made so far, and the D-Bus messages they took (an element read sends
    // several at once).
    quint64 callCount() const { return m_calls.load(); }
    quint64 messageCount() const { return m_messages.load(); }

    // Trusted while applications expose their trees (the session's IsEnabled).
    bool isProcessTrusted() override;
    // Switches the session's accessibility on; applications started before
    // that keep their trees to themselves until they restart.
    bool requestTrust() override;
    AXRef applicationElement(qint32 pid) override;
    AXAttributeResult copyAttribute(const AXRef &element, const QString &attribute) override;
    AXAttributesResult copyMultipleAttributes(const AXRef &element, const QStringList &attributes) override;
    AXNamesResult copyAttributeNames(const AXRef &element) override;
    int setAttribute(const AXRef &element, const QString &attribute, const AXAttributeValue &value) override;
    AXNamesResult copyActionNames(const AXRef &element) override;
    int performAction(const AXRef &element, const QString &action) override;
    AXObserverResult createObserver(qint32 pid) override;

    // Selects the whole text of an editable element (puts the caret in an empty one), without focusing
    // its window.
    int selectAllText(const AXRef &element);
    // Scrolls the page until the element shows: a context menu asked for one out of view is the page's.
    int scrollIntoView(const AXRef &element);
    // A page's address ("URI") and title ("Title"); empty for anything else.
    QHash<QString, QString> documentAttributes(const AXRef &document);
    // The toolkit of an application element ("Chromium" for every browser built on it).
    QString toolkitName(const AXRef &application);

private:
    struct Actions {
        int error;
        QStringList names;
    };
    // The facts the attributes need, in one round of parallel calls; the
    // error of the element itself when it cannot be read.
    int read(const AXRef &element, unsigned reads, AtspiFacts &facts);
    Actions actions(const AXRef &element);

    AtspiBus m_bus;
    std::atomic<quint64> m_calls = 0;
    std::atomic<quint64> m_messages = 0;
};

} // namespace brevito
