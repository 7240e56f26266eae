// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brevito {

enum class PresenceSourceKind { spotifyWebAPI, spotifyLocal };

namespace PresenceSourceKinds {

QList<PresenceSourceKind> allCases();
QString rawValue(PresenceSourceKind kind);
// Exact, case-sensitive; any other text yields nothing.
std::optional<PresenceSourceKind> fromRawValue(const QString &raw);
QString displayName(PresenceSourceKind kind);
QString summary(PresenceSourceKind kind);

} // namespace PresenceSourceKinds

} // namespace brevito
