// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/FakeGraph.h"

#include <QtGlobal>

namespace brevito {

// A fake Microsoft 365 sign-in and Graph, configured through the environment
// for the environments made while this lives.
struct MicrosoftConfigured {
    FakeGraph graph;

    MicrosoftConfigured()
    {
        qputenv("BREVITO_MICROSOFT_CLIENT_ID", "ms-client");
        qputenv("BREVITO_MICROSOFT_LOGIN_URL", graph.url().toString().toUtf8());
        qputenv("BREVITO_GRAPH_URL", graph.url().toString().toUtf8());
    }
    ~MicrosoftConfigured()
    {
        for (const char *name : {"BREVITO_MICROSOFT_CLIENT_ID", "BREVITO_MICROSOFT_LOGIN_URL", "BREVITO_GRAPH_URL"})
            qunsetenv(name);
    }
};

} // namespace brevito
