// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/StatusTargetKind.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::StatusTargetKinds {

QList<StatusTargetKind> allCases() { return {StatusTargetKind::teamsApp, StatusTargetKind::microsoft365}; }

QString rawValue(StatusTargetKind kind)
{
    return kind == StatusTargetKind::teamsApp ? u"teamsApp"_s : u"microsoft365"_s;
}

std::optional<StatusTargetKind> fromRawValue(const QString &raw)
{
    for (const StatusTargetKind kind : allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString displayName(StatusTargetKind kind)
{
    return kind == StatusTargetKind::teamsApp ? u"Teams app"_s : u"Microsoft 365 account"_s;
}

QString summary(StatusTargetKind kind)
{
    if (kind == StatusTargetKind::teamsApp)
        return u"Types your status into the Teams app on this computer, the way you would."_s;
    return u"Sets your status through Microsoft Graph with your work or school account; the Teams app need not "
           u"run here. Personal Microsoft accounts have no Teams status to set."_s;
}

} // namespace brevito::StatusTargetKinds
