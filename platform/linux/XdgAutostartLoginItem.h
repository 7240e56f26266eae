// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/LoginItemRegistry.h"

namespace brevito {

class Workspace;

// Launch at login through the XDG autostart folder: the entry
// io.brevito.Brevito.desktop in $XDG_CONFIG_HOME/autostart (else
// ~/.config/autostart), enabled when it exists, is not hidden and starts this
// program. Only an installed program (one with its desktop entry beside it,
// as `cmake --install` puts it) may register itself.
class XdgAutostartLoginItem : public LoginItemRegistry {
public:
    // `program` is the executable the entry must start.
    XdgAutostartLoginItem(Workspace &workspace, QString program);

    static QString entryPath();

    bool isSupported() const override;
    Status status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;
    void openSettings() override;

private:
    Workspace &m_workspace;
    QString m_program;
};

} // namespace brevito
