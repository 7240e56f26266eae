// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>

namespace brevito::ServiceHosts {

// The host an environment variable names, as black-box runs against a local
// server do; `standard` when it names none, or a host tokens may not travel to
// (anything but HTTPS, or plain HTTP to this machine).
QUrl fromEnvironment(const char *variable, const QUrl &standard);
// The host's URL with this absolute path.
QUrl endpoint(const QUrl &host, const QString &path);

} // namespace brevito::ServiceHosts
