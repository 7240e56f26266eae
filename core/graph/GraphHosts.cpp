// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/graph/GraphHosts.h"

#include "core/oauth/ServiceHosts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Builds the login and Graph base URLs; the environment variant resolves each host separately,
// with the standard one as its fallback, so one can be overridden without the other.
GraphHosts GraphHosts::standard()
{
    return {QUrl(u"https://login.microsoftonline.com"_s), QUrl(u"https://graph.microsoft.com"_s)};
}

GraphHosts GraphHosts::fromEnvironment()
{
    const GraphHosts hosts = standard();
    return {ServiceHosts::fromEnvironment("BREVITO_MICROSOFT_LOGIN_URL", hosts.login),
            ServiceHosts::fromEnvironment("BREVITO_GRAPH_URL", hosts.graph)};
}

} // namespace brevito
