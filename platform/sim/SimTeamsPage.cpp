// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTeams.h"

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPageContent.h"
#include "platform/sim/SimTeamsLook.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// The page as the accessibility tree shows it: building it, dressing each control, and what reads see.

void SimTeams::rerender()
{
    std::lock_guard guard(m_desktop.mutex());
    if (!m_pid)
        return;
    // Both are copied first: buildWindows() empties m_open, and the compose text is put back once
    // the surfaces are open again, whatever opening them did to it.
    const QSet<Surface> open = m_open;
    const QString compose = m_compose;
    buildWindows();
    // The surfaces reopen in this fixed order, whatever order they were first opened in. Those
    // still pending are not brought back, as buildWindows() drops them.
    for (const Surface surface : {Surface::profileMenu, Surface::editor, Surface::clearAfterMenu}) {
        if (open.contains(surface))
            SimTeams::open(surface);
    }
    m_compose = compose;
    refresh();
}

bool SimTeams::isWebTreeExposed() const
{
    std::lock_guard guard(m_desktop.mutex());
    // A hidden tree shows only when Teams runs, is observed and has manual accessibility on;
    // lacking one of these, its web nodes answer as stale.
    return !m_treeHidden || (m_pid && m_desktop.isObserved(*m_pid) && m_manualAccessibility);
}

std::shared_ptr<SimNode> SimTeams::node(const QString &role)
{
    auto created = chromeNode(role);
    // This mark is what makes reads, writes and actions fail while the web tree is withheld.
    // Chrome nodes lack it and keep answering.
    created->inWebContent = true;
    return created;
}

std::shared_ptr<SimNode> SimTeams::chromeNode(const QString &role)
{
    auto created = std::make_shared<SimNode>(*this);
    created->set(u"AXRole"_s, role);
    return created;
}

std::shared_ptr<SimNode> SimTeams::control(Control which)
{
    auto created = std::make_shared<SimNode>(*this);
    created->inWebContent = true;
    // The tag has to be set before dressing, because dress() skips nodes with a negative tag.
    created->tag = static_cast<int>(which);
    dress(*created);
    return created;
}

QString SimTeams::readoutText() const
{
    // Without a status the second line is not shown either. With "Busy" and "Back at 3" the result
    // is "Busy", a line break, then "Back at 3".
    if (!m_status)
        return {};
    return m_secondLine ? *m_status % u'\n' % *m_secondLine : *m_status;
}

QString SimTeams::readoutShown() const
{
    // As long as a ready time is set, the real text is held back and the readout shows its
    // placeholder or nothing.
    if (!m_readoutReadyAt)
        return readoutText();
    return m_readoutFillShowsPlaceholder ? SimTeamsLook::readoutPlaceholder() : QString();
}

void SimTeams::dress(SimNode &target) const
{
    if (target.tag < 0)
        return;
    const auto which = static_cast<Control>(target.tag);
    // A control listed as both missing and renamed is treated as missing.
    const auto variant = m_missing.contains(which) ? SimTeamsLook::Variant::missing
        : m_renamed.contains(which)                ? SimTeamsLook::Variant::renamed
                                                   : SimTeamsLook::Variant::normal;
    // A pending menu already counts as expanded, matching how activate() treats a press on the
    // button.
    const bool expanded = m_open.contains(Surface::profileMenu) || m_pending.contains(Surface::profileMenu);
    const auto menuExpanded = m_profileButtonReportsExpanded ? std::optional(expanded) : std::nullopt;
    SimTeamsLook::dress(
        target, which, variant,
        {readoutShown(), m_compose, m_showWhenMessaged, m_clearAfter, menuExpanded, m_composeShowsPlaceholder});
}

void SimTeams::dressAll(SimNode &root) const
{
    // A plain node is left as it is, but its children are still visited, since controls can sit
    // below plain groups.
    dress(root);
    for (const auto &child : root.children)
        dressAll(*child);
}

void SimTeams::refresh()
{
    for (int i = 0; i < m_windowNodes.size() && i < m_windows.size(); ++i) {
        m_windowNodes[i]->set(u"AXTitle"_s, m_windows[i].title);
        m_windowNodes[i]->set(u"AXMinimized"_s, m_windows[i].minimized);
    }
    if (m_profileButton)
        dress(*m_profileButton);
    // The walk starts at the layer itself, not at its host, since the wrappers between them are
    // plain groups with nothing to dress.
    if (m_popupLayer)
        dressAll(*m_popupLayer);
}

void SimTeams::forgetPage()
{
    m_windowNodes.clear();
    m_webArea.reset();
    m_profileButton.reset();
    m_popupLayer.reset();
    m_popupLayerHost.reset();
    m_dialog.reset();
    m_popupGroup.reset();
}

void SimTeams::buildWindows()
{
    // Surfaces belong to the page being thrown away, so their state goes with it. A caller that
    // wants them back must save m_open first, as rerender() does.
    m_open.clear();
    m_pending.clear();
    m_menuClosesAt.reset();
    m_editorLayer.reset();
    m_clearAfterMenu.reset();
    m_app->children.clear();
    forgetPage();
    for (int i = 0; i < m_windows.size(); ++i) {
        // Only the first window holds the page; the others are bare frames. Nodes are appended in
        // the order of m_windows, and refresh() and writeAttribute() rely on equal indexes.
        auto window = i == 0 ? buildMainWindow(m_windows[i]) : chromeNode(u"AXWindow"_s);
        window->actions = {u"AXRaise"_s};
        m_windowNodes.append(window);
        m_app->add(window);
    }
    refresh();
}

std::shared_ptr<SimNode> SimTeams::buildMainWindow(const Window &)
{
    auto window = chromeNode(u"AXWindow"_s);
    auto toolbar = window->add(chromeNode(u"AXToolbar"_s));
    for (const auto &label : {u"Back"_s, u"Forward"_s}) {
        toolbar->add(chromeNode(u"AXButton"_s))->set(u"AXDescription"_s, label);
    }
    m_webArea = window->add(chromeNode(u"AXWebArea"_s));
    m_webArea->set(u"AXDescription"_s, u"Microsoft Teams"_s);

    int serial = 0;
    // The division rounds down: 25 ordinary elements put 2 in the rail and 23 in the main content.
    const int railCount = m_options.ordinaryElements / 10;
    auto rail = node(u"AXGroup"_s);
    rail->set(u"AXDescription"_s, u"App bar"_s);
    SimPageContent::fill(*this, *rail, railCount, serial);

    auto header = node(u"AXGroup"_s);
    header->add(node(u"AXTextField"_s))->set(u"AXDescription"_s, u"Search"_s);
    m_profileButton = header->add(control(Control::profileButton));

    auto main = node(u"AXGroup"_s);
    main->set(u"AXDescription"_s, u"Main content"_s);
    SimPageContent::fill(*this, *main, std::max(0, m_options.ordinaryElements - railCount), serial);

    QList<std::shared_ptr<SimNode>> page{rail, main};
    // The index counts places around rail and main: 0 puts the header first, 1 between them, 2
    // last.
    page.insert(m_layout.headerIndex, header);

    m_popupLayer = node(u"AXGroup"_s);
    m_popupLayerHost = m_popupLayer;
    // Each pass wraps the layer once more from outside. With 2 wrappers the host is the outer one
    // and m_popupLayer sits two levels down; with 0 the host is the layer itself.
    for (int i = 0; i < m_layout.layerWrappers; ++i) {
        auto wrapper = node(u"AXGroup"_s);
        wrapper->add(m_popupLayerHost);
        m_popupLayerHost = wrapper;
    }
    using Place = Layout::LayerPlace;
    switch (m_layout.layerPlace) {
    case Place::endOfPage: page.append(m_popupLayerHost); break;
    case Place::startOfPage: page.prepend(m_popupLayerHost); break;
    case Place::besideWebArea:
        window->add(m_popupLayerHost);
        // The layer is no longer part of the web area, so answer() must not offer it as the area's
        // child: with no host, an open profile menu leaves the area's child list empty.
        m_popupLayerHost.reset();
        break;
    }
    for (const auto &part : page)
        m_webArea->add(part);
    return window;
}

bool SimTeams::controlIs(const SimNode &target, Control which) const
{
    // A missing control keeps its tag, so the tag alone would still match it.
    return target.tag == static_cast<int>(which) && !m_missing.contains(which);
}

int SimTeams::windowIndex(const SimNode &target) const
{
    for (int i = 0; i < m_windowNodes.size(); ++i) {
        // Nodes are compared by identity, so a window node left from before a rebuild gives -1.
        if (m_windowNodes[i].get() == &target)
            return i;
    }
    return -1;
}

AXAttributeResult SimTeams::answer(const SimNode &target, const QString &attribute)
{
    // A withheld web tree has no elements: references into it are stale.
    if (target.inWebContent && !isWebTreeExposed())
        return {AXErrorCode::invalidUIElement, {}};
    if (m_checkboxUnreadable && attribute == u"AXValue" && controlIs(target, Control::showWhenMessagedCheckbox))
        return {AXErrorCode::success, u"mixed"_s};
    if (&target == m_app.get() && attribute == u"AXWindows") {
        QList<AXRef> windows;
        for (const auto &window : m_windowNodes)
            windows.append(referenceTo(window));
        return {AXErrorCode::success, windows};
    }
    if (&target == m_webArea.get() && attribute == u"AXChildren") {
        // The web area is a chrome node and passes the stale check above, so a withheld tree
        // appears here as an area without children.
        if (!isWebTreeExposed())
            return {AXErrorCode::success, QList<AXRef>()};
        // The app's profile menu is modal: while it is open, it is all the page exposes. A
        // browser shows the page beside it, the profile button included.
        if (m_open.contains(Surface::profileMenu) && !m_inBrowser)
            return {AXErrorCode::success,
                    m_popupLayerHost ? QList<AXRef>{referenceTo(m_popupLayerHost)} : QList<AXRef>()};
    }
    return SimAccessibleApp::answer(target, attribute);
}

} // namespace brevito
