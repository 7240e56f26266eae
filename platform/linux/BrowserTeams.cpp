// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/BrowserTeams.h"

#include "core/teams/AXElement.h"
#include "platform/linux/AtspiAccessibility.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// The page sits some levels under the browser's window, past its toolbars.
constexpr int pageDepth = 12;

} // namespace

bool BrowserTeams::isTeamsPage(const QUrl &address, const QString &title)
{
    static const QStringList hosts{u"teams.microsoft.com"_s, u"teams.live.com"_s, u"teams.cloud.microsoft"_s};
    const QString host = address.host().toLower();
    if ((address.scheme() == u"https") && hosts.contains(host))
        return true;
    return title == u"Microsoft Teams" || title.endsWith(u"| Microsoft Teams");
}

QUrl BrowserTeams::webAddress() { return QUrl(u"https://teams.microsoft.com/v2/"_s); }

bool BrowserTeams::showsTeams(const AXRef &page)
{
    const auto document = m_accessibility.documentAttributes(page);
    return isTeamsPage(QUrl(document.value(u"URI"_s)), document.value(u"Title"_s));
}

std::optional<qint32> BrowserTeams::browserShowingTeams()
{
    std::lock_guard guard(m_lock);
    if (m_found && showsTeams(m_found->page))
        return m_found->pid;
    m_found.reset();
    for (const auto &[application, pid] : m_accessibility.bus().applications()) {
        const AXRef applicationRef = AtspiAccessibility::element(application);
        if (m_accessibility.toolkitName(applicationRef) != u"Chromium")
            continue;
        for (const AXElement &window : AXElement(m_accessibility, applicationRef).elements(u"AXWindows"_s)) {
            if (window.title().value_or(QString()).isEmpty())
                continue;
            const auto page = window.nearestDescendant(
                pageDepth, {u"AXRole"_s}, [](const AXElement &e) { return e.role() == u"AXWebArea"; });
            if (!page)
                continue;
            if (showsTeams(page->element.raw())) {
                m_found = Found{page->element.raw(), pid};
                return pid;
            }
        }
    }
    return std::nullopt;
}

} // namespace brevito
