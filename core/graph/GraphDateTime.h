// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <optional>

namespace brevito::GraphDateTime {

// A Graph dateTimeTimeZone ({"dateTime": "2026-12-18T15:00:00.0000000",
// "timeZone": "Pacific Standard Time"}) as a UTC time. The zone is an IANA or a
// Windows name; the dateTime has no offset and up to seven fractional digits.
// Nothing for the far-future form Graph uses for "never"; DecodingError for a
// time or zone it cannot read.
std::optional<QDateTime> parse(const QJsonObject &value);

// The form Graph is sent: UTC, to the second.
QJsonObject format(const QDateTime &time);

} // namespace brevito::GraphDateTime
