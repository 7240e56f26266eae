// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimTeams.h"

#include "core/teams/TeamsProcesses.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScriptHost.h"
#include "platform/sim/SimWebViewHelper.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Teams the application: installing, launching and quitting it, its windows and the account's status.

namespace {

// Runs the simulated application's life cycle: the constructor registers an open callback with the
// desktop, launch() builds the element tree and then starts the main and helper processes, and
// quit() ends both and drops the tree. An empty m_pid means that nothing is running. The status
// and the other account settings are left alone by both steps and so outlive a restart. Methods
// call each other while holding the desktop's mutex, so it has to be recursive.
const QUrl teamsBundleURL(u"file:///Applications/Microsoft%20Teams.app/"_s);
const auto teamsExecutable = u"/Applications/Microsoft Teams.app/Contents/MacOS/MSTeams"_s;
const auto helperExecutable = u"/Applications/Microsoft Teams.app/Contents/Helpers/Microsoft Teams WebView.app/"
                              u"Contents/MacOS/Microsoft Teams WebView"_s;

} // namespace

QString SimTeams::mainWindowTitle() { return u"Chat | Microsoft Teams"_s; }

SimTeams::SimTeams(SimDesktop &desktop, SimTeamsOptions options) : m_desktop(desktop), m_options(std::move(options))
{
    // Equal seeds give equal layouts, so the three draws must keep their order. bounded(3) yields
    // 0 to 2, matching the three LayerPlace values; a fourth place would need a larger bound.
    if (m_options.layoutSeed) {
        QRandomGenerator pick(*m_options.layoutSeed);
        m_layout.headerIndex = static_cast<int>(pick.bounded(3));
        m_layout.layerPlace = static_cast<Layout::LayerPlace>(pick.bounded(3));
        m_layout.layerWrappers = static_cast<int>(pick.bounded(3));
    }
    const auto open = [this](bool activates) -> std::optional<QString> {
        std::lock_guard guard(m_desktop.mutex());
        if (!m_pid)
            launch();
        else if (!m_workspaceReopenIgnored)
            reopenWindow();
        if (activates)
            m_desktop.activate(*m_pid);
        return std::nullopt;
    };
    m_desktop.install({TeamsProcesses::bundleIdentifier(), teamsBundleURL, m_options.version, open});
}

void SimTeams::attachScripts(SimScriptHost &scripts)
{
    scripts.setHandler(u"tell application id \"com.microsoft.teams2\" to reopen"_s, [this] {
        std::lock_guard guard(m_desktop.mutex());
        // The configured error comes before the running check, so it is returned even when nothing
        // runs. Unlike the desktop's open callback, this verb does not launch the application.
        if (m_reopenScriptError)
            return ScriptResult::error(*m_reopenScriptError, u"Microsoft Teams got an error."_s);
        if (!m_pid)
            return ScriptResult::error(-600, u"Application isn't running."_s);
        reopenWindow();
        return ScriptResult::noStringValue(0x6E756C6C); // 'null': the verb returns nothing
    });
}

bool SimTeams::isInForeground() const
{
    // An empty window list also gives false, so an application without windows does not count as
    // in the foreground.
    const bool anyShown =
        std::any_of(m_windows.cbegin(), m_windows.cend(), [](const Window &w) { return !w.minimized; });
    return anyShown && m_pid && m_desktop.frontmostPid() == m_pid;
}

// launch() hands the desktop raw pointers to this object and its helper, so the processes are
// ended before either is destroyed.
SimTeams::~SimTeams() { quit(); }

qint32 SimTeams::launch()
{
    std::lock_guard guard(m_desktop.mutex());
    if (m_pid)
        return *m_pid;
    const qint32 helperPid = m_desktop.allocatePid();
    m_pid = m_desktop.allocatePid();
    // Each launch starts from one main window and replaces whatever setWindows() stored in the
    // meantime.
    m_windows = {Window{mainWindowTitle(), false}};
    m_manualAccessibility = false;
    m_helper = std::make_unique<SimWebViewHelper>(helperPid, [this] { m_manualAccessibility = true; });
    m_app = chromeNode(u"AXApplication"_s);
    m_app->set(u"AXTitle"_s, u"Microsoft Teams"_s);
    buildWindows();
    // The processes are started only once the tree is built, so they appear on the desktop with
    // their content in place.
    m_desktop.startProcess({helperPid, helperExecutable, std::nullopt, std::nullopt, m_helper.get()});
    m_desktop.startProcess({*m_pid, teamsExecutable, TeamsProcesses::bundleIdentifier(),
                            m_options.reportsBundleURL ? std::optional<QUrl>(teamsBundleURL) : std::nullopt, this});
    return *m_pid;
}

void SimTeams::quit()
{
    std::lock_guard guard(m_desktop.mutex());
    if (!m_pid)
        return;
    // Both pids are copied because m_pid is emptied before the processes end: anything that asks
    // during endProcess() already sees a stopped application.
    const qint32 pid = *m_pid;
    const qint32 helperPid = m_helper->currentPid();
    m_pid.reset();
    m_desktop.endProcess(helperPid);
    m_desktop.endProcess(pid);
    m_open.clear();
    m_pending.clear();
    m_compose.clear();
    m_allSelected = false;
    m_app.reset();
    forgetPage();
    // Released last, because the desktop was given a raw pointer to the helper for its process.
    m_helper.reset();
}

bool SimTeams::isRunning() const { return pid().has_value(); }

std::optional<qint32> SimTeams::pid() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_pid;
}

std::optional<qint32> SimTeams::webViewHelperPid() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_helper ? std::optional<qint32>(m_helper->currentPid()) : std::nullopt;
}

std::optional<QString> SimTeams::statusMessage() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_status;
}

void SimTeams::setStatusMessage(const std::optional<QString> &message)
{
    std::lock_guard guard(m_desktop.mutex());
    m_status = message;
    // The menu offers different controls with and without a status, so it is rebuilt. While the
    // editor is open it has taken the menu's place, and a rebuild would wipe it; close() rebuilds
    // the menu later.
    if (isOpen(Surface::profileMenu) && !isOpen(Surface::editor))
        showMenuContent();
    refresh();
}

void SimTeams::setReadoutSecondLine(const std::optional<QString> &line)
{
    std::lock_guard guard(m_desktop.mutex());
    m_secondLine = line;
    refresh();
}

bool SimTeams::showWhenMessaged() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_showWhenMessaged;
}

void SimTeams::setShowWhenMessaged(bool shown)
{
    std::lock_guard guard(m_desktop.mutex());
    m_showWhenMessaged = shown;
    refresh();
}

QString SimTeams::clearAfter() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_clearAfter;
}

QList<SimTeams::Window> SimTeams::windows() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_windows;
}

void SimTeams::setWindows(const QList<Window> &windows)
{
    std::lock_guard guard(m_desktop.mutex());
    m_windows = windows;
    if (m_pid)
        buildWindows();
}

void SimTeams::setAllMinimized(bool minimized)
{
    std::lock_guard guard(m_desktop.mutex());
    for (Window &window : m_windows)
        window.minimized = minimized;
    refresh();
}

int SimTeams::raiseCount() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_raises;
}

void SimTeams::reopenWindow()
{
    std::lock_guard guard(m_desktop.mutex());
    // A minimised window still counts as a window, so it is neither restored nor joined by a
    // second one.
    if (m_pid && m_windows.isEmpty())
        setWindows({Window{mainWindowTitle(), false}});
}

std::shared_ptr<SimNode> SimTeams::applicationNode() const { return m_app; }

qint32 SimTeams::currentPid() const { return m_pid.value_or(0); }

} // namespace brevito
