// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/graph/GraphPresenceTarget.h"
#include "core/graph/MicrosoftAuth.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/FakeGraph.h"

#include <QCoro/QCoroTask>

namespace brevito {

// The Graph target signed in to a fake Microsoft on 127.0.0.1, with the
// simulated desktop's browser following the sign-in over real sockets.
struct GraphFixture {
    FakeGraph graph;
    FakeBrowser browser;
    HttpClient http;
    MicrosoftAuth auth;
    GraphPresenceTarget target;

    explicit GraphFixture(SimPlatform &sim)
        : browser(sim.desktop), auth(configuration(), KeychainStore(sim.secureItems, MicrosoftAuth::keychainService()),
                                     http, sim.clock, sim.workspace),
          target(auth, sim.clock, graph.url())
    { }

    MicrosoftAuth::Configuration configuration() const
    {
        MicrosoftAuth::Configuration configuration;
        configuration.clientID = QStringLiteral("test-client");
        configuration.loginHost = graph.url();
        return configuration;
    }

    void signIn() { QCoro::waitFor(auth.authorize(OAuthSession::signInTimeout)); }
    int requestsTo(const QString &path) const { return int(graph.requests(path).size()); }
};

} // namespace brevito
