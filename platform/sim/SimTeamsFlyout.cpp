// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTeams.h"

#include "core/teams/TeamsSelectors.h"
#include "platform/sim/SimDesktop.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// The profile menu and the surfaces stacked on it: opening late, closing, closing by themselves.

namespace {

// Keeps the stack of profile menu, editor and clear-after menu. request() opens a surface at once
// or notes its time in m_pending, and catchUp() opens it when the clock gets there. open() refuses
// a surface whose base is absent, and close() first takes down whatever lies above. m_open records
// what is showing, while the node pointers let close() find what to remove from the tree.
void removeChild(SimNode &parent, const std::shared_ptr<SimNode> &child) { parent.children.removeAll(child); }

} // namespace

void SimTeams::clickElsewhere()
{
    std::lock_guard guard(m_desktop.mutex());
    // Closing the lowest surface also closes the editor and the clear-after menu, and an unsaved
    // draft is lost.
    close(Surface::profileMenu);
    m_pending.clear();
    refresh();
}

void SimTeams::startReadoutFill()
{
    // Without a delay no deadline is set. Starting again while one is running replaces it, so the
    // wait begins anew.
    if (m_readoutFillDelay > 0)
        m_readoutReadyAt = addSeconds(m_desktop.clock().now(), m_readoutFillDelay);
}

bool SimTeams::isOpen(Surface surface) const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_open.contains(surface);
}

bool SimTeams::anySurfaceOpen() const
{
    std::lock_guard guard(m_desktop.mutex());
    return !m_open.isEmpty();
}

QStringList SimTeams::openSurfaces() const
{
    std::lock_guard guard(m_desktop.mutex());
    QStringList names;
    // QSet has no fixed order, so the names need not follow the order of the stack.
    for (const Surface surface : m_open)
        names.append(surface == Surface::profileMenu  ? u"profile menu"_s
                         : surface == Surface::editor ? u"editor"_s
                                                      : u"clear-after menu"_s);
    return names;
}

void SimTeams::showMenuContent()
{
    if (!m_dialog)
        return;
    // The group belonged to the editor. Keeping it would let open() hang a clear-after menu on a
    // node that is no longer in the tree.
    m_popupGroup.reset();
    m_dialog->children.clear();
    m_dialog->add(node(u"AXStaticText"_s))->set(u"AXValue"_s, u"Alex Example"_s);
    m_dialog->add(control(Control::statusReadout));
    if (m_status) {
        m_dialog->add(control(Control::editStatusButton));
        m_dialog->add(control(Control::deleteStatusButton));
    } else {
        m_dialog->add(control(Control::setStatusItem));
    }
    for (const auto &label : {u"Settings"_s, u"Sign out"_s})
        m_dialog->add(node(u"AXMenuItem"_s))->set(u"AXTitle"_s, label);
}

void SimTeams::request(Surface surface)
{
    const double delay = m_delays.value(surface, 0);
    // With a delay of 2 seconds asked for at time 10, the surface opens at the first catchUp()
    // whose time is 12 or later. Asking again before then moves the deadline.
    if (delay > 0)
        m_pending.insert(surface, addSeconds(m_desktop.clock().now(), delay));
    else
        open(surface);
}

void SimTeams::catchUp(TimePoint now)
{
    bool changed = false;
    if (m_readoutReadyAt && *m_readoutReadyAt <= now) {
        m_readoutReadyAt.reset();
        changed = true;
    }
    // Handled before the pending surfaces: closing the menu also cancels their requests, so an
    // editor due in the same call does not open.
    if (m_menuClosesAt && *m_menuClosesAt <= now) {
        m_menuClosesAt.reset();
        close(Surface::profileMenu);
        changed = true;
    }
    // Goes from the bottom of the stack up. If menu and editor are both due, the menu has to open
    // first or open() would refuse the editor and its request would be gone.
    for (const Surface surface : {Surface::profileMenu, Surface::editor, Surface::clearAfterMenu}) {
        const auto it = m_pending.constFind(surface);
        if (it != m_pending.cend() && *it <= now) {
            m_pending.remove(surface);
            open(surface);
            changed = true;
        }
    }
    if (changed)
        refresh();
}

void SimTeams::open(Surface surface)
{
    switch (surface) {
    case Surface::profileMenu:
        if (!m_popupLayer || m_open.contains(surface))
            return;
        m_dialog = m_popupLayer->add(control(Control::profileDialog));
        m_open.insert(surface);
        startReadoutFill();
        if (m_menuLifetime)
            m_menuClosesAt = addSeconds(m_desktop.clock().now(), *m_menuLifetime);
        showMenuContent();
        return;
    case Surface::editor:
        if (!m_open.contains(Surface::profileMenu))
            return;
        m_open.insert(surface);
        showEditorContent();
        return;
    case Surface::clearAfterMenu: {
        // m_popupGroup exists only while the editor's content is shown, so this also requires an
        // open editor.
        if (!m_popupGroup || m_open.contains(surface))
            return;
        auto menu = (m_detachedEditor && m_popupLayer ? m_popupLayer : m_popupGroup)->add(node(u"AXMenu"_s));
        m_clearAfterMenu = menu;
        for (const QString &label : TeamsSelectors::clearAfterOptions()) {
            // Built by hand because each option carries its own label, which must be in data
            // before dress() is given the node.
            auto item = std::make_shared<SimNode>(*this);
            item->tag = static_cast<int>(Control::clearAfterOption);
            item->data = label;
            dress(*item);
            menu->add(item);
        }
        m_open.insert(surface);
        return;
    }
    }
}

void SimTeams::close(Surface surface)
{
    // Also cancels a surface that was asked for but has not appeared yet.
    m_pending.remove(surface);
    switch (surface) {
    case Surface::clearAfterMenu:
        // The menu's parent depends on the layout in force when it opened, which may have changed
        // since, so both places are tried. Removing it where it is not a child does nothing.
        for (const auto &layer : {m_popupGroup, m_popupLayer}) {
            if (layer && m_clearAfterMenu)
                removeChild(*layer, m_clearAfterMenu);
        }
        m_clearAfterMenu.reset();
        break;
    case Surface::editor:
        close(Surface::clearAfterMenu);
        if (m_popupLayer && m_editorLayer)
            removeChild(*m_popupLayer, m_editorLayer);
        m_editorLayer.reset();
        m_compose.clear();
        m_allSelected = false;
        // remove() tells whether the editor was really open. Closing the profile menu comes
        // through here every time, and only an open editor has menu content to give back.
        if (m_open.remove(surface))
            showMenuContent();
        break;
    case Surface::profileMenu:
        // Goes first, while m_dialog still exists, because closing the editor refills that dialog.
        close(Surface::editor);
        if (m_popupLayer && m_dialog)
            removeChild(*m_popupLayer, m_dialog);
        m_dialog.reset();
        m_popupGroup.reset();
        m_menuClosesAt.reset();
        break;
    }
    m_open.remove(surface);
}

void SimTeams::closeTopmostSurface()
{
    m_pending.clear();
    // From the top down, one surface per call: with all three open, it takes three calls to close
    // the profile menu.
    for (const Surface surface : {Surface::clearAfterMenu, Surface::editor, Surface::profileMenu}) {
        if (m_open.contains(surface)) {
            close(surface);
            return;
        }
    }
}

} // namespace brevito
