#pragma once

#include <QUrl>

namespace brevito {

// Where the Microsoft identity platform and Microsoft Graph live.
struct GraphHosts {
    QUrl login;
    QUrl graph;

    static GraphHosts standard();
};

} // namespace brevito
