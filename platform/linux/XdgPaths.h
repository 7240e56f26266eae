// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QString>

namespace brevito::XdgPaths {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
inline QString configHome()
{
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    return base.isEmpty() || QDir::isRelativePath(base) ? QDir::homePath() + QStringLiteral("/.config") : base;
}

} // namespace brevito::XdgPaths
