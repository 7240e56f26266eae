// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevito::AppIdentity {

// The application's bundle identifier: the log subsystem, thread names and
// secret-store service names derive from it.
inline QString bundleIdentifier() { return QStringLiteral("io.brevito.Brevito"); }

} // namespace brevito::AppIdentity
