// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTeams.h"

#include "platform/sim/SimDesktop.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// The switches that make the simulated Teams misbehave, each on its own.

void SimTeams::setWorkspaceReopenIgnored(bool ignored)
{
    // The open callback reads this flag under the same mutex, so a change counts from the next
    // open request.
    std::lock_guard guard(m_desktop.mutex());
    m_workspaceReopenIgnored = ignored;
}

void SimTeams::setReopenScriptError(std::optional<int> errorNumber)
{
    std::lock_guard guard(m_desktop.mutex());
    // Stays in force for every later reopen script until it is set to nullopt.
    m_reopenScriptError = errorNumber;
}

void SimTeams::setActivationHook(std::function<void(Control)> hook)
{
    std::lock_guard guard(m_desktop.mutex());
    m_activationHook = std::move(hook);
}

void SimTeams::setBusyReadRate(double rate, quint32 seed)
{
    std::lock_guard guard(m_desktop.mutex());
    m_busyReadRate = rate;
    // Seeding on every call restarts the sequence, so the same rate and seed refuse the same reads
    // again, provided the reads come in the same order.
    m_busyReads.seed(seed);
}

void SimTeams::setReadoutFillDelay(double seconds, bool showsPlaceholder)
{
    std::lock_guard guard(m_desktop.mutex());
    // Read when a fill starts, so a readout that is already waiting keeps its old deadline.
    m_readoutFillDelay = seconds;
    m_readoutFillShowsPlaceholder = showsPlaceholder;
}

void SimTeams::setProfileMenuLifetime(std::optional<double> seconds)
{
    std::lock_guard guard(m_desktop.mutex());
    // Read when the menu opens; a menu that is already up keeps the deadline it was given, or
    // stays without one.
    m_menuLifetime = seconds;
}

void SimTeams::setFocusNeedsForeground(bool needs)
{
    std::lock_guard guard(m_desktop.mutex());
    m_focusNeedsForeground = needs;
}

void SimTeams::setEscapeFocusesMainWindow(bool focuses)
{
    std::lock_guard guard(m_desktop.mutex());
    m_escapeFocusesMainWindow = focuses;
}

void SimTeams::setDetachedEditorLayout(bool detached)
{
    std::lock_guard guard(m_desktop.mutex());
    // Surfaces already open stay where they are. The new layout is used the next time the editor
    // or the clear-after menu opens.
    m_detachedEditor = detached;
}

void SimTeams::setProfileButtonReportsExpanded(bool reports)
{
    std::lock_guard guard(m_desktop.mutex());
    m_profileButtonReportsExpanded = reports;
    refresh();
}

void SimTeams::setControlInert(Control control, bool inert)
{
    std::lock_guard guard(m_desktop.mutex());
    // A set makes repeated calls harmless: inserting twice still needs only one removal.
    if (inert)
        m_inert.insert(control);
    else
        m_inert.remove(control);
}

void SimTeams::setCheckboxValueUnreadable(bool unreadable)
{
    std::lock_guard guard(m_desktop.mutex());
    m_checkboxUnreadable = unreadable;
}

void SimTeams::setWindowsStayMinimized(bool stay)
{
    std::lock_guard guard(m_desktop.mutex());
    m_windowsStayMinimized = stay;
}

void SimTeams::setComposeShowsPlaceholder(bool shows)
{
    std::lock_guard guard(m_desktop.mutex());
    m_composeShowsPlaceholder = shows;
    refresh();
}

void SimTeams::setPressIgnored(Control control, bool ignored)
{
    std::lock_guard guard(m_desktop.mutex());
    if (ignored)
        m_pressIgnored.insert(control);
    else
        m_pressIgnored.remove(control);
}

void SimTeams::setAllPressesIgnored(bool ignored)
{
    std::lock_guard guard(m_desktop.mutex());
    // Kept apart from m_pressIgnored, so switching this off leaves the faults of single controls
    // in place.
    m_allPressesIgnored = ignored;
}

void SimTeams::setTreeHiddenUntilEnabled(bool hidden)
{
    std::lock_guard guard(m_desktop.mutex());
    // Does not touch m_manualAccessibility, which the helper's callback sets and launch() clears.
    m_treeHidden = hidden;
}

void SimTeams::setControlRenamed(Control control, bool renamed)
{
    std::lock_guard guard(m_desktop.mutex());
    if (renamed)
        m_renamed.insert(control);
    else
        m_renamed.remove(control);
    refresh();
}

void SimTeams::setControlMissing(Control control, bool missing)
{
    std::lock_guard guard(m_desktop.mutex());
    if (missing)
        m_missing.insert(control);
    else
        m_missing.remove(control);
    refresh();
}

void SimTeams::setSurfaceDelay(Surface surface, double seconds)
{
    std::lock_guard guard(m_desktop.mutex());
    // A delay of 0 makes request() open the surface at once again. A request that is already
    // pending keeps the time it was given.
    m_delays.insert(surface, seconds);
}

void SimTeams::setQuitOnActivation(std::optional<Control> control)
{
    std::lock_guard guard(m_desktop.mutex());
    m_quitOn = control;
}

void SimTeams::setDropsAstralTyping(bool drops)
{
    std::lock_guard guard(m_desktop.mutex());
    m_dropsAstral = drops;
}

void SimTeams::dropNextKeystrokes(int count)
{
    std::lock_guard guard(m_desktop.mutex());
    // Sets the count instead of adding to it: 3 followed by 1 loses one event, not four.
    m_keystrokesToDrop = count;
}

void SimTeams::setInBrowser(bool inBrowser)
{
    std::lock_guard guard(m_desktop.mutex());
    m_inBrowser = inBrowser;
}

bool SimTeams::isInBrowser() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_inBrowser;
}

void SimTeams::loseNextPastes(int count)
{
    std::lock_guard guard(m_desktop.mutex());
    m_pastesToLose = count;
}

void SimTeams::setDoneFailures(int count)
{
    std::lock_guard guard(m_desktop.mutex());
    // commit() uses up one failure for each Done, so with 2 the third Done saves.
    m_doneFailures = count;
}

// generateDouble() lies in [0, 1), so a rate of 1 refuses every call, and at 0.25 a draw of 0.1 is
// refused while 0.7 passes. At rate 0 nothing is drawn and the sequence does not advance.
bool SimTeams::refusesCall() { return m_busyReadRate > 0 && m_busyReads.generateDouble() < m_busyReadRate; }

} // namespace brevito
