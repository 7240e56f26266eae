// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/TeamsInBrowserWorkspace.h"

#include "core/teams/TeamsProcesses.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

TeamsInBrowserWorkspace::TeamsInBrowserWorkspace(Workspace &inner, BrowserTeams &teams, std::function<bool()> inUse,
                                                 QObject *parent)
    : Workspace(parent), m_inner(inner), m_teams(teams), m_inUse(std::move(inUse))
{
    // Passed on unchanged from the inner workspace, so listeners need to connect to this object
    // alone.
    connect(&inner, &Workspace::applicationLaunched, this, &Workspace::applicationLaunched);
    connect(&inner, &Workspace::applicationTerminated, this, &Workspace::applicationTerminated);
}

bool TeamsInBrowserWorkspace::concernsTeams(const QString &bundleIdentifier) const
{
    // `inUse` is asked anew on each call about Teams, so a change of its answer takes effect at
    // once; for other applications it is not asked.
    return bundleIdentifier == TeamsProcesses::bundleIdentifier() && m_inUse();
}

QList<RunningApplication> TeamsInBrowserWorkspace::runningApplications(const QString &bundleIdentifier)
{
    if (!concernsTeams(bundleIdentifier))
        return m_inner.runningApplications(bundleIdentifier);
    // No browser showing Teams means that Teams is not running: the answer is an empty list,
    // without a look at the inner workspace.
    const auto browser = m_teams.browserShowingTeams();
    if (!browser)
        return {};
    return {RunningApplication{*browser, bundleIdentifier, BrowserTeams::webAddress()}};
}

// The web address stands where an application's bundle URL would. bundleShortVersionString and
// openApplication recognise Teams by comparing with this same address, so the three must agree on
// it.
std::optional<QUrl> TeamsInBrowserWorkspace::urlForApplication(const QString &bundleIdentifier)
{
    return concernsTeams(bundleIdentifier) ? std::optional(BrowserTeams::webAddress())
                                           : m_inner.urlForApplication(bundleIdentifier);
}

std::optional<QString> TeamsInBrowserWorkspace::bundleShortVersionString(const QUrl &bundleURL)
{
    // The web app has no version a user installs.
    return bundleURL == BrowserTeams::webAddress() ? std::nullopt : m_inner.bundleShortVersionString(bundleURL);
}

void TeamsInBrowserWorkspace::openApplication(const QUrl &url, const OpenConfiguration &configuration,
                                              std::function<void(std::optional<QString>)> completion)
{
    // Decided by the address and not by `inUse`, so an address handed out earlier still opens in
    // the browser after `inUse` has changed its answer.
    if (url != BrowserTeams::webAddress()) {
        m_inner.openApplication(url, configuration, std::move(completion));
        return;
    }
    // Here the completion runs before this method returns, and nullopt reports success. The
    // configuration plays no part in opening the address.
    completion(m_inner.openURL(url) ? std::nullopt : std::optional(u"no browser took %1"_s.arg(url.toString())));
}

} // namespace brevito
