// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The first chunk any local program sends to the sign-in's loopback port.
#include "core/oauth/LoopbackCallbackServer.h"
#include "fuzz/FuzzSupport.h"

using namespace brevito;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray chunk = fuzz::bytes(data, std::min<size_t>(size, LoopbackCallbackServer::maximumRequestBytes));
    const auto reply = LoopbackCallbackServer::judge(chunk, QStringLiteral("/callback"));
    if (reply) {
        fuzz::require(!reply->statusLine.isEmpty() && (!reply->body.isEmpty() || reply->awaitsSignIn));
        fuzz::require(!reply->awaitsSignIn || (reply->callback && reply->callback->contains(QStringLiteral("code"))));
        fuzz::require(!reply->callback || reply->statusLine == "200 OK");
    }
    return 0;
}
