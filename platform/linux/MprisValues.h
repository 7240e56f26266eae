// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"

#include <QVariant>
#include <QVariantMap>

namespace brevito::MprisValues {

// Any program can take a player's bus name, so every value a player sends is
// checked against the type MPRIS gives it before it is read: a value of
// another shape fails with MalformedValue, never reaches the demarshaller.
class MalformedValue : public Error {
public:
    using Error::Error;
};

// The D-Bus signature of a value as Qt delivers it ("s", "a{sv}", "v", …).
QString signatureOf(const QVariant &value);

// A dictionary of variants (a{sv}), such as the properties or the metadata; absent is empty.
QVariantMap dictionary(const QVariant &value, const QString &what);
// A text: a string or an object path; a list of strings (as) joins with ", ".
// Absent is empty.
QString text(const QVariant &value, const QString &what);
// A whole number of any integer type, or a finite floating-point one; absent is 0.
qint64 integer(const QVariant &value, const QString &what);

} // namespace brevito::MprisValues
