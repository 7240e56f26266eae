// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"

#include <optional>

namespace brevito {

// Why Microsoft Graph did not read or set the status message.
class GraphError : public Error {
public:
    enum class Kind { notSignedIn, signInExpired, forbidden, rateLimited, serviceError, network, malformedAnswer };

    static GraphError notSignedIn();
    static GraphError signInExpired();
    // Refused: no permission, consent withheld, or a personal account.
    static GraphError forbidden(const std::optional<QString> &message);
    static GraphError rateLimited(double seconds);
    static GraphError serviceError(int status, const std::optional<QString> &message);
    static GraphError network(const QString &text);
    static GraphError malformedAnswer(const QString &text);

    Kind kind() const { return m_kind; }
    // Only a new sign-in mends these.
    bool needsSignIn() const { return m_kind == Kind::notSignedIn || m_kind == Kind::signInExpired; }

private:
    GraphError(Kind kind, QString description) : Error(std::move(description)), m_kind(kind) { }

    Kind m_kind;
};

} // namespace brevito
