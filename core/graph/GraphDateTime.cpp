// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/graph/GraphDateTime.h"

#include "core/common/DecodingError.h"
#include "core/common/JsonFields.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace brevito::GraphDateTime {

namespace {

// Converts between Graph's JSON date-times and UTC QDateTime values. parse matches the text
// against a strict pattern, checks that the date and time exist, then settles the zone: a numeric
// offset in the text wins, otherwise the timeZone field goes through zoneNamed, which tries UTC,
// then IANA ids, then Windows names. format goes the other way and drops fractions of a second.
QTimeZone zoneNamed(const QString &name)
{
    if (name.compare(u"UTC"_s, Qt::CaseInsensitive) == 0 || name == u"Z")
        return QTimeZone::utc();
    const QByteArray id = name.toUtf8();
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    if (!iana.isEmpty() && QTimeZone::isTimeZoneIdAvailable(iana))
        return QTimeZone(iana);
    throw DecodingError(u"unknown time zone \"%1\""_s.arg(name));
}

} // namespace

std::optional<QDateTime> parse(const QJsonObject &value)
{
    static const QRegularExpression shape(
        uR"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-]\d{2}:\d{2})?$)"_s);
    const QString text = JsonFields::requiredString(value, u"dateTime"_s);
    const auto match = shape.match(text);
    if (!match.hasMatch())
        throw DecodingError(u"dateTime \"%1\" is not a date and time"_s.arg(text));
    const int year = match.captured(1).toInt();
    // Graph's "never" is the last instant of 9999; no zone would move it into reach.
    if (year >= 9999)
        return std::nullopt;
    const QDate date(year, match.captured(2).toInt(), match.captured(3).toInt());
    // Padded or cut to three digits: "5" gives 500, "1234567" gives 123 and no fraction gives 0,
    // so finer digits are dropped, not rounded. Seconds left out of the text also come out as 0.
    const int milliseconds = match.captured(7).leftJustified(3, u'0').left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    if (!date.isValid() || !time.isValid())
        throw DecodingError(u"dateTime \"%1\" is not a date and time"_s.arg(text));
    const QString offset = match.captured(8);
    QTimeZone zone;
    if (offset.isEmpty() || offset == u"Z") {
        zone = zoneNamed(JsonFields::optionalString(value, u"timeZone"_s).value_or(u"UTC"_s));
    } else {
        const int sign = offset.startsWith(u'-') ? -1 : 1;
        // The sign covers the whole sum, so the minutes count in the same direction as the hours:
        // "-03:30" gives -(10800 + 1800) = -12600 seconds.
        zone = QTimeZone(sign * (offset.mid(1, 2).toInt() * 3600 + offset.mid(4, 2).toInt() * 60));
    }
    return QDateTime(date, time, zone).toUTC();
}

QJsonObject format(const QDateTime &time)
{
    return QJsonObject{{u"dateTime"_s, time.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss"_s)}, {u"timeZone"_s, u"UTC"_s}};
}

} // namespace brevito::GraphDateTime
