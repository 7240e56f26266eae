// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <optional>

namespace brevito {

// A self-signed key and certificate made for a test with openssl, for a host
// name or an IP address and a span of validity.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    // Nothing when openssl could not make one.
    static std::optional<TestCertificate> make(const QString &host, const QDateTime &validFrom,
                                               const QDateTime &validUntil);
    // For 127.0.0.1, valid from yesterday for a few days.
    static std::optional<TestCertificate> forLoopback();

    // What a QSslServer answers with.
    QSslConfiguration serverConfiguration() const;
    // A client configuration that trusts this certificate alone.
    QSslConfiguration trustingIt() const;
};

} // namespace brevito
