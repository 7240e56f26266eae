// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/AccessibilityApi.h"

#include <QUrl>
#include <mutex>
#include <optional>

namespace brevito {

class AtspiAccessibility;

// Teams as a page in a Chromium-based browser (Chromium, Chrome, Edge…): the
// browser whose window shows it, found on the accessibility bus.
class BrowserTeams {
public:
    explicit BrowserTeams(AtspiAccessibility &accessibility) : m_accessibility(accessibility) { }

    // The browser process showing Teams in one of its windows' active tab.
    // The page found is remembered: while it still shows Teams, one call tells.
    std::optional<qint32> browserShowingTeams();

    // Whether a page is Teams: by its address, or by the title Teams gives its pages.
    static bool isTeamsPage(const QUrl &address, const QString &title);
    // Where Teams lives on the web, to open it in the user's browser.
    static QUrl webAddress();

private:
    struct Found {
        AXRef page;
        qint32 pid;
    };
    bool showsTeams(const AXRef &page);

    AtspiAccessibility &m_accessibility;
    std::mutex m_lock;
    std::optional<Found> m_found;
};

} // namespace brevito
