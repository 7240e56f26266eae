// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/ActivationMethod.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::ActivationMethods {

// Converts activation methods to text and back, with one switch serving both directions. The way
// back compares exactly, so "axpress" gives absent. A new method needs an entry in the switch and
// in the loop of fromRawValue.
QString rawValue(ActivationMethod method)
{
    switch (method) {
    case ActivationMethod::axPress: return u"AXPress"_s;
    case ActivationMethod::returnKey: return u"focus+Return"_s;
    case ActivationMethod::spaceKey: return u"focus+Space"_s;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<ActivationMethod> fromRawValue(const QString &raw)
{
    for (const auto method : {ActivationMethod::axPress, ActivationMethod::returnKey, ActivationMethod::spaceKey}) {
        if (rawValue(method) == raw)
            return method;
    }
    return std::nullopt;
}

} // namespace brevito::ActivationMethods
