// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/StatusTargetKind.h"

#include "core/common/DesktopTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::StatusTargetKinds {

// Lists the ways of setting a status and translates each to and from its raw text and its wording
// for the user. The full list is the base for the others: the offered choices are that list minus
// what the desktop cannot drive, and parsing searches it. A kind missing from it could therefore
// be neither offered nor parsed.
QList<StatusTargetKind> allCases()
{
    return {StatusTargetKind::teamsApp, StatusTargetKind::microsoft365, StatusTargetKind::teamsBrowser};
}

QList<StatusTargetKind> offeredCases()
{
    QList<StatusTargetKind> offered = allCases();
    if (!DesktopTexts::current().drivesTeamsInBrowser)
        offered.removeAll(StatusTargetKind::teamsBrowser);
    return offered;
}

QString rawValue(StatusTargetKind kind)
{
    // These strings are what fromRawValue compares against, so changing one makes text written
    // with the old spelling unrecognised.
    switch (kind) {
    case StatusTargetKind::teamsApp: return u"teamsApp"_s;
    case StatusTargetKind::microsoft365: return u"microsoft365"_s;
    case StatusTargetKind::teamsBrowser: return u"teamsBrowser"_s;
    }
    return {};
}

std::optional<StatusTargetKind> fromRawValue(const QString &raw)
{
    // The search covers all kinds, not just the offered ones, so "teamsBrowser" parses even on a
    // desktop that does not offer it.
    for (const StatusTargetKind kind : allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString displayName(StatusTargetKind kind)
{
    switch (kind) {
    case StatusTargetKind::teamsApp: return u"Teams app"_s;
    case StatusTargetKind::microsoft365: return u"Microsoft 365 account"_s;
    case StatusTargetKind::teamsBrowser: return u"Teams in the browser"_s;
    }
    return {};
}

QString summary(StatusTargetKind kind)
{
    if (kind == StatusTargetKind::teamsApp)
        return u"Types your status into the Teams app on this computer, the way you would."_s;
    if (kind == StatusTargetKind::teamsBrowser)
        return u"Pastes your status into Teams open in Chromium, Chrome or Edge on this computer, without bringing "
               u"the browser forward. The browser's menu flashes for a moment at each change, and your clipboard is "
               u"borrowed for it and given back. Accessibility must be on before the browser starts."_s;
    // Reached by elimination: any kind not tested above gets this text, so a new kind needs its
    // own branch.
    return u"Sets your status through Microsoft Graph with your work or school account; the Teams app need not "
           u"run here. Personal Microsoft accounts have no Teams status to set."_s;
}

} // namespace brevito::StatusTargetKinds
