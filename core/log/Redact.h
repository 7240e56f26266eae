// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace brevito::Redact {

// A status text shortened to its first 12 characters plus its length, safe to log.
QString status(const std::optional<QString> &text);
// Only the length of a secret, never its content.
QString secret(const std::optional<QString> &text);
// An error's description for the log, with any status text in it redacted.
QString error(const std::exception &error);

} // namespace brevito::Redact
