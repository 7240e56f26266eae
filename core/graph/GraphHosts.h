// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

namespace brevito {

// Where the Microsoft identity platform and Microsoft Graph live: Microsoft's
// public hosts, unless the environment points them elsewhere
// ("BREVITO_MICROSOFT_LOGIN_URL", "BREVITO_GRAPH_URL").
struct GraphHosts {
    QUrl login;
    QUrl graph;

    static GraphHosts standard();
    static GraphHosts fromEnvironment();
};

} // namespace brevito
