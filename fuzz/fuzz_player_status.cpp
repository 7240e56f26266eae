// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// The player status script's answer, as any player or script host may give
// it, through to the status text that would be typed into Teams.
#include "core/common/Error.h"
#include "core/common/UnicodeText.h"
#include "core/presence/StatusMessage.h"
#include "core/presence/StatusTemplate.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "fuzz/FuzzSupport.h"

using namespace brevito;

namespace {

bool isSteering(char32_t c)
{
    return (c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || c == 0x200B || c == 0x200E || c == 0x200F;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::SilentLog log;
    try {
        const LocalPlaybackReading reading = SpotifyLocalSource::parse(QString::fromUtf8(fuzz::bytes(data, size)));
        if (!reading.presence())
            return 0;
        for (const bool masked : {false, true}) {
            const QString text = StatusTemplate().render(*reading.presence(), StatusMessage::characterLimit, masked);
            fuzz::require(UnicodeText::characterCount(text) <= StatusMessage::characterLimit);
            for (const char32_t c : text.toUcs4())
                fuzz::require(c <= 0xFFFF && !isSteering(c));
        }
    } catch (const Error &) { }
    return 0;
}
