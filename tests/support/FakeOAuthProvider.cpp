// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/FakeOAuthProvider.h"

#include <QCryptographicHash>
#include <QSslServer>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Plays an OAuth server with the authorization code flow, over HTTP or TLS. Bytes are gathered per
// connection, cut into requests, recorded and answered in order of arrival. answer() picks the
// source: first an answer queued for the path, then the authorize or token endpoint, and
// serveAPI() for the rest. authorize() ties the client's PKCE challenge to a code, token()
// exchanges that code for a pair of tokens, and holdsLiveAccessToken() lets the API part recognise
// the access token later.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

FakeOAuthProvider::Answer FakeOAuthProvider::Answer::json(int status, const QByteArray &body)
{
    return {status, body, {{"Content-Type", "application/json"}}};
}

FakeOAuthProvider::FakeOAuthProvider(QString authorizePath, QString tokenPath, QString grantedScope, QObject *parent)
    : QObject(parent), m_authorizePath(std::move(authorizePath)), m_tokenPath(std::move(tokenPath)),
      m_grantedScope(std::move(grantedScope))
{
    listen(std::make_unique<QTcpServer>());
    // The default answer grants access: a fresh numbered code, with the client's state sent back
    // unchanged so that it can match the answer to its request.
    m_authorizeAnswer = [this](const QUrlQuery &authorize) {
        return QUrlQuery{{u"code"_s, u"AQ-code-"_s + QString::number(++m_codes) + u"-Qm3"_s},
                         {u"state"_s, authorize.queryItemValue(u"state"_s, QUrl::FullyDecoded)}};
    };
}

QUrl FakeOAuthProvider::url() const
{
    // The port is read from the current server. serveTls() puts a new server in place, so a URL
    // fetched before that call no longer holds.
    return QUrl((m_tls ? u"https://127.0.0.1:"_s : u"http://127.0.0.1:"_s) + QString::number(m_server->serverPort()));
}

void FakeOAuthProvider::serveTls(const QSslConfiguration &tls)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_tls = true;
    listen(std::move(server));
}

void FakeOAuthProvider::listen(std::unique_ptr<QTcpServer> server)
{
    // Replacing the pointer destroys the previous server, which stops listening. The new one asks
    // for port 0, so the system picks a free port.
    m_server = std::move(server);
    m_server->listen(QHostAddress::LocalHost, 0);
    // A TLS server offers its connections once their handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *connection = m_server->nextPendingConnection())
            serve(connection);
    });
}

QList<FakeOAuthProvider::Request> FakeOAuthProvider::requests(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        // An empty path selects every recorded request.
        if (path.isEmpty() || request.path == path)
            matching.append(request);
    }
    return matching;
}

void FakeOAuthProvider::setAuthorizeAnswer(std::function<QUrlQuery(const QUrlQuery &)> answer)
{
    m_authorizeAnswer = std::move(answer);
}

// Answers queued for the same path are given out in the order they were added, one per request.
void FakeOAuthProvider::enqueue(const QString &path, const Answer &answer) { m_queued[path].append(answer); }

qsizetype FakeOAuthProvider::queuedCount() const
{
    qsizetype count = 0;
    for (const auto &answers : m_queued)
        count += answers.size();
    return count;
}

QStringList FakeOAuthProvider::secretsIssued() const { return m_secrets; }

void FakeOAuthProvider::serve(QTcpSocket *connection)
{
    ++m_connections;
    // A pending connection belongs to the server that accepted it. Taking it over keeps it alive
    // when serveTls() replaces that server.
    connection->setParent(this);
    connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    const auto take = [this, connection] {
        const QByteArray buffered = connection->property("buffered").toByteArray() + connection->readAll();
        connection->setProperty("buffered", buffered);
        answerWhatArrived(connection);
    };
    connect(connection, &QTcpSocket::readyRead, this, take);
    // A TLS connection may hold a request already.
    take();
}

void FakeOAuthProvider::answerWhatArrived(QTcpSocket *connection)
{
    // One read can bring part of a request or several at once, so the loop goes on until the
    // buffer holds no complete one.
    for (;;) {
        const QByteArray buffered = connection->property("buffered").toByteArray();
        const qsizetype headerEnd = buffered.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffered.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Names are stored in lower case, since HTTP header names ignore case; lookups must
            // use lower case too.
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The 4 is the blank line's "\r\n\r\n". With the head ending at 120 and a Content-Length
        // of 30, 154 bytes are needed. A missing length counts as 0, meaning no body.
        if (buffered.size() < headerEnd + 4 + length)
            return;
        connection->setProperty("buffered", buffered.mid(headerEnd + 4 + length));
        request.method = requestLine.value(0);
        // The request line carries just a path and query; the prefix makes it a full URL that QUrl
        // can take apart.
        const QUrl target(u"http://127.0.0.1"_s + QString::fromUtf8(requestLine.value(1)));
        request.path = target.path();
        request.query = QUrlQuery(target);
        request.body = buffered.mid(headerEnd + 4, length);
        m_requests.append(request);
        // The observer runs before the answer is chosen, so it can still queue one for this very
        // request.
        if (m_observer)
            m_observer(request);

        const Answer answered = answer(request);
        QByteArray message = "HTTP/1.1 " + QByteArray::number(answered.status) + ' ' + reason(answered.status) + "\r\n";
        for (const auto &[name, value] : answered.headers)
            message += name + ": " + value + "\r\n";
        // The connection stays open for further requests, so the client needs the length to know
        // where the body ends.
        message += "Content-Length: " + QByteArray::number(answered.body.size()) + "\r\n\r\n";
        connection->write(message + answered.body);
    }
}

FakeOAuthProvider::Answer FakeOAuthProvider::answer(const Request &request)
{
    // A queued answer replaces the endpoint's work as well as its reply: no code is noted and no
    // tokens are issued for that request.
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->isEmpty())
        return queued->takeFirst();
    if (request.path == m_authorizePath)
        return authorize(request);
    if (request.path == m_tokenPath)
        return token(request);
    return serveAPI(request);
}

FakeOAuthProvider::Answer FakeOAuthProvider::authorize(const Request &request)
{
    QUrl back(request.query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    const QUrlQuery callback = m_authorizeAnswer(request.query);
    back.setQuery(callback);
    // An answer without a code, such as an error, is redirected all the same but leaves nothing
    // for token() to redeem.
    if (callback.hasQueryItem(u"code"_s))
        m_challengeOfCode.insert(callback.queryItemValue(u"code"_s, QUrl::FullyDecoded),
                                 request.query.queryItemValue(u"code_challenge"_s, QUrl::FullyDecoded));
    return {302, {}, {{"Location", back.toString(QUrl::FullyEncoded).toUtf8()}}};
}

FakeOAuthProvider::Answer FakeOAuthProvider::token(const Request &request)
{
    const QUrlQuery form = request.form();
    const QString grant = form.queryItemValue(u"grant_type"_s, QUrl::FullyDecoded);
    const auto invalidGrant =
        Answer::json(400, R"({"error":"invalid_grant","error_description":"Invalid authorization code"})");
    if (grant == u"authorization_code"_s) {
        const QString code = form.queryItemValue(u"code"_s, QUrl::FullyDecoded);
        const QString verifier = form.queryItemValue(u"code_verifier"_s, QUrl::FullyDecoded);
        // PKCE's S256 method: the SHA-256 of the verifier in URL-safe base64 without padding, so
        // 32 bytes become 43 characters. It has to equal the challenge sent to authorize().
        const QString challenge =
            QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        // take() removes the code even when the verifier does not match, so a code gets a single
        // try and a second use is refused.
        if (!m_challengeOfCode.contains(code) || m_challengeOfCode.take(code) != challenge)
            return invalidGrant;
        return issueTokens();
    }
    // The refresh token is not taken off the list here, so it can be used again after a new pair
    // has been issued.
    if (grant == u"refresh_token"_s
        && m_liveRefreshTokens.contains(form.queryItemValue(u"refresh_token"_s, QUrl::FullyDecoded)))
        return issueTokens();
    return Answer::json(400, R"({"error":"invalid_grant","error_description":"Invalid refresh token"})");
}

std::pair<QString, QString> FakeOAuthProvider::grantTokens()
{
    // Both tokens of a pair carry the same number, which shows in a failing test which grant they
    // came from.
    ++m_issued;
    const QString access = u"BQ-access-"_s + QString::number(m_issued) + u"-Xy7"_s;
    const QString refresh = u"AQ-refresh-"_s + QString::number(m_issued) + u"-Zk9"_s;
    m_liveAccessTokens.append(access);
    m_liveRefreshTokens.append(refresh);
    m_secrets << access << refresh;
    return {access, refresh};
}

FakeOAuthProvider::Answer FakeOAuthProvider::issueTokens()
{
    const auto [access, refresh] = grantTokens();
    // The lifetime is only told to the client; holdsLiveAccessToken() looks at the list and not at
    // a clock. Passing all values to one arg() call fills the places in a single pass, so a
    // percent sign in a value is not taken for a place.
    return Answer::json(200,
                        u"{\"access_token\":\"%1\",\"token_type\":\"Bearer\",\"expires_in\":%2,"
                        u"\"refresh_token\":\"%3\",\"scope\":\"%4\"}"_s
                            .arg(access, QString::number(m_tokenLifetime), refresh, m_grantedScope)
                            .toUtf8());
}

bool FakeOAuthProvider::holdsLiveAccessToken(const Request &request) const
{
    const QByteArray authorization = request.headers.value("authorization");
    // "Bearer " is 7 bytes long, so mid(7) leaves the bare token. The scheme is matched with
    // exactly this spelling.
    return authorization.startsWith("Bearer ") && m_liveAccessTokens.contains(QString::fromUtf8(authorization.mid(7)));
}

} // namespace brevito
