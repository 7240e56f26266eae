// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

// What running a script gave: a string value, an error (number and message
// as the error dictionary has them), or a value that is not a string.
struct ScriptResult {
    enum class Kind { value, error, noStringValue };

    Kind kind = Kind::value;
    QString stringValue;
    // Absent when the error dictionary holds no integer number.
    std::optional<int> errorNumber;
    // Null when the error dictionary holds no message.
    QString errorMessage;
    // The descriptor type of a value that is not a string.
    quint32 typeCode = 0;

    static ScriptResult error(std::optional<int> number, const QString &message)
    {
        return {Kind::error, {}, number, message, 0};
    }
    static ScriptResult noStringValue(quint32 typeCode)
    {
        return {Kind::noStringValue, {}, std::nullopt, {}, typeCode};
    }
};

// The platform's script runner (AppleScript on a Mac). Blocks until the script is done.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual ScriptResult run(const QString &script) = 0;
};

} // namespace brevito
