// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/oauth/ServiceHosts.h"

#include <QHostAddress>
#include <QtGlobal>

using namespace Qt::Literals::StringLiterals;

namespace brevito::ServiceHosts {

namespace {

// Tokens travel to these hosts: in the clear only to this machine.
bool isSafe(const QUrl &url)
{
    if (url.scheme() == u"https")
        return true;
    const QHostAddress address(url.host());
    return url.scheme() == u"http" && (url.host() == u"localhost" || address.isLoopback());
}

} // namespace

QUrl fromEnvironment(const char *variable, const QUrl &standard)
{
    const QUrl fromEnvironment(qEnvironmentVariable(variable), QUrl::StrictMode);
    return fromEnvironment.isValid() && !fromEnvironment.host().isEmpty() && isSafe(fromEnvironment) ? fromEnvironment
                                                                                                     : standard;
}

QUrl endpoint(const QUrl &host, const QString &path)
{
    QUrl url = host;
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace brevito::ServiceHosts
