// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QString>

namespace brevito::XdgPaths {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. Not
// QStandardPaths: Qt 6.4 takes a relative one as it is, and a relative
// XDG_CONFIG_HOME is no base directory at all.
inline QString configHome()
{
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    return base.isEmpty() || QDir::isRelativePath(base) ? QDir::homePath() + QStringLiteral("/.config") : base;
}

} // namespace brevito::XdgPaths
