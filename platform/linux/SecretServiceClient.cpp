/*
 * Keeps secrets in the desktop's Secret Service over D-Bus, with blocking calls. The constructor
 * opens a session and agrees on a key with the service; secret() and store() then pass values
 * encrypted with that key, and the destructor closes the session. Every method that talks to the
 * service goes through call(), which turns an error reply into a thrown SecretServiceFailure.
 * Where the service must ask the user first, it answers with a prompt's path, and prompted() shows
 * that prompt and waits for its outcome on a helper thread. Items found locked have to pass
 * through unlocked() before secret() can read them.
 */
#include "platform/linux/SecretServiceClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <future>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

// A secret as the service hands it over: (oayays).
struct TransferredSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

} // namespace

// Has to stand outside any namespace and before the type is first put into a QVariant, which is
// why the unnamed namespace is closed and opened again around it.
Q_DECLARE_METATYPE(TransferredSecret)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const TransferredSecret &secret)
{
    argument.beginStructure();
    // The order of the fields is the wire format, (oayays), and has to match the reading operator
    // below.
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TransferredSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

namespace brevito {

namespace {

const QString serviceName = u"org.freedesktop.secrets"_s;
const QString servicePath = u"/org/freedesktop/secrets"_s;
const QString serviceInterface = u"org.freedesktop.Secret.Service"_s;
// The service uses the path "/" for "no object", so the same constant also tests for a missing
// alias or collection.
const QString noPrompt = u"/"_s;

void registerTypes()
{
    // Qt can marshal these types only once they are registered; once per process is enough.
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<TransferredSecret>();
        qDBusRegisterMetaType<SecretServiceClient::Attributes>();
    });
}

SecretServiceFailure failureOf(const QDBusMessage &reply)
{
    // These errors mean that no service could be reached at all, as opposed to one that answered
    // with a refusal. A name in neither group counts as a plain failure, and the D-Bus name stays
    // in the message.
    static const QStringList unreachable = {
        u"org.freedesktop.DBus.Error.ServiceUnknown"_s, u"org.freedesktop.DBus.Error.NameHasNoOwner"_s,
        u"org.freedesktop.DBus.Error.NoServer"_s,       u"org.freedesktop.DBus.Error.Spawn.ServiceNotFound"_s,
        u"org.freedesktop.DBus.Error.FileNotFound"_s,   u"org.freedesktop.DBus.Error.Disconnected"_s,
    };
    using Kind = SecretServiceFailure::Kind;
    const QString name = reply.errorName();
    const Kind kind = unreachable.contains(name)                         ? Kind::unavailable
        : name == u"org.freedesktop.Secret.Error.IsLocked"_s ? Kind::locked
                                                                         : Kind::failed;
    return {kind, name + u": "_s + reply.errorMessage()};
}

template <typename T>
T argumentAs(const QVariant &value)
{
    // Qt delivers structures and arrays of paths as unread arguments but simple types as finished
    // values, so both forms are handled. An invalid variant, as value(n) gives for an answer that
    // is too short, becomes a default T.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

// Receives a prompt's answer on a thread of its own, as the calling thread
// blocks and cannot run the events that deliver it.
class PromptWatch : public QObject {
    Q_OBJECT

public:
    struct Answer {
        bool dismissed = false;
        bool serviceGone = false;
        QVariant result;
    };

    explicit PromptWatch(std::promise<Answer> &answer) : m_answer(answer) {}

public Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant &result) { answer({dismissed, false, result.variant()}); }
    // An empty new owner means that the name has left the bus. A change to another owner is
    // ignored here.
    void ownerChanged(const QString &, const QString &, const QString &newOwner)
    {
        if (newOwner.isEmpty())
            answer({false, true, {}});
    }

private:
    void answer(Answer answer)
    {
        // The prompt's completion and the loss of the service can both arrive. Only the first may
        // set the promise, as setting it twice throws.
        if (!std::exchange(m_answered, true))
            m_answer.set_value(std::move(answer));
    }

    // Belongs to prompted(), which keeps it alive until the thread that runs this object has
    // ended.
    std::promise<Answer> &m_answer;
    bool m_answered = false;
};

// A connection of its own: on the shared one, signals (a prompt's answer) wait
// for the main thread's event loop, which a blocking call may be holding up.
QDBusConnection sessionConnection()
{
    const QString name = u"io.brevito.Brevito.secrets"_s;
    // Qt hands out the existing connection when the name is already known, so clients in this
    // process share one and it outlasts each of them.
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    if (connection.isConnected())
        return connection;
    // A bus that went away (or was never there) is tried afresh next time.
    QDBusConnection::disconnectFromBus(name);
    // The dead connection had to be dropped first, or Qt would return it again under this name.
    // The new one may be unconnected too; the constructor checks for that.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

} // namespace

SecretServiceClient::SecretServiceClient() : m_bus(sessionConnection())
{
    // Needed before the first call that carries attributes or a secret.
    registerTypes();
    if (!m_bus.isConnected())
        throw SecretServiceFailure{SecretServiceFailure::Kind::unavailable, u"no session bus"_s};
    if (m_cipher.publicKey().isEmpty())
        throw SecretServiceFailure{SecretServiceFailure::Kind::failed, u"no key pair for the session"_s};
    // Sends the algorithm and our public key, wrapped in a variant as the interface asks. The
    // answer holds the service's public key, also in a variant, and the path of the session.
    const QList<QVariant> opened = call(servicePath, serviceInterface, u"OpenSession"_s,
                                        {QString::fromLatin1(SecretServiceCipher::algorithm),
                                         QVariant::fromValue(QDBusVariant(m_cipher.publicKey()))});
    const QByteArray servicePublicKey = argumentAs<QDBusVariant>(opened.value(0)).variant().toByteArray();
    m_session = argumentAs<QDBusObjectPath>(opened.value(1));
    if (!m_cipher.agree(servicePublicKey)) {
        // The destructor does not run when the constructor throws, so the session just opened is
        // closed by hand.
        closeSession();
        throw SecretServiceFailure{SecretServiceFailure::Kind::failed, u"the service's session key is not valid"_s};
    }
}

SecretServiceClient::~SecretServiceClient() { closeSession(); }

void SecretServiceClient::closeSession()
{
    // The path is empty when no session was opened. The answer is not waited for, so closing
    // neither blocks nor throws, which matters in a destructor.
    if (!m_session.path().isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(serviceName, m_session.path(), u"org.freedesktop.Secret.Session"_s,
                                                  u"Close"_s),
                   QDBus::NoBlock);
}

QList<QVariant> SecretServiceClient::call(const QString &path, const QString &interface, const QString &method,
                                          const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block);
    // A timeout or a lost connection also arrives as an error message, so it is thrown like a
    // refusal by the service.
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw failureOf(reply);
    return reply.arguments();
}

QList<QDBusObjectPath> SecretServiceClient::items(const Attributes &attributes)
{
    const QList<QVariant> found = call(servicePath, serviceInterface, u"SearchItems"_s,
                                       {QVariant::fromValue(attributes)});
    // The service answers with unlocked items first and locked ones second. The joined list no
    // longer tells them apart, so a caller should unlock items before reading them.
    return argumentAs<QList<QDBusObjectPath>>(found.value(0)) + argumentAs<QList<QDBusObjectPath>>(found.value(1));
}

QList<QDBusObjectPath> SecretServiceClient::unlocked(const QList<QDBusObjectPath> &items)
{
    // Nothing to unlock is not a failure; without this return the empty result would be thrown as
    // locked further down.
    if (items.isEmpty())
        return {};
    const QList<QVariant> answer = call(servicePath, serviceInterface, u"Unlock"_s, {QVariant::fromValue(items)});
    QList<QDBusObjectPath> unlocked = argumentAs<QList<QDBusObjectPath>>(answer.value(0));
    const auto prompt = argumentAs<QDBusObjectPath>(answer.value(1));
    // Unlock returns at once what needs no question, and the prompt's result lists the rest. With
    // three items, one may come from the answer and two from the prompt. A dismissed prompt
    // throws, and the part already unlocked is then not returned.
    if (prompt.path() != noPrompt)
        unlocked += argumentAs<QList<QDBusObjectPath>>(prompted(prompt));
    // Only an entirely empty result is a failure. The list may be shorter than the one passed in,
    // so callers should go on with what is returned.
    if (unlocked.isEmpty())
        throw SecretServiceFailure{SecretServiceFailure::Kind::locked, u"nothing was unlocked"_s};
    return unlocked;
}

QByteArray SecretServiceClient::secret(const QDBusObjectPath &item)
{
    // The session tells the service which key to encrypt with; it has to be the one m_cipher
    // agreed on.
    const QList<QVariant> answer = call(item.path(), u"org.freedesktop.Secret.Item"_s, u"GetSecret"_s,
                                        {QVariant::fromValue(m_session)});
    const auto transferred = argumentAs<TransferredSecret>(answer.value(0));
    std::optional<QByteArray> opened = m_cipher.open({transferred.parameters, transferred.value});
    if (!opened)
        throw SecretServiceFailure{SecretServiceFailure::Kind::failed, u"the secret could not be decrypted"_s};
    return *opened;
}

void SecretServiceClient::store(const Attributes &attributes, const QString &label, const QByteArray &secret)
{
    const QDBusObjectPath collection = defaultCollection();
    // An item cannot be created in a locked collection. The returned list is not needed, as a
    // collection that stays locked throws here, before the secret is encrypted.
    unlocked({collection});
    const std::optional<SecretServiceCipher::Sealed> sealed = m_cipher.seal(secret);
    if (!sealed)
        throw SecretServiceFailure{SecretServiceFailure::Kind::failed, u"the secret could not be encrypted"_s};
    const QVariantMap properties = {
        {u"org.freedesktop.Secret.Item.Label"_s, label},
        {u"org.freedesktop.Secret.Item.Attributes"_s, QVariant::fromValue(attributes)},
    };
    const TransferredSecret transferred{m_session, sealed->parameters, sealed->value, u"application/octet-stream"_s};
    // The final true asks the service to replace an item with the same attributes rather than add
    // a second one beside it.
    const QList<QVariant> answer = call(collection.path(), u"org.freedesktop.Secret.Collection"_s, u"CreateItem"_s,
                                        {properties, QVariant::fromValue(transferred), true});
    // The item may not exist until the prompt is answered, so store() returns only after that and
    // throws if the user dismisses it.
    prompted(argumentAs<QDBusObjectPath>(answer.value(1)));
}

void SecretServiceClient::remove(const QDBusObjectPath &item)
{
    const QList<QVariant> answer = call(item.path(), u"org.freedesktop.Secret.Item"_s, u"Delete"_s);
    // Deleting can need the user's consent as well; a normal return means that no prompt is left
    // open.
    prompted(argumentAs<QDBusObjectPath>(answer.value(0)));
}

QDBusObjectPath SecretServiceClient::defaultCollection()
{
    // The alias leads to whichever collection the desktop uses by default, whatever its label is.
    const auto alias = argumentAs<QDBusObjectPath>(
        call(servicePath, serviceInterface, u"ReadAlias"_s, {u"default"_s}).value(0));
    if (alias.path() != noPrompt)
        return alias;
    // A desktop that has never kept a secret has no default collection yet.
    const QVariantMap properties = {{u"org.freedesktop.Secret.Collection.Label"_s, u"Default keyring"_s}};
    const QList<QVariant> made = call(servicePath, serviceInterface, u"CreateCollection"_s, {properties, u"default"_s});
    const auto collection = argumentAs<QDBusObjectPath>(made.value(0));
    // A collection made without a question is returned directly. Otherwise this path is "/" and
    // the new collection's path arrives as the prompt's result.
    if (collection.path() != noPrompt)
        return collection;
    return argumentAs<QDBusObjectPath>(prompted(argumentAs<QDBusObjectPath>(made.value(1))));
}

// Subscribes to the prompt's signals on a helper thread, starts the prompt from the calling thread
// and blocks until an answer arrives. The result's type depends on the prompt: a list of paths for
// Unlock, one path for CreateCollection.
QVariant SecretServiceClient::prompted(const QDBusObjectPath &prompt)
{
    // An empty path comes from an answer without this argument and is treated as no prompt.
    if (prompt.path() == noPrompt || prompt.path().isEmpty())
        return {};
    std::promise<PromptWatch::Answer> answer;
    std::promise<void> listening;
    QThread *watcher = QThread::create([&] {
        // Created inside the thread, so the object belongs to it and its slots run in the event
        // loop below while the caller is blocked.
        PromptWatch watch(answer);
        m_bus.connect(serviceName, prompt.path(), u"org.freedesktop.Secret.Prompt"_s, u"Completed"_s, &watch,
                      SLOT(completed(bool, QDBusVariant)));
        // If the service exits while its prompt is open, Completed is never sent. This signal,
        // filtered to the service's name, ends the wait in that case.
        m_bus.connect(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s,
                      u"NameOwnerChanged"_s, {serviceName}, QString(), &watch,
                      SLOT(ownerChanged(QString, QString, QString)));
        // Set only after both subscriptions, and the caller waits for it before starting the
        // prompt, so a prompt that completes at once is not missed.
        listening.set_value();
        QEventLoop().exec();
    });
    watcher->start();
    listening.get_future().wait();
    std::future<PromptWatch::Answer> answered = answer.get_future();
    const QDBusMessage started = m_bus.call(
        QDBusMessage::createMethodCall(serviceName, prompt.path(), u"org.freedesktop.Secret.Prompt"_s, u"Prompt"_s)
            << QString(),
        QDBus::Block);
    std::optional<PromptWatch::Answer> result;
    // A prompt that could not be started sends no answer, and get() would then block for good.
    // Once it has started, the wait has no time limit, as the user may take long to type a
    // password.
    if (started.type() == QDBusMessage::ReplyMessage)
        result = answered.get();
    watcher->quit();
    // The thread uses this function's local variables by reference, so it must have ended before
    // they go. That is also why the failures below are thrown only after it is deleted.
    watcher->wait();
    delete watcher;

    if (!result)
        throw failureOf(started);
    if (result->serviceGone)
        throw SecretServiceFailure{SecretServiceFailure::Kind::unavailable, u"the service went away during a prompt"_s};
    // A dismissed prompt counts as locked, the same kind as when nothing could be unlocked, so
    // callers can treat a refusal by the user in one way.
    if (result->dismissed)
        throw SecretServiceFailure{SecretServiceFailure::Kind::locked, u"the prompt was dismissed"_s};
    return result->result;
}

} // namespace brevito

#include "SecretServiceClient.moc"
