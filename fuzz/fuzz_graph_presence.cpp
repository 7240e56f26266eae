// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// A presence answer of Microsoft Graph.
#include "core/common/Error.h"
#include "core/graph/GraphPresenceTarget.h"
#include "fuzz/FuzzSupport.h"

using namespace brevito;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::SilentLog log;
    try {
        const auto message = GraphPresenceTarget::messageOf(fuzz::bytes(data, size));
        fuzz::require(!message || (!message->content.isEmpty() && (!message->expiry || message->expiry->isValid())));
    } catch (const Error &) { }
    return 0;
}
