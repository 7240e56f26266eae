// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/oauth/HttpClient.h"
#include "core/platform/TimePoint.h"
#include "core/presence/PresenceTarget.h"

#include <QDateTime>
#include <QUrl>
#include <mutex>
#include <optional>

namespace brevito {

class Clock;
class OAuthSession;

// The Teams status message of a work or school account, set, read and cleared
// through Microsoft Graph. Its operations block while they run (off the main
// thread, each with a network session of its own) and fail with GraphError.
// After a 429 or 503 it sends nothing until the Retry-After has passed.
class GraphPresenceTarget : public PresenceTarget {
public:
    static constexpr double timeLimit = 15;

    GraphPresenceTarget(OAuthSession &auth, Clock &clock, QUrl graphHost);

    QString id() const override;
    QString displayName() const override;
    TargetAvailability availability() override;
    std::optional<QString> readCurrentStatus() override;
    void apply(const QString &status) override;
    // Given back with the expiry it had when it was read; one whose expiry has
    // passed is not given back (it would have ended): the message is cleared.
    void restore(const QString &status) override;
    // Nothing (an empty text) for a message that restore() would clear.
    QString restoredForm(const QString &status) const override;
    void clearStatus() override;
    void prepare() override { }
    TargetFailure classify(const std::exception &error) const override;

    // A clear-after choice ("Never", "Today", "1 hour", "4 hours", "This
    // week"); the message set next expires by it. Any other sets no expiry.
    void setClearAfter(const QString &label) override;

    // When a message set at `now` expires for a clear-after choice: "Today"
    // at the next local midnight, "This week" at the start of next Monday.
    static std::optional<QDateTime> expiryFor(const QString &label, TimePoint now);
    static QByteArray setStatusBody(const QString &message, const std::optional<QDateTime> &expiry);
    struct StatusMessage {
        QString content;
        std::optional<QDateTime> expiry; // UTC; none when it never expires
    };
    // The message of a presence answer; nothing when none is set.
    static std::optional<StatusMessage> messageOf(const QByteArray &body);

private:
    HttpResponse perform(const QByteArray &verb, const QString &path, const QByteArray &body);
    QCoro::Task<HttpResponse> exchange(QByteArray verb, QString path, QByteArray body);
    QCoro::Task<HttpResponse> send(QString accessToken, QByteArray verb, QString path, QByteArray body);
    void setMessage(const QString &message, const std::optional<QDateTime> &expiry);
    // The expiry read with the user's message, when `status` is that message.
    std::optional<QDateTime> expiryReadFor(const QString &status) const;
    // The same, when that expiry has passed.
    std::optional<QDateTime> passedExpiry(const QString &status) const;
    void judge(const HttpResponse &response);

    OAuthSession &m_auth;
    Clock &m_clock;
    const QUrl m_host;
    mutable std::mutex m_lock;
    QString m_clearAfter = QStringLiteral("Never");
    std::optional<TimePoint> m_quietUntil;
    // The user's own message as last read while none of ours could be shown,
    // for giving it back with its expiry; one message, however long the session.
    std::optional<StatusMessage> m_usersMessage;
    bool m_mayShowOurText = false;
};

} // namespace brevito
