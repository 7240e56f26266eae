// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace brevito {

// Where the status is set: in the Teams app, through the user's Microsoft 365
// account, or in Teams open in a browser.
enum class StatusTargetKind { teamsApp, microsoft365, teamsBrowser };

namespace StatusTargetKinds {

QList<StatusTargetKind> allCases();
// The choices this desktop offers.
QList<StatusTargetKind> offeredCases();
QString rawValue(StatusTargetKind kind);
// Exact, case-sensitive; any other text yields nothing.
std::optional<StatusTargetKind> fromRawValue(const QString &raw);
QString displayName(StatusTargetKind kind);
QString summary(StatusTargetKind kind);

} // namespace StatusTargetKinds

} // namespace brevito
