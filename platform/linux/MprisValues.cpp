// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/MprisValues.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brevito::MprisValues {

namespace {

// The value inside one variant; a variant inside that stays a variant.
QVariant unwrapped(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

[[noreturn]] void reject(const QString &what, const QVariant &value, const QString &expected)
{
    throw MalformedValue(u"%1 is of type \"%2\", not %3"_s.arg(what, signatureOf(value), expected));
}

} // namespace

QString signatureOf(const QVariant &value)
{
    if (!value.isValid())
        return {};
    const int type = value.userType();
    // A container Qt has not unpacked yet knows its own signature; the values it has unpacked are
    // looked up by their type below.
    if (type == qMetaTypeId<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    if (type == qMetaTypeId<QDBusVariant>())
        return u"v"_s;
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

QVariantMap dictionary(const QVariant &value, const QString &what)
{
    const QVariant plain = unwrapped(value);
    if (!plain.isValid())
        return {};
    // The signature must match exactly: a dictionary of plain strings, a{ss}, is rejected although
    // it looks alike, because reading it as a{sv} would misread its contents.
    if (plain.userType() != qMetaTypeId<QDBusArgument>() || signatureOf(plain) != u"a{sv}")
        reject(what, plain, u"a{sv}"_s);
    QVariantMap map;
    plain.value<QDBusArgument>() >> map;
    return map;
}

QString text(const QVariant &value, const QString &what)
{
    const QVariant plain = unwrapped(value);
    if (!plain.isValid())
        return {};
    switch (plain.userType()) {
    case QMetaType::QString: return plain.toString();
    // A list may arrive unpacked, as here, or still as a D-Bus argument, as further down. Both
    // give the same text: "A" and "B" become "A, B".
    case QMetaType::QStringList: return plain.toStringList().join(u", ");
    default: break;
    }
    if (plain.userType() == qMetaTypeId<QDBusObjectPath>())
        return plain.value<QDBusObjectPath>().path();
    if (plain.userType() == qMetaTypeId<QDBusArgument>() && signatureOf(plain) == u"as") {
        QStringList list;
        plain.value<QDBusArgument>() >> list;
        return list.join(u", ");
    }
    // Throws, so no path leaves this function without a text. A number lands here too; it is not
    // turned into text.
    reject(what, plain, u"a text"_s);
}

qint64 integer(const QVariant &value, const QString &what)
{
    const QVariant plain = unwrapped(value);
    if (!plain.isValid())
        return 0;
    switch (plain.userType()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return plain.toLongLong();
    case QMetaType::ULongLong:
        // A value above the largest qint64 is held at 9223372036854775807; a plain conversion
        // would make it negative.
        return qint64(std::min<qulonglong>(plain.toULongLong(), std::numeric_limits<qint64>::max()));
    case QMetaType::Double: {
        const double number = plain.toDouble();
        // NaN and the infinities are rejected, as std::clamp lets NaN through and converting it to
        // an integer is undefined. Finite numbers lose their fraction: 1234.9 gives 1234. The
        // limit stays below the largest qint64 because that value rounds up, out of range, as a
        // double.
        if (!std::isfinite(number))
            break;
        // Inside the range of qint64 whatever the rounding.
        return qint64(std::clamp(number, -9.2e18, 9.2e18));
    }
    default: break;
    }
    reject(what, plain, u"a number"_s);
}

} // namespace brevito::MprisValues
