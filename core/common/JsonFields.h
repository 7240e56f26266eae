// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/DecodingError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace brevito::JsonFields {

// Reading a decoded object field by field: an absent or null field is
// nothing, a field of another type fails with DecodingError.
inline std::optional<QJsonValue> optionalValue(const QJsonObject &object, const QString &key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.type() != type)
        throw DecodingError(key + QStringLiteral(" has the wrong type"));
    return value;
}

inline QJsonValue requiredValue(const QJsonObject &object, const QString &key, QJsonValue::Type type)
{
    auto value = optionalValue(object, key, type);
    if (!value)
        throw DecodingError(key + QStringLiteral(" is missing"));
    return *value;
}

inline std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const auto value = optionalValue(object, key, QJsonValue::String);
    return value ? std::optional(value->toString()) : std::nullopt;
}

inline QString requiredString(const QJsonObject &object, const QString &key)
{
    return requiredValue(object, key, QJsonValue::String).toString();
}

inline std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key)
{
    const auto value = optionalValue(object, key, QJsonValue::Object);
    return value ? std::optional(value->toObject()) : std::nullopt;
}

} // namespace brevito::JsonFields
