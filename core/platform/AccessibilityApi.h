// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

namespace brevito {

// The platform's accessibility result codes.
namespace AXErrorCode {
constexpr int success = 0;
constexpr int failure = -25200;
constexpr int illegalArgument = -25201;
constexpr int invalidUIElement = -25202;
constexpr int cannotComplete = -25204;
constexpr int attributeUnsupported = -25205;
constexpr int actionUnsupported = -25206;
constexpr int notificationUnsupported = -25207;
constexpr int apiDisabled = -25211;
constexpr int noValue = -25212;
} // namespace AXErrorCode

// What an adapter keeps behind an element reference.
class AXElementHandle {
public:
    virtual ~AXElementHandle() = default;
};
using AXRef = std::shared_ptr<const AXElementHandle>;

// An attribute value as the platform hands it over: nothing, a string, a
// number, a boolean, one element or a list of elements.
using AXAttributeValue = std::variant<std::monostate, QString, double, bool, AXRef, QList<AXRef>>;

struct AXAttributeResult {
    int error = AXErrorCode::success;
    AXAttributeValue value;
};

// Several attributes of one element copied in one call: the call's own code,
// then one result per attribute asked for, in the order asked.
struct AXAttributesResult {
    int error = AXErrorCode::success;
    QList<AXAttributeResult> values;
};

struct AXNamesResult {
    int error = AXErrorCode::success;
    QStringList names;
};

// An accessibility observer for one process. It stays registered for as long
// as the object lives.
class AXObserver {
public:
    virtual ~AXObserver() = default;
    virtual int addNotification(const AXRef &element, const QString &notification) = 0;
    // Called on the thread whose event loop is to carry the observer's events.
    virtual void attachToCurrentThread() = 0;
};

struct AXObserverResult {
    int error = AXErrorCode::success;
    std::unique_ptr<AXObserver> observer;
};

// The accessibility API: elements of other applications, their attributes and
// actions, observers, and this process's trust.
class AccessibilityApi {
public:
    virtual ~AccessibilityApi() = default;

    virtual bool isProcessTrusted() = 0;
    // Asks the system, showing its permission prompt when not trusted.
    virtual bool requestTrust() = 0;

    // Never fails; an element of a process that is gone answers every call with an error.
    virtual AXRef applicationElement(qint32 pid) = 0;
    virtual AXAttributeResult copyAttribute(const AXRef &element, const QString &attribute) = 0;
    // One round trip for many attributes; an attribute that fails carries its own code.
    virtual AXAttributesResult copyMultipleAttributes(const AXRef &element, const QStringList &attributes) = 0;
    virtual AXNamesResult copyAttributeNames(const AXRef &element) = 0;
    virtual int setAttribute(const AXRef &element, const QString &attribute, const AXAttributeValue &value) = 0;
    virtual AXNamesResult copyActionNames(const AXRef &element) = 0;
    virtual int performAction(const AXRef &element, const QString &action) = 0;
    virtual AXObserverResult createObserver(qint32 pid) = 0;
};

} // namespace brevito
