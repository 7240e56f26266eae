// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brevito {

// The smallest value a secret store keeps as JSON: one text field.
struct JsonNote {
    QString text;

    QJsonObject toJson() const { return {{QStringLiteral("text"), text}}; }
    static std::optional<JsonNote> fromJson(const QJsonObject &object)
    {
        if (!object.value(QStringLiteral("text")).isString())
            return std::nullopt;
        return JsonNote{object.value(QStringLiteral("text")).toString()};
    }
    friend bool operator==(const JsonNote &, const JsonNote &) = default;
};

} // namespace brevito
