// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/FakeOAuthProvider.h"

namespace brevito {

// A small Spotify on 127.0.0.1: the accounts service's /authorize and
// /api/token, and the Web API's currently-playing endpoint.
class FakeSpotify : public FakeOAuthProvider {
public:
    explicit FakeSpotify(QObject *parent = nullptr);

    // The currently-playing answer for a live token (204 until set).
    void setPlaying(const Answer &answer) { m_playing = answer; }

protected:
    Answer serveAPI(const Request &request) override;

private:
    Answer m_playing{204, {}, {}};
};

} // namespace brevito
