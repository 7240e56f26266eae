// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"

namespace brevito {

// Data that does not have the shape a reader expects.
class DecodingError : public Error {
public:
    explicit DecodingError(const QString &what)
        : Error(QStringLiteral("The data couldn\u2019t be read because it isn\u2019t in the correct format (%1).")
                    .arg(what))
    { }
};

} // namespace brevito
