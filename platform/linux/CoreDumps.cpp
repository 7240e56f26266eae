// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace brevito::CoreDumps {

bool forbid()
{
    const rlimit none{0, 0};
    const bool noCoreFile = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && noCoreFile;
}

} // namespace brevito::CoreDumps
