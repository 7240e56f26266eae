// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/common/Error.h"

namespace brevito {

// A request that got no usable HTTP answer: the transport failed, or the
// exchange ran past its time limit. The caller says what it was for.
class NetworkError : public Error {
public:
    using Error::Error;
};

} // namespace brevito
