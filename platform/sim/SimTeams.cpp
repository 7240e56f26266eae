#include "platform/sim/SimTeams.h"

#include "core/common/UnicodeText.h"
#include "core/teams/AXKeyboard.h"
#include "core/teams/TeamsProcesses.h"
#include "core/teams/TeamsSelectors.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimPageContent.h"
#include "platform/sim/SimScriptHost.h"
#include "platform/sim/SimTeamsLook.h"
#include "platform/sim/SimWebViewHelper.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

const auto press = u"AXPress"_s;
const QUrl teamsBundleURL(u"file:///Applications/Microsoft%20Teams.app/"_s);
const auto teamsExecutable = u"/Applications/Microsoft Teams.app/Contents/MacOS/MSTeams"_s;
const auto helperExecutable = u"/Applications/Microsoft Teams.app/Contents/Helpers/Microsoft Teams WebView.app/"
                              u"Contents/MacOS/Microsoft Teams WebView"_s;
QString withoutAstralCharacters(const QString &text)
{
    QString kept;
    for (const QChar unit : text) {
        if (!unit.isSurrogate())
            kept.append(unit);
    }
    return kept;
}

void removeChild(SimNode &parent, const std::shared_ptr<SimNode> &child)
{
    parent.children.removeAll(child);
}

} // namespace

QString SimTeams::mainWindowTitle() { return u"Chat | Microsoft Teams"_s; }

SimTeams::SimTeams(SimDesktop &desktop, SimTeamsOptions options) : m_desktop(desktop), m_options(std::move(options))
{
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
        if (m_reopenScriptError)
            return ScriptResult::error(*m_reopenScriptError, u"Microsoft Teams got an error."_s);
        if (!m_pid)
            return ScriptResult::error(-600, u"Application isn't running."_s);
        reopenWindow();
        return ScriptResult::noStringValue(0x6E756C6C); // 'null': the verb returns nothing
    });
}

void SimTeams::setWorkspaceReopenIgnored(bool ignored)
{
    std::lock_guard guard(m_desktop.mutex());
    m_workspaceReopenIgnored = ignored;
}

void SimTeams::setReopenScriptError(std::optional<int> errorNumber)
{
    std::lock_guard guard(m_desktop.mutex());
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
    m_busyReads.seed(seed);
}

void SimTeams::setReadoutFillDelay(double seconds, bool showsPlaceholder)
{
    std::lock_guard guard(m_desktop.mutex());
    m_readoutFillDelay = seconds;
    m_readoutFillShowsPlaceholder = showsPlaceholder;
}

void SimTeams::setProfileMenuLifetime(std::optional<double> seconds)
{
    std::lock_guard guard(m_desktop.mutex());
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
    m_detachedEditor = detached;
}

void SimTeams::setControlInert(Control control, bool inert)
{
    std::lock_guard guard(m_desktop.mutex());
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

void SimTeams::clickElsewhere()
{
    std::lock_guard guard(m_desktop.mutex());
    close(Surface::profileMenu);
    m_pending.clear();
    refresh();
}

void SimTeams::rerender()
{
    std::lock_guard guard(m_desktop.mutex());
    if (!m_pid)
        return;
    const QSet<Surface> open = m_open;
    const QString compose = m_compose;
    buildWindows();
    for (const Surface surface : {Surface::profileMenu, Surface::editor, Surface::clearAfterMenu}) {
        if (open.contains(surface))
            SimTeams::open(surface);
    }
    m_compose = compose;
    refresh();
}

bool SimTeams::isInForeground() const
{
    const bool anyShown = std::any_of(m_windows.cbegin(), m_windows.cend(), [](const Window &w) { return !w.minimized; });
    return anyShown && m_pid && m_desktop.frontmostPid() == m_pid;
}

void SimTeams::startReadoutFill()
{
    if (m_readoutFillDelay > 0)
        m_readoutReadyAt = addSeconds(m_desktop.clock().now(), m_readoutFillDelay);
}

SimTeams::~SimTeams() { quit(); }

qint32 SimTeams::launch()
{
    std::lock_guard guard(m_desktop.mutex());
    if (m_pid)
        return *m_pid;
    const qint32 helperPid = m_desktop.allocatePid();
    m_pid = m_desktop.allocatePid();
    m_windows = {Window{mainWindowTitle(), false}};
    m_manualAccessibility = false;
    m_helper = std::make_unique<SimWebViewHelper>(helperPid, [this] { m_manualAccessibility = true; });
    m_app = node(u"AXApplication"_s);
    m_app->set(u"AXTitle"_s, u"Microsoft Teams"_s);
    buildWindows();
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
    m_windowNodes.clear();
    m_webArea.reset();
    m_profileButton.reset();
    m_popupLayer.reset();
    m_dialog.reset();
    m_popupGroup.reset();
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

QString SimTeams::composeText() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_compose;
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
    if (m_pid && m_windows.isEmpty())
        setWindows({Window{mainWindowTitle(), false}});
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
    m_allPressesIgnored = ignored;
}

void SimTeams::setTreeHiddenUntilEnabled(bool hidden)
{
    std::lock_guard guard(m_desktop.mutex());
    m_treeHidden = hidden;
}

bool SimTeams::isWebTreeExposed() const
{
    std::lock_guard guard(m_desktop.mutex());
    return !m_treeHidden || (m_pid && m_desktop.isObserved(*m_pid) && m_manualAccessibility);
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
    m_keystrokesToDrop = count;
}

void SimTeams::setDoneFailures(int count)
{
    std::lock_guard guard(m_desktop.mutex());
    m_doneFailures = count;
}

std::shared_ptr<SimNode> SimTeams::applicationNode() const { return m_app; }

qint32 SimTeams::currentPid() const { return m_pid.value_or(0); }

// --- The tree ---------------------------------------------------------------

std::shared_ptr<SimNode> SimTeams::node(const QString &role)
{
    auto created = std::make_shared<SimNode>(*this);
    created->set(u"AXRole"_s, role);
    return created;
}

std::shared_ptr<SimNode> SimTeams::control(Control which)
{
    auto created = std::make_shared<SimNode>(*this);
    created->tag = static_cast<int>(which);
    dress(*created);
    return created;
}

QString SimTeams::readoutText() const
{
    if (!m_status)
        return {};
    return m_secondLine ? *m_status % u'\n' % *m_secondLine : *m_status;
}

QString SimTeams::readoutShown() const
{
    if (!m_readoutReadyAt)
        return readoutText();
    return m_readoutFillShowsPlaceholder ? SimTeamsLook::readoutPlaceholder() : QString();
}

void SimTeams::dress(SimNode &target) const
{
    if (target.tag < 0)
        return;
    const auto which = static_cast<Control>(target.tag);
    const auto variant = m_missing.contains(which)   ? SimTeamsLook::Variant::missing
                         : m_renamed.contains(which) ? SimTeamsLook::Variant::renamed
                                                     : SimTeamsLook::Variant::normal;
    const bool menuExpanded = m_open.contains(Surface::profileMenu) || m_pending.contains(Surface::profileMenu);
    SimTeamsLook::dress(target, which, variant,
                        {readoutShown(), m_compose, m_showWhenMessaged, m_clearAfter, menuExpanded,
                         m_composeShowsPlaceholder});
}

void SimTeams::dressAll(SimNode &root) const
{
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
    if (m_popupLayer)
        dressAll(*m_popupLayer);
}

void SimTeams::buildWindows()
{
    m_open.clear();
    m_pending.clear();
    m_menuClosesAt.reset();
    m_editorLayer.reset();
    m_clearAfterMenu.reset();
    m_app->children.clear();
    m_windowNodes.clear();
    m_webArea.reset();
    m_profileButton.reset();
    m_popupLayer.reset();
    m_dialog.reset();
    m_popupGroup.reset();
    for (int i = 0; i < m_windows.size(); ++i) {
        auto window = i == 0 ? buildMainWindow(m_windows[i]) : node(u"AXWindow"_s);
        window->actions = {u"AXRaise"_s};
        m_windowNodes.append(window);
        m_app->add(window);
    }
    refresh();
}

std::shared_ptr<SimNode> SimTeams::buildMainWindow(const Window &)
{
    auto window = node(u"AXWindow"_s);
    auto toolbar = window->add(node(u"AXToolbar"_s));
    for (const auto &label : {u"Back"_s, u"Forward"_s}) {
        toolbar->add(node(u"AXButton"_s))->set(u"AXDescription"_s, label);
    }
    m_webArea = window->add(node(u"AXWebArea"_s));
    m_webArea->set(u"AXDescription"_s, u"Microsoft Teams"_s);

    int serial = 0;
    const int railCount = m_options.ordinaryElements / 10;
    auto rail = m_webArea->add(node(u"AXGroup"_s));
    rail->set(u"AXDescription"_s, u"App bar"_s);
    SimPageContent::fill(*this, *rail, railCount, serial);

    auto header = m_webArea->add(node(u"AXGroup"_s));
    header->add(node(u"AXTextField"_s))->set(u"AXDescription"_s, u"Search"_s);
    m_profileButton = header->add(control(Control::profileButton));

    auto main = m_webArea->add(node(u"AXGroup"_s));
    main->set(u"AXDescription"_s, u"Main content"_s);
    SimPageContent::fill(*this, *main, std::max(0, m_options.ordinaryElements - railCount), serial);

    m_popupLayer = m_webArea->add(node(u"AXGroup"_s));
    return window;
}

void SimTeams::showMenuContent()
{
    if (!m_dialog)
        return;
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

void SimTeams::showEditorContent()
{
    if (!m_dialog)
        return;
    m_dialog->children.clear();
    // Some layouts open the editor beside the profile menu instead of inside it.
    SimNode *editor = m_dialog.get();
    if (m_detachedEditor && m_popupLayer) {
        m_editorLayer = m_popupLayer->add(node(u"AXGroup"_s));
        editor = m_editorLayer.get();
    }
    editor->add(node(u"AXStaticText"_s))->set(u"AXValue"_s, u"Set a status message"_s);
    editor->add(control(Control::composeBox));
    editor->add(control(Control::characterCounter));
    editor->add(control(Control::showWhenMessagedCheckbox));
    m_popupGroup = editor->add(node(u"AXGroup"_s));
    m_popupGroup->add(control(Control::clearAfterPopup));
    editor->add(control(Control::doneButton));
    editor->add(node(u"AXButton"_s))->set(u"AXTitle"_s, u"Cancel"_s);
}

// --- Reactions --------------------------------------------------------------

void SimTeams::request(Surface surface)
{
    const double delay = m_delays.value(surface, 0);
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
    if (m_menuClosesAt && *m_menuClosesAt <= now) {
        m_menuClosesAt.reset();
        close(Surface::profileMenu);
        changed = true;
    }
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
        if (!m_popupGroup || m_open.contains(surface))
            return;
        auto menu = (m_detachedEditor && m_popupLayer ? m_popupLayer : m_popupGroup)->add(node(u"AXMenu"_s));
        m_clearAfterMenu = menu;
        for (const QString &label : TeamsSelectors::clearAfterOptions()) {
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
    m_pending.remove(surface);
    switch (surface) {
    case Surface::clearAfterMenu:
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
        if (m_open.remove(surface))
            showMenuContent();
        break;
    case Surface::profileMenu:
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
    for (const Surface surface : {Surface::clearAfterMenu, Surface::editor, Surface::profileMenu}) {
        if (m_open.contains(surface)) {
            close(surface);
            return;
        }
    }
}

bool SimTeams::controlIs(const SimNode &target, Control which) const
{
    return target.tag == static_cast<int>(which) && !m_missing.contains(which);
}

int SimTeams::windowIndex(const SimNode &target) const
{
    for (int i = 0; i < m_windowNodes.size(); ++i) {
        if (m_windowNodes[i].get() == &target)
            return i;
    }
    return -1;
}

void SimTeams::activate(SimNode &target)
{
    const auto which = static_cast<Control>(target.tag);
    if (m_inert.contains(which))
        return;
    if (m_activationHook) {
        m_activationHook(which);
        if (!m_pid)
            return; // the hook made Teams quit
    }
    if (m_quitOn == which) {
        quit();
        return;
    }
    switch (which) {
    case Control::profileButton:
        if (m_open.contains(Surface::profileMenu) || m_pending.contains(Surface::profileMenu))
            close(Surface::profileMenu);
        else
            request(Surface::profileMenu);
        break;
    case Control::editStatusButton:
        m_compose = m_status.value_or(QString());
        request(Surface::editor);
        break;
    case Control::setStatusItem:
        m_compose.clear();
        request(Surface::editor);
        break;
    case Control::deleteStatusButton:
        if (!m_open.contains(Surface::profileMenu))
            break;
        m_status.reset();
        showMenuContent();
        break;
    case Control::showWhenMessagedCheckbox:
        m_showWhenMessaged = !m_showWhenMessaged;
        break;
    case Control::clearAfterPopup:
        if (m_open.contains(Surface::clearAfterMenu))
            close(Surface::clearAfterMenu);
        else
            request(Surface::clearAfterMenu);
        break;
    case Control::clearAfterOption:
        m_clearAfter = target.data;
        close(Surface::clearAfterMenu);
        break;
    case Control::doneButton:
        // A Done left over from an editor that has closed saves nothing.
        if (m_open.contains(Surface::editor))
            commit();
        break;
    default:
        break;
    }
    refresh();
}

void SimTeams::commit()
{
    if (m_doneFailures > 0) {
        --m_doneFailures;
        close(Surface::editor);
        return;
    }
    const QString text = m_compose.trimmed();
    m_status = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    close(Surface::editor);
    startReadoutFill();
}

bool SimTeams::isComposeFocused() const
{
    const auto focused = focusedNode();
    return focused && controlIs(*focused, Control::composeBox) && m_open.contains(Surface::editor);
}

void SimTeams::type(const QString &text)
{
    if (m_keystrokesToDrop > 0) {
        --m_keystrokesToDrop;
        return;
    }
    const QString typed = m_dropsAstral ? withoutAstralCharacters(text) : text;
    m_compose = m_allSelected ? typed : m_compose + typed;
    m_allSelected = false;
    m_compose = UnicodeText::firstCharacters(m_compose, TeamsSelectors::statusCharacterLimit);
    refresh();
}

// --- Accessibility calls ------------------------------------------------------

bool SimTeams::refusesCall() { return m_busyReadRate > 0 && m_busyReads.generateDouble() < m_busyReadRate; }

AXAttributeResult SimTeams::answer(const SimNode &target, const QString &attribute)
{
    if (m_checkboxUnreadable && attribute == u"AXValue" && controlIs(target, Control::showWhenMessagedCheckbox))
        return {AXErrorCode::success, u"mixed"_s};
    if (&target == m_app.get() && attribute == u"AXWindows") {
        QList<AXRef> windows;
        for (const auto &window : m_windowNodes)
            windows.append(referenceTo(window));
        return {AXErrorCode::success, windows};
    }
    if (&target == m_webArea.get() && attribute == u"AXChildren") {
        if (!isWebTreeExposed())
            return {AXErrorCode::success, QList<AXRef>()};
        // The profile menu is modal: while it is open, it is all the page exposes.
        if (m_open.contains(Surface::profileMenu))
            return {AXErrorCode::success, QList<AXRef>{referenceTo(m_popupLayer)}};
    }
    return SimAccessibleApp::answer(target, attribute);
}

int SimTeams::writeAttribute(SimNode &target, const QString &attribute, const AXAttributeValue &value)
{
    // Reported as done, as the platform does, but nothing gets focus.
    if (attribute == u"AXFocused" && m_focusNeedsForeground && !isInForeground())
        return AXErrorCode::success;
    const bool *flag = std::get_if<bool>(&value);
    if (attribute == u"AXMinimized") {
        const int index = windowIndex(target);
        if (index < 0 || index >= m_windows.size())
            return AXErrorCode::attributeUnsupported;
        if (!flag)
            return AXErrorCode::illegalArgument;
        if (m_windowsStayMinimized && !*flag)
            return AXErrorCode::success;
        m_windows[index].minimized = *flag;
        refresh();
        return AXErrorCode::success;
    }
    if (attribute == u"AXManualAccessibility" && &target == m_app.get())
        return flag ? AXErrorCode::success : AXErrorCode::illegalArgument;
    return SimAccessibleApp::writeAttribute(target, attribute, value);
}

int SimTeams::performAction(SimNode &target, const QString &action)
{
    if (action == u"AXRaise" && windowIndex(target) >= 0) {
        ++m_raises;
        return AXErrorCode::success;
    }
    if (action != press || !target.actions.contains(press))
        return AXErrorCode::actionUnsupported;
    const auto which = static_cast<Control>(target.tag);
    if (!m_allPressesIgnored && !m_pressIgnored.contains(which))
        activate(target);
    return AXErrorCode::success;
}

void SimTeams::receiveKey(const KeyEvent &event)
{
    SimAccessibleApp::receiveKey(event);
    if (!event.keyDown)
        return;
    using Key = AXKeyboard::Key;
    const auto key = AXKeyboard::keyFromRawValue(event.keyCode);
    if (!key)
        return;
    const bool composeFocused = isComposeFocused();
    switch (*key) {
    case Key::a:
        if (event.flags & AXKeyboard::commandFlag)
            m_allSelected = composeFocused;
        else if (composeFocused)
            type(event.unicodeString.value_or(u"a"_s));
        return;
    case Key::deleteKey:
        if (composeFocused) {
            if (m_allSelected)
                m_compose.clear();
            else
                m_compose.chop(m_compose.isEmpty() ? 0 : (m_compose.back().isLowSurrogate() ? 2 : 1));
            m_allSelected = false;
            refresh();
        }
        return;
    case Key::escape:
        if (m_open.isEmpty() && m_pending.isEmpty() && m_escapeFocusesMainWindow)
            setFocusedNode(m_windowNodes.value(0));
        closeTopmostSurface();
        refresh();
        return;
    case Key::returnKey:
    case Key::space: {
        if (composeFocused) {
            if (event.keyCode == static_cast<quint16>(Key::space))
                type(u" "_s);
            return;
        }
        const auto focused = focusedNode();
        if (focused && focused->actions.contains(press))
            activate(*focused);
        return;
    }
    }
}

} // namespace brevito
