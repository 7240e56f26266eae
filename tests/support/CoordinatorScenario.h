// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/CoordinatorFixture.h"

#include <QStringList>
#include <functional>
#include <mutex>

// Helpers for coordinator scenarios on the simulated Teams.
namespace brevito {

inline bool hasLine(const LogCapture &log, const QString &category, const QString &line)
{
    return log.texts(category).contains(line);
}

// What Teams was asked to do, recorded from the thread that drives it.
class TeamsActivity {
public:
    explicit TeamsActivity(SimTeams &teams) : m_teams(teams)
    {
        teams.setActivationHook([this](SimTeams::Control control) {
            std::lock_guard guard(m_lock);
            if (control == SimTeams::Control::profileButton)
                ++m_menuPresses;
            if (control == SimTeams::Control::doneButton)
                m_committed.append(m_teams.composeText());
            if (m_onDone && control == SimTeams::Control::doneButton)
                m_onDone();
        });
    }
    ~TeamsActivity() { m_teams.setActivationHook({}); }

    // Runs as Done is pressed, before Teams saves.
    void onDone(std::function<void()> action)
    {
        std::lock_guard guard(m_lock);
        m_onDone = std::move(action);
    }
    int menuPresses() const
    {
        std::lock_guard guard(m_lock);
        return m_menuPresses;
    }
    QStringList committed() const
    {
        std::lock_guard guard(m_lock);
        return m_committed;
    }

private:
    SimTeams &m_teams;
    mutable std::mutex m_lock;
    int m_menuPresses = 0;
    QStringList m_committed;
    std::function<void()> m_onDone;
};

// Teams saves the next text, but the readout is gone when the write reads it back:
// a write whose effect the app cannot know.
inline void loseTheNextReadBack(SimTeams &teams, TeamsActivity &activity)
{
    activity.onDone([&teams] { teams.setControlRenamed(SimTeams::Control::statusReadout, true); });
}

inline void restoreTheReadout(SimTeams &teams, TeamsActivity &activity)
{
    activity.onDone({});
    teams.setControlRenamed(SimTeams::Control::statusReadout, false);
}

// Whether the user's status was given back, by setting or by clearing it.
inline bool gaveBack(const CoordinatorFixture &f)
{
    return hasLine(f.log, QStringLiteral("coordinator"), QStringLiteral("restored the previous Teams status"))
        || hasLine(f.log, QStringLiteral("coordinator"), QStringLiteral("cleared the Teams status"));
}

} // namespace brevito
