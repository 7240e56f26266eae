// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/oauth/HttpClient.h"
#include "core/spotify/SpotifyAuth.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/FakeSpotify.h"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <optional>

namespace brevito {

// Sign-in and the Web API against a fake Spotify on 127.0.0.1, with the
// simulated desktop's browser following the sign-in over real sockets.
struct SpotifyWebFixture {
    FakeSpotify spotify;
    FakeBrowser browser;
    HttpClient http;
    SpotifyAuth auth;

    explicit SpotifyWebFixture(SimPlatform &sim, const QString &clientID = QStringLiteral("test-client"))
        : browser(sim.desktop),
          auth(configuration(clientID), KeychainStore(sim.secureItems, SpotifyAuth::keychainService()), http, sim.clock,
               sim.workspace)
    { }

    SpotifyAuth::Configuration configuration(const QString &clientID) const
    {
        SpotifyAuth::Configuration configuration;
        configuration.clientID = clientID;
        configuration.redirectURI = QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(freePort()));
        configuration.accountsHost = spotify.url();
        return configuration;
    }

    // A port nobody listens on right now.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
};

namespace detail {

template <typename E, typename T>
QCoro::Task<> catchFailure(QCoro::Task<T> task, std::optional<E> &failure, std::exception_ptr &other)
{
    try {
        co_await task;
    } catch (const E &error) {
        failure = error;
    } catch (...) {
        other = std::current_exception();
    }
}

} // namespace detail

// Runs the task to its end; the error of the given type it failed with, if
// any. (QCoro::waitFor never returns from a task that throws.) Any other
// exception is thrown on.
template <typename E, typename T> std::optional<E> failureOf(QCoro::Task<T> &&task)
{
    std::optional<E> failure;
    std::exception_ptr other;
    QCoro::waitFor(detail::catchFailure(std::move(task), failure, other));
    if (other)
        std::rethrow_exception(other);
    return failure;
}

} // namespace brevito
