// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

// How a control was finally activated.
enum class ActivationMethod { axPress, returnKey, spaceKey };

namespace ActivationMethods {
QString rawValue(ActivationMethod method);
std::optional<ActivationMethod> fromRawValue(const QString &raw);
} // namespace ActivationMethods

class ActivationOutcome {
public:
    static ActivationOutcome succeeded(ActivationMethod method) { return ActivationOutcome(method); }
    static ActivationOutcome failed() { return ActivationOutcome(std::nullopt); }

    bool didSucceed() const { return m_method.has_value(); }
    // The method that worked; absent when the activation failed.
    std::optional<ActivationMethod> method() const { return m_method; }

    friend bool operator==(const ActivationOutcome &, const ActivationOutcome &) = default;

private:
    explicit ActivationOutcome(std::optional<ActivationMethod> method) : m_method(method) { }

    std::optional<ActivationMethod> m_method;
};

} // namespace brevito
