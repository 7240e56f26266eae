// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/AtspiAccessibility.h"

#include "platform/linux/AtspiFacts.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Answers accessibility calls by sending D-Bus messages to the application that owns an element.
// An element is just a service name and an object path: refOf() unwraps it, AtspiBus supplies the
// connection, and errorCodeOf() turns a D-Bus error into an AXErrorCode. Attribute reads become a
// bit mask, the mask becomes parallel calls in read(), and AtspiFacts derives each attribute from
// the replies. Actions are addressed by their position in the element's list. The timeout holds
// for one message, so an operation that sends several in a row may take longer.
constexpr int callTimeoutMs = 2000;
// AT-SPI has no null reference on the wire: an object with no parent, for one, names this path
// instead.
const QString nullPath = u"/org/a11y/atspi/null"_s;

// The handle behind every AXRef made here. An empty ref is allowed and stands for an element that
// was not found; refOf() turns it away, so callers get an error code instead of a null pointer to
// check.
struct AtspiElement final : AXElementHandle {
    explicit AtspiElement(AtspiObjectRef ref) : ref(std::move(ref)) { }
    AtspiObjectRef ref;
};

// Only builds the message. The caller decides whether to block or to send it in parallel, and adds
// it to m_messages.
QDBusMessage callOn(const AtspiObjectRef &ref, const QString &interface, const QString &method,
                    const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path.path(), interface, method);
    message.setArguments(arguments);
    return message;
}

// The reply to Get wraps the value in a variant, so it has to be unwrapped from a QDBusVariant
// before use.
QDBusMessage propertyOf(const AtspiObjectRef &ref, const QString &property)
{
    return callOn(ref, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {AtspiBus::accessibleInterface(), property});
}

// An object, service or interface that is unknown means the element is gone, and a missing answer
// means it may work later. Where a missing interface is normal, ask lacksInterface() first, or a
// living element would be reported as invalid.
int errorCodeOf(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::NoError: return AXErrorCode::success;
    case QDBusError::UnknownObject:
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface: return AXErrorCode::invalidUIElement;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::LimitsExceeded: return AXErrorCode::cannotComplete;
    case QDBusError::Disconnected: return AXErrorCode::apiDisabled;
    case QDBusError::UnknownMethod: return AXErrorCode::attributeUnsupported;
    default: return AXErrorCode::failure;
    }
}

// Both errors count, since an object may answer a call to an interface it does not have with
// either of them. An object that is gone may do so too, which is why performAction() reads the
// element again before it calls an action unsupported.
bool lacksInterface(const QDBusError &error)
{
    return error.type() == QDBusError::UnknownMethod || error.type() == QDBusError::UnknownInterface;
}

// Null references are dropped, so the result can be shorter than the input, and empty for a single
// null one.
QList<AXRef> elementsOf(const QList<AtspiObjectRef> &refs)
{
    QList<AXRef> elements;
    elements.reserve(refs.size());
    for (const AtspiObjectRef &ref : refs) {
        if (ref.path.path() != nullPath && !ref.service.isEmpty())
            elements.append(AtspiAccessibility::element(ref));
    }
    return elements;
}

// Which AT-SPI events carry each notification the automation asks for.
QStringList eventsFor(const QString &notification)
{
    // A name missing here gives an empty list, which addNotification() reports as unsupported. Two
    // notifications may share an event, as AXCreated and AXLayoutChanged do.
    static const QHash<QString, QStringList> table{
        {u"AXCreated"_s, {u"object:children-changed"_s}},
        {u"AXLayoutChanged"_s, {u"object:children-changed"_s}},
        {u"AXValueChanged"_s, {u"object:text-changed"_s, u"object:state-changed:checked"_s}},
        {u"AXFocusedUIElementChanged"_s, {u"object:state-changed:focused"_s}},
        {u"AXWindowCreated"_s, {u"window:create"_s}},
        {u"AXApplicationActivated"_s, {u"window:activate"_s}},
        {u"AXMainWindowChanged"_s, {u"window:activate"_s}},
        {u"AXExpandedChanged"_s, {u"object:state-changed:expanded"_s}},
    };
    return table.value(notification);
}

// Registering for an application's events is what makes it send them (an
// application nobody listens to sends none); the registrations last as long
// as the observer.
class AtspiObserver final : public AXObserver {
public:
    AtspiObserver(QDBusConnection bus, QString application)
        : m_bus(std::move(bus)), m_application(std::move(application))
    { }

    // Undoes exactly what m_events recorded, one blocking call per event. The replies are ignored:
    // there is nobody left to tell.
    ~AtspiObserver() override
    {
        for (const QString &event : std::as_const(m_events))
            m_bus.call(registryCall(u"DeregisterEvent"_s, {event}), QDBus::Block, callTimeoutMs);
    }

    // The element is ignored: a registration covers the whole application. Events already
    // registered are skipped, so asking for AXLayoutChanged after AXCreated sends nothing and
    // succeeds.
    int addNotification(const AXRef &, const QString &notification) override
    {
        const QStringList events = eventsFor(notification);
        if (events.isEmpty())
            return AXErrorCode::notificationUnsupported;
        for (const QString &event : events) {
            if (m_events.contains(event))
                continue;
            const QDBusMessage reply = m_bus.call(
                registryCall(u"RegisterEvent"_s, {event, QStringList(), m_application}), QDBus::Block, callTimeoutMs);
            if (reply.type() == QDBusMessage::ErrorMessage)
                return errorCodeOf(QDBusError(reply));
            // Recorded only once the registry has accepted it. If the second event of a
            // notification fails, the first stays in the list, so the destructor still withdraws
            // it and another try does not register it twice.
            m_events.append(event);
        }
        return AXErrorCode::success;
    }

    // The events need no thread of ours: nothing here handles them.
    void attachToCurrentThread() override { }

private:
    static QDBusMessage registryCall(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            AtspiBus::registryService(), u"/org/a11y/atspi/registry"_s, u"org.a11y.atspi.Registry"_s, method);
        message.setArguments(arguments);
        return message;
    }

    QDBusConnection m_bus;
    QString m_application;
    QStringList m_events;
};

} // namespace

AtspiAccessibility::AtspiAccessibility(QDBusConnection sessionBus) : m_bus(std::move(sessionBus)) { }

AXRef AtspiAccessibility::element(const AtspiObjectRef &ref) { return std::make_shared<const AtspiElement>(ref); }

// Gives nullptr for a null reference, for a handle of another type and for an empty ref alike. The
// pointer leads into the element, so the caller must keep the element alive while using it.
const AtspiObjectRef *AtspiAccessibility::refOf(const AXRef &element)
{
    const auto *handle = dynamic_cast<const AtspiElement *>(element.get());
    return handle && !handle->ref.service.isEmpty() ? &handle->ref : nullptr;
}

AXRef AtspiAccessibility::applicationOf(const AXRef &element)
{
    // Asks nobody: the application is the same service at the root path. The parameter hides the
    // static element(), hence the qualified call below.
    const AtspiObjectRef *ref = refOf(element);
    return AtspiAccessibility::element(ref ? AtspiObjectRef{ref->service, QDBusObjectPath(AtspiBus::rootPath())}
                                           : AtspiObjectRef{});
}

// A session that does not answer counts as not trusted.
bool AtspiAccessibility::isProcessTrusted() { return m_bus.isEnabled().value_or(false); }

// A Set that brought no error does not prove that the value took, so it is read back.
bool AtspiAccessibility::requestTrust() { return m_bus.setEnabled(true) && isProcessTrusted(); }

// Asks the bus for the process of each application and takes the first match. With no match the
// result is an empty element, not a null pointer, and reading it gives invalidUIElement.
AXRef AtspiAccessibility::applicationElement(qint32 pid)
{
    ++m_calls;
    for (const auto &[application, owner] : m_bus.applications()) {
        if (owner == pid)
            return element(application);
    }
    return element({});
}

// Sends one message for each bit set in reads, then collects the replies into facts. Fields whose
// bit was not set keep their defaults.
int AtspiAccessibility::read(const AXRef &element, unsigned reads, AtspiFacts &facts)
{
    const AtspiObjectRef *ref = refOf(element);
    if (!ref)
        return AXErrorCode::invalidUIElement;
    QDBusConnection bus = m_bus.connection();
    if (!bus.isConnected())
        return AXErrorCode::apiDisabled;

    const QString accessible = AtspiBus::accessibleInterface();
    std::vector<std::pair<unsigned, QDBusPendingCall>> pending;
    // Every call goes out before the first wait, so a read costs about one round trip. An
    // application that hangs holds it up for some 2 seconds, where seven calls in a row could take
    // 14.
    const auto send = [&](unsigned what, const QDBusMessage &message) {
        if (reads & what)
            pending.emplace_back(what, bus.asyncCall(message, callTimeoutMs));
    };
    send(AtspiFacts::roleRead, callOn(*ref, accessible, u"GetRoleName"_s));
    send(AtspiFacts::statesRead, callOn(*ref, accessible, u"GetState"_s));
    send(AtspiFacts::objectAttributesRead, callOn(*ref, accessible, u"GetAttributes"_s));
    send(AtspiFacts::namesRead, propertyOf(*ref, u"Name"_s));
    // From 0 to -1 means the whole text.
    send(AtspiFacts::textRead, callOn(*ref, u"org.a11y.atspi.Text"_s, u"GetText"_s, {0, -1}));
    send(AtspiFacts::childrenRead, callOn(*ref, accessible, u"GetChildren"_s));
    send(AtspiFacts::parentRead, propertyOf(*ref, u"Parent"_s));
    m_messages += pending.size();

    int error = AXErrorCode::success;
    // Replies are taken in the order of sending. The first error is the one kept, and the loop
    // goes on after it, so each pending call is finished before returning.
    for (auto &[what, call] : pending) {
        call.waitForFinished();
        const QDBusMessage reply = call.reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // Only the text is optional: an element without one has no text interface.
            if (!(what == AtspiFacts::textRead && lacksInterface(call.error())) && error == AXErrorCode::success)
                error = errorCodeOf(call.error());
            continue;
        }
        const QVariant first = reply.arguments().value(0);
        switch (what) {
        case AtspiFacts::roleRead: facts.roleName = first.toString(); break;
        case AtspiFacts::statesRead: facts.states = AtspiFacts::statesFromBits(qdbus_cast<QList<uint>>(first)); break;
        case AtspiFacts::objectAttributesRead: {
            const auto map = qdbus_cast<QMap<QString, QString>>(first);
            facts.objectAttributes = QHash<QString, QString>(map.cbegin(), map.cend());
            break;
        }
        // Name and Parent come from Get, so they have a variant around them that the method
        // replies lack.
        case AtspiFacts::namesRead: facts.name = qdbus_cast<QDBusVariant>(first).variant().toString(); break;
        case AtspiFacts::textRead: facts.text = first.toString(); break;
        case AtspiFacts::childrenRead: facts.children = elementsOf(qdbus_cast<QList<AtspiObjectRef>>(first)); break;
        case AtspiFacts::parentRead: {
            const auto parent = qdbus_cast<AtspiObjectRef>(qdbus_cast<QDBusVariant>(first).variant());
            // Going through elementsOf() turns AT-SPI's null path into an empty list, and so into
            // a null parent.
            const auto elements = elementsOf({parent});
            facts.parent = elements.isEmpty() ? AXRef() : elements.first();
            break;
        }
        default: break;
        }
    }
    // A reference to something gone reads as an unknown method on some toolkits.
    if (error == AXErrorCode::attributeUnsupported || (error == AXErrorCode::success && facts.isGone()))
        return AXErrorCode::invalidUIElement;
    // After an error facts may be partly filled; the callers drop it then.
    return error;
}

// On success there is one value for each attribute asked for, so first() is there to take.
AXAttributeResult AtspiAccessibility::copyAttribute(const AXRef &element, const QString &attribute)
{
    const AXAttributesResult result = copyMultipleAttributes(element, {attribute});
    if (result.error != AXErrorCode::success)
        return {result.error, {}};
    return result.values.first();
}

// Attributes that need the same read share its message, because their bits are joined before
// anything is sent.
AXAttributesResult AtspiAccessibility::copyMultipleAttributes(const AXRef &element, const QStringList &attributes)
{
    ++m_calls;
    unsigned reads = 0;
    for (const QString &attribute : attributes)
        reads |= AtspiFacts::readsFor(attribute);
    AtspiFacts facts;
    if (const int error = read(element, reads, facts); error != AXErrorCode::success)
        return {error, {}};
    AXAttributesResult result;
    // Values keep the order of the request, and a repeated attribute gets a value each time. One
    // that the facts cannot give still fills its place, so callers can match by index.
    for (const QString &attribute : attributes)
        result.values.append(facts.attribute(attribute));
    return result;
}

// The names are the same for every element. The role is read only to find out whether this one
// still answers.
AXNamesResult AtspiAccessibility::copyAttributeNames(const AXRef &element)
{
    ++m_calls;
    AtspiFacts facts;
    if (const int error = read(element, AtspiFacts::roleRead, facts); error != AXErrorCode::success)
        return {error, {}};
    return {AXErrorCode::success, AtspiFacts::attributeNames()};
}

int AtspiAccessibility::setAttribute(const AXRef &element, const QString &, const AXAttributeValue &)
{
    ++m_calls;
    // Focusing, raising and restoring windows would take the user's focus;
    // Chromium's pages offer no editable text. Nothing is settable.
    AtspiFacts facts;
    // Reading the role separates a living element, where the attribute is unsupported, from one
    // that is gone or out of reach.
    const int error = read(element, AtspiFacts::roleRead, facts);
    return error == AXErrorCode::success ? AXErrorCode::attributeUnsupported : error;
}

// Names come back in the application's own order, and a name's position is the index DoAction
// expects, so none may be dropped or moved. An element without the Action interface gives success
// and an empty list.
AtspiAccessibility::Actions AtspiAccessibility::actions(const AXRef &element)
{
    const AtspiObjectRef *ref = refOf(element);
    if (!ref)
        return {AXErrorCode::invalidUIElement, {}};
    QDBusConnection bus = m_bus.connection();
    if (!bus.isConnected())
        return {AXErrorCode::apiDisabled, {}};
    ++m_messages;
    const QDBusMessage reply =
        bus.call(callOn(*ref, u"org.a11y.atspi.Action"_s, u"GetActions"_s), QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QDBusError error(reply);
        return {lacksInterface(error) ? AXErrorCode::success : errorCodeOf(error), {}};
    }
    QStringList names;
    // Each entry is a structure of three strings, and all three must be read even though only the
    // name is kept.
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString name, description, keyBinding;
        list.beginStructure();
        list >> name >> description >> keyBinding;
        list.endStructure();
        names.append(name);
    }
    list.endArray();
    // Chromium lists its actions without their names, and tells each one's when asked for it.
    for (int index = 0; index < names.size(); ++index) {
        if (!names.at(index).isEmpty())
            continue;
        ++m_messages;
        const QDBusReply<QString> name =
            bus.call(callOn(*ref, u"org.a11y.atspi.Action"_s, u"GetName"_s, {index}), QDBus::Block, callTimeoutMs);
        // A name that cannot be had stays empty instead of being removed: in a list of "" and
        // "showContextMenu" the menu must remain at index 1.
        names[index] = name.isValid() ? name.value() : QString();
    }
    return {AXErrorCode::success, names};
}

AXNamesResult AtspiAccessibility::copyActionNames(const AXRef &element)
{
    ++m_calls;
    const Actions found = actions(element);
    if (found.error != AXErrorCode::success)
        return {found.error, {}};
    QStringList names;
    // Whatever the first action is called (press, check, open, activate…), it is the element's click.
    if (!found.names.isEmpty())
        names.append(u"AXPress"_s);
    // Looked up by name, as its position varies. It may also be the first action, and then both
    // names are listed.
    if (found.names.contains(u"showContextMenu"))
        names.append(u"AXShowMenu"_s);
    return {AXErrorCode::success, names};
}

int AtspiAccessibility::performAction(const AXRef &element, const QString &action)
{
    ++m_calls;
    const AtspiObjectRef *ref = refOf(element);
    if (!ref)
        return AXErrorCode::invalidUIElement;
    // Stays -1 for an action not known here and for an element without a context menu. Both skip
    // the call and end in the final read.
    int index = -1;
    if (action == u"AXPress") {
        // The click is the first action by convention, so the list need not be fetched, which
        // saves a round trip.
        index = 0;
    } else if (action == u"AXShowMenu") {
        const Actions found = actions(element);
        if (found.error != AXErrorCode::success)
            return found.error;
        index = static_cast<int>(found.names.indexOf(u"showContextMenu"_s));
    }
    if (index >= 0) {
        // A page's element let go of still takes its click, and does nothing: its state tells.
        QDBusConnection bus = m_bus.connection();
        m_messages += 2;
        // The state is asked for before the action is sent, so it describes the element as it was,
        // and a click that removes its own element is not taken for a click on something gone.
        QDBusPendingCall state =
            bus.asyncCall(callOn(*ref, AtspiBus::accessibleInterface(), u"GetState"_s), callTimeoutMs);
        const QDBusReply<bool> done =
            bus.call(callOn(*ref, u"org.a11y.atspi.Action"_s, u"DoAction"_s, {index}), QDBus::Block, callTimeoutMs);
        state.waitForFinished();
        const QDBusMessage states = state.reply();
        // Checked before the action's own result, because a defunct element may report success.
        // When the state itself cannot be read, the result alone decides.
        if (states.type() == QDBusMessage::ReplyMessage
            && AtspiFacts::statesFromBits(qdbus_cast<QList<uint>>(states.arguments().value(0)))
                   .contains(AtspiFacts::State::defunct))
            return AXErrorCode::invalidUIElement;
        if (done.isValid() && done.value())
            return AXErrorCode::success;
        // An action that ran but returned false could not complete, and an error keeps its own
        // code. Only a missing interface goes on to the read below.
        if (done.isValid() || !lacksInterface(done.error()))
            return done.isValid() ? AXErrorCode::cannotComplete : errorCodeOf(done.error());
    }
    // Something gone offers no actions at all.
    AtspiFacts facts;
    const int error = read(element, AtspiFacts::roleRead | AtspiFacts::statesRead, facts);
    return error == AXErrorCode::success ? AXErrorCode::actionUnsupported : error;
}

// Needs the length first, then tries to change the existing selection and, failing that, adds one.
int AtspiAccessibility::selectAllText(const AXRef &element)
{
    const AtspiObjectRef *ref = refOf(element);
    if (!ref)
        return AXErrorCode::invalidUIElement;
    QDBusConnection bus = m_bus.connection();
    const QString text = u"org.a11y.atspi.Text"_s;
    m_messages += 2;
    QDBusMessage count = callOn(*ref, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {text, u"CharacterCount"_s});
    const QDBusReply<QDBusVariant> characters = bus.call(count, QDBus::Block, callTimeoutMs);
    if (!characters.isValid())
        return errorCodeOf(characters.error());
    // The end offset comes from the application, not from the size of a QString, which counts
    // UTF-16 units. A text of three characters is selected from 0 to 3, the end being exclusive.
    const int end = characters.value().variant().toInt();
    // A paste goes where the caret is. An empty field has no text to select: a click puts the caret
    // in it, as the page's own focus() does, where setting the caret would activate the window.
    if (end == 0)
        return performAction(element, u"AXPress"_s);
    // The first 0 is the number of the selection. With nothing selected yet there is no such
    // selection to change, so a refusal or an error here is not reported; AddSelection has the
    // last word.
    const QDBusReply<bool> selected =
        bus.call(callOn(*ref, text, u"SetSelection"_s, {0, 0, end}), QDBus::Block, callTimeoutMs);
    if (selected.isValid() && selected.value())
        return AXErrorCode::success;
    ++m_messages;
    const QDBusReply<bool> added =
        bus.call(callOn(*ref, text, u"AddSelection"_s, {0, end}), QDBus::Block, callTimeoutMs);
    if (!added.isValid())
        return errorCodeOf(added.error());
    return added.value() ? AXErrorCode::success : AXErrorCode::cannotComplete;
}

int AtspiAccessibility::scrollIntoView(const AXRef &element)
{
    const AtspiObjectRef *ref = refOf(element);
    if (!ref)
        return AXErrorCode::invalidUIElement;
    // ATSPI_SCROLL_ANYWHERE: as little scrolling as shows it.
    constexpr uint anywhere = 6;
    ++m_messages;
    const QDBusReply<bool> scrolled = m_bus.connection().call(
        callOn(*ref, u"org.a11y.atspi.Component"_s, u"ScrollTo"_s, {anywhere}), QDBus::Block, callTimeoutMs);
    if (!scrolled.isValid())
        return errorCodeOf(scrolled.error());
    // The call arrived but the application declined to scroll, which differs from the errors
    // above.
    return scrolled.value() ? AXErrorCode::success : AXErrorCode::cannotComplete;
}

QHash<QString, QString> AtspiAccessibility::documentAttributes(const AXRef &document)
{
    const AtspiObjectRef *ref = refOf(document);
    if (!ref)
        return {};
    ++m_messages;
    const QDBusMessage reply = m_bus.connection().call(callOn(*ref, u"org.a11y.atspi.Document"_s, u"GetAttributes"_s),
                                                       QDBus::Block, callTimeoutMs);
    // An error and a document without attributes look the same to the caller: both give an empty
    // hash.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    const auto map = qdbus_cast<QMap<QString, QString>>(reply.arguments().value(0));
    return QHash<QString, QString>(map.cbegin(), map.cend());
}

// The property belongs to the Application interface, so pass an application element, as
// applicationOf() gives; an error reads as an empty name.
QString AtspiAccessibility::toolkitName(const AXRef &application)
{
    const AtspiObjectRef *ref = refOf(application);
    if (!ref)
        return {};
    ++m_messages;
    const QDBusReply<QDBusVariant> name =
        m_bus.connection().call(callOn(*ref, u"org.freedesktop.DBus.Properties"_s, u"Get"_s,
                                       {u"org.a11y.atspi.Application"_s, u"ToolkitName"_s}),
                                QDBus::Block, callTimeoutMs);
    return name.isValid() ? name.value().variant().toString() : QString();
}

// Nothing is registered until addNotification() is called. The observer copies the service name
// and keeps the connection open at this moment, so it depends on neither the element nor this
// object.
AXObserverResult AtspiAccessibility::createObserver(qint32 pid)
{
    const AXRef application = applicationElement(pid);
    const AtspiObjectRef *ref = refOf(application);
    if (!ref)
        return {AXErrorCode::invalidUIElement, nullptr};
    return {AXErrorCode::success, std::make_unique<AtspiObserver>(m_bus.connection(), ref->service)};
}

} // namespace brevito
