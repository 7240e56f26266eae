// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/StateShown.h"

#include "core/common/DesktopTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Chooses what is shown of a state: its own severity, title and detail, or a fixed idle message
// when the Teams app is the target and this desktop cannot drive it. The desktop's abilities are
// asked for on every call, and nothing is stored.
bool teamsAppOutOfReach(StatusTargetKind target)
{
    return target == StatusTargetKind::teamsApp && !DesktopTexts::current().drivesTeamsApp;
}

StateShown StateShown::of(const AppState &state, const std::optional<QString> &detail, StatusTargetKind target)
{
    // Both conditions count: a state that does not concern the Teams app keeps its own text even
    // then.
    if (teamsAppOutOfReach(target) && state.concernsTeamsApp())
        return {AppState::Severity::idle, u"Teams app out of reach"_s,
                DesktopTexts::current().drivesTeamsInBrowser
                    ? u"Brevito cannot drive the Teams app on this desktop. Choose your Microsoft 365 account or Teams "
                      u"in the browser under \u201CStatus in\u201D to set your Teams status."_s
                    : u"Brevito cannot drive the Teams app on this desktop. Choose your Microsoft 365 account under "
                      u"\u201CStatus in\u201D to set your Teams status."_s};
    return {state.severity(), state.title(), detail};
}

} // namespace brevito
