// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/FakeOAuthProvider.h"

#include <QJsonObject>
#include <optional>

namespace brevito {

// A small Microsoft identity platform and Microsoft Graph on 127.0.0.1: the
// "organizations" tenant's authorize and token endpoints, and the signed-in
// user's presence, whose status message it keeps as Graph does.
class FakeGraph : public FakeOAuthProvider {
public:
    static inline const QString presencePath = QStringLiteral("/v1.0/me/presence");
    static inline const QString setMessagePath = QStringLiteral("/v1.0/me/presence/setStatusMessage");
    static inline const QString tokenPath = QStringLiteral("/organizations/oauth2/v2.0/token");

    explicit FakeGraph(QObject *parent = nullptr);

    // The message shown now; empty when none. The user sets one by hand here.
    const QString &message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }
    // The expiryDateTime of the last message set, as sent; the user sets one with a message by hand.
    const std::optional<QJsonObject> &expiry() const { return m_expiry; }
    void setExpiry(const std::optional<QJsonObject> &expiry) { m_expiry = expiry; }
    // The next message set is kept, but its answer is lost on the way (a 504).
    void loseNextSetAnswer() { m_loseNextSetAnswer = true; }
    bool losesNextSetAnswer() const { return m_loseNextSetAnswer; }

protected:
    Answer serveAPI(const Request &request) override;

private:
    Answer setStatusMessage(const Request &request);

    QString m_message;
    std::optional<QJsonObject> m_expiry;
    bool m_loseNextSetAnswer = false;
};

} // namespace brevito
