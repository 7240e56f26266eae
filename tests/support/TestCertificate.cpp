// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "tests/support/TestCertificate.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Makes a self-signed certificate by running openssl twice in a temporary directory: one run
// creates the key and a request, the other signs the request with that same key for the validity
// asked for. Both results are read into memory before the directory is removed, and a failed step
// gives nullopt. The two configurations at the end serve the two sides of a TLS connection.
bool run(const QString &directory, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(directory);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(u"openssl"_s, arguments);
    // If openssl cannot be started, waitForFinished() returns false, so that counts as a failure
    // too.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::optional<TestCertificate> TestCertificate::make(const QString &host, const QDateTime &validFrom,
                                                     const QDateTime &validUntil)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    // `openssl ca` is the one command that takes any span of validity, a past one included.
    QFile config(dir.filePath(u"ca.cnf"_s));
    if (!config.open(QIODevice::WriteOnly))
        return std::nullopt;
    // The relative paths work because openssl runs inside the directory. Copying extensions
    // carries the subjectAltName from the request into the certificate, and the policy demands
    // nothing but a common name.
    config.write("[ca]\ndefault_ca = test\n[test]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\n"
                 "default_md = sha256\npolicy = any\ncopy_extensions = copy\n[any]\ncommonName = supplied\n");
    config.close();
    // The command needs its database file to exist, even when it is empty.
    QFile(dir.filePath(u"index.txt"_s)).open(QIODevice::WriteOnly);
    QFile serial(dir.filePath(u"serial"_s));
    if (!serial.open(QIODevice::WriteOnly) || serial.write("01\n") < 0)
        return std::nullopt;
    serial.close();

    const QString alternativeName = QHostAddress(host).isNull() ? u"DNS:"_s + host : u"IP:"_s + host;
    // Five past three in the morning UTC on 2 January 2030 becomes "20300102030500Z".
    const auto stamp = [](const QDateTime &time) { return time.toUTC().toString(u"yyyyMMddHHmmss'Z'"_s); };
    if (!run(dir.path(),
             {u"req"_s, u"-new"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s,
              u"-subj"_s, u"/CN="_s + host, u"-addext"_s, u"subjectAltName="_s + alternativeName, u"-keyout"_s,
              u"key.pem"_s, u"-out"_s, u"req.csr"_s})
        || !run(dir.path(),
                {u"ca"_s, u"-batch"_s, u"-config"_s, u"ca.cnf"_s, u"-selfsign"_s, u"-keyfile"_s, u"key.pem"_s, u"-in"_s,
                 u"req.csr"_s, u"-startdate"_s, stamp(validFrom), u"-enddate"_s, stamp(validUntil), u"-notext"_s,
                 u"-out"_s, u"certificate.pem"_s}))
        return std::nullopt;
    TestCertificate made{QSslCertificate(contents(dir.filePath(u"certificate.pem"_s))),
                         QSslKey(contents(dir.filePath(u"key.pem"_s)), QSsl::Ec)};
    // Unreadable or malformed files give null objects instead of an error, so both are checked
    // here.
    if (made.certificate.isNull() || made.key.isNull())
        return std::nullopt;
    return made;
}

std::optional<TestCertificate> TestCertificate::forLoopback()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Starting a day back makes the certificate valid at once.
    return make(u"127.0.0.1"_s, now.addDays(-1), now.addDays(3));
}

QSslConfiguration TestCertificate::serverConfiguration() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    return tls;
}

// The certificate is its own issuer, so it alone serves as the authority. The list replaces the
// default authorities, and a server with another certificate fails verification.
QSslConfiguration TestCertificate::trustingIt() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({certificate});
    return tls;
}

} // namespace brevito
