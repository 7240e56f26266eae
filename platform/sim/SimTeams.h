// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/sim/SimAccessibleApp.h"
#include "platform/sim/SimTeamsControl.h"

#include <QRandomGenerator>
#include <QSet>
#include <functional>
#include <memory>

namespace brevito {

class SimDesktop;
class SimScriptHost;
class SimWebViewHelper;

struct SimTeamsOptions {
    // Ordinary page elements in the main window, so searches cost what they cost in Teams.
    int ordinaryElements = 600;
    QString version = QStringLiteral("25122.1.0");
    // Whether the running process tells where its bundle lives.
    bool reportsBundleURL = true;
    // Picks where the page puts the header with the profile button and the
    // pop-over layer that menus open in (place and nesting), as Teams builds
    // differ; absent, the header follows the app bar and the layer ends the page.
    std::optional<quint32> layoutSeed = std::nullopt;
};

// A small model of Microsoft Teams as its accessibility tree shows it: a
// window with a web area of ordinary page elements and the profile button;
// the profile menu (modal: while open, the rest of the page is hidden) with
// the status readout and the edit / delete / set controls; the status editor
// with compose box, counter, message checkbox, clear-after pop-up and Done. It reacts to presses, focus and keys as
// Teams does, keeps the account's status across restarts, and can be told to misbehave. Every method is safe to call
// from any thread.
class SimTeams : public SimAccessibleApp {
public:
    using Control = SimTeamsControl;
    enum class Surface { profileMenu, editor, clearAfterMenu };

    struct Window {
        QString title;
        bool minimized = false;
        friend bool operator==(const Window &, const Window &) = default;
    };

    static QString mainWindowTitle();

    // Installs Teams on the desktop; it is not running yet.
    explicit SimTeams(SimDesktop &desktop, SimTeamsOptions options = {});
    ~SimTeams() override;

    // Starts Teams and its web-view helper with one main window; returns Teams' pid.
    qint32 launch();
    void quit();
    bool isRunning() const;
    std::optional<qint32> pid() const;
    std::optional<qint32> webViewHelperPid() const;

    // The account's status message, kept across restarts.
    std::optional<QString> statusMessage() const;
    // What the user does by hand in Teams.
    void setStatusMessage(const std::optional<QString> &message);
    // A second line under the status in the readout, such as a presence note.
    void setReadoutSecondLine(const std::optional<QString> &line);
    bool showWhenMessaged() const;
    void setShowWhenMessaged(bool shown);
    QString clearAfter() const;

    bool isOpen(Surface surface) const;
    bool anySurfaceOpen() const;
    // The open surfaces by name, for a failure message.
    QStringList openSurfaces() const;
    QString composeText() const;

    QList<Window> windows() const;
    void setWindows(const QList<Window> &windows);
    void setAllMinimized(bool minimized);
    int raiseCount() const;
    // What a reopen request does: opens the main window when none is open.
    void reopenWindow();
    // Teams answers its "reopen" script verb on this script host.
    void attachScripts(SimScriptHost &scripts);

    // Faults, each on its own.
    // AXPress on the control reports success and does nothing; focus plus a key still works.
    void setPressIgnored(Control control, bool ignored);
    void setAllPressesIgnored(bool ignored);
    // The web content stays empty until an observer is registered for Teams'
    // pid and "AXManualAccessibility" is set on the web-view helper.
    void setTreeHiddenUntilEnabled(bool hidden);
    bool isWebTreeExposed() const;
    // A Teams update: the control carries other names, or is not there at all.
    void setControlRenamed(Control control, bool renamed);
    void setControlMissing(Control control, bool missing);
    // The surface appears this many seconds (virtual clock) after it was asked for.
    void setSurfaceDelay(Surface surface, double seconds);
    // Teams quits the moment this control is activated.
    void setQuitOnActivation(std::optional<Control> control);
    // Typed characters outside the Basic Multilingual Plane are lost, as in background typing.
    void setDropsAstralTyping(bool drops);
    // The next `count` typing events are lost.
    void dropNextKeystrokes(int count);
    // The next `count` presses of Done close the editor without saving.
    void setDoneFailures(int count);
    // Opening the running Teams through the workspace brings back no window.
    void setWorkspaceReopenIgnored(bool ignored);
    // The "reopen" script fails with this error number.
    void setReopenScriptError(std::optional<int> errorNumber);
    // Called on the calling thread, under the desktop lock, as a control is
    // activated and before Teams reacts: the world changing in mid-operation.
    void setActivationHook(std::function<void(Control)> hook);
    // Reads of Teams' elements fail with "cannot complete" (Teams busy) at this rate, from a seeded
    // sequence; a call that reads several attributes fails as a whole.
    void setBusyReadRate(double rate, quint32 seed = 1);
    // After the profile menu opens, and after Done, the readout shows nothing (or its placeholder) this long.
    void setReadoutFillDelay(double seconds, bool showsPlaceholder = false);
    // The profile menu closes by itself this long after it opened.
    void setProfileMenuLifetime(std::optional<double> seconds);
    // Focus cannot be set while every window is minimised or Teams is in the background.
    void setFocusNeedsForeground(bool needs);
    // Escape with no menu open moves focus to the main window.
    void setEscapeFocusesMainWindow(bool focuses);
    // The status editor and the clear-after menu open beside the profile menu, not inside it.
    void setDetachedEditorLayout(bool detached);
    // The profile button does not say whether its menu is open (no AXExpanded).
    void setProfileButtonReportsExpanded(bool reports);
    // The control reacts neither to presses nor to keys.
    void setControlInert(Control control, bool inert);
    // The message checkbox reports a value that is neither checked nor unchecked.
    void setCheckboxValueUnreadable(bool unreadable);
    // Un-minimising a window is accepted but does nothing.
    void setWindowsStayMinimized(bool stay);
    // An empty compose box reports its placeholder as its value.
    void setComposeShowsPlaceholder(bool shows);
    // Teams is a page in a browser: no key reaches it while it is in the
    // background, and its compose box takes text pasted through its context menu.
    void setInBrowser(bool inBrowser);
    bool isInBrowser() const;
    // The next `count` pastes are lost: the menu's Paste is pressed and nothing lands.
    void loseNextPastes(int count);
    // The user clicks somewhere else in Teams: every open menu closes.
    void clickElsewhere();
    // Teams renders its page anew: the same content, every old reference stale.
    void rerender();

    std::shared_ptr<SimNode> applicationNode() const override;
    qint32 currentPid() const override;
    int writeAttribute(SimNode &node, const QString &attribute, const AXAttributeValue &value) override;
    int performAction(SimNode &node, const QString &action) override;
    void receiveKey(const KeyEvent &event) override;
    int receivePaste(SimNode &node, const QString &text) override;
    void catchUp(TimePoint now) override;

protected:
    bool refusesCall() override;
    AXAttributeResult answer(const SimNode &node, const QString &attribute) override;

private:
    QString readoutText() const;
    QString readoutShown() const;
    bool isInForeground() const;
    void startReadoutFill();
    // A node of the web content; chrome (application, windows, toolbar, web area) is not.
    std::shared_ptr<SimNode> node(const QString &role);
    std::shared_ptr<SimNode> chromeNode(const QString &role);
    std::shared_ptr<SimNode> control(Control control);
    void dress(SimNode &node) const;
    void dressAll(SimNode &root) const;
    void refresh();

    // Lets go of every element of the page.
    void forgetPage();
    void buildWindows();
    std::shared_ptr<SimNode> buildMainWindow(const Window &window);
    void showMenuContent();
    void showEditorContent();

    void request(Surface surface);
    void open(Surface surface);
    void close(Surface surface);
    void closeTopmostSurface();
    void activate(SimNode &node);
    void commit();
    void type(const QString &text);
    bool isComposeFocused() const;
    bool controlIs(const SimNode &node, Control control) const;
    int windowIndex(const SimNode &node) const;

    SimDesktop &m_desktop;
    SimTeamsOptions m_options;
    struct Layout {
        // The header's place among the app bar and the main content.
        int headerIndex = 1;
        enum class LayerPlace { endOfPage, startOfPage, besideWebArea } layerPlace = LayerPlace::endOfPage;
        // Groups wrapped around the pop-over layer.
        int layerWrappers = 0;
    };
    Layout m_layout;

    // The account and Teams' own settings.
    std::optional<QString> m_status;
    std::optional<QString> m_secondLine;
    bool m_showWhenMessaged = true;
    QString m_clearAfter = QStringLiteral("Never");

    // The running process and what it shows.
    std::optional<qint32> m_pid;
    std::unique_ptr<SimWebViewHelper> m_helper;
    QList<Window> m_windows;
    int m_raises = 0;
    QSet<Surface> m_open;
    QHash<Surface, TimePoint> m_pending;
    QString m_compose;
    bool m_allSelected = false;

    // The tree.
    std::shared_ptr<SimNode> m_app;
    QList<std::shared_ptr<SimNode>> m_windowNodes;
    std::shared_ptr<SimNode> m_webArea;
    std::shared_ptr<SimNode> m_profileButton;
    std::shared_ptr<SimNode> m_popupLayer;
    // The web area's child that holds the pop-over layer; none when the layer sits beside the web area.
    std::shared_ptr<SimNode> m_popupLayerHost;
    std::shared_ptr<SimNode> m_dialog;
    std::shared_ptr<SimNode> m_popupGroup;

    // Faults.
    QSet<Control> m_pressIgnored;
    bool m_allPressesIgnored = false;
    bool m_treeHidden = false;
    bool m_manualAccessibility = false;
    QSet<Control> m_renamed;
    QSet<Control> m_missing;
    QHash<Surface, double> m_delays;
    std::optional<Control> m_quitOn;
    bool m_dropsAstral = false;
    int m_keystrokesToDrop = 0;
    int m_doneFailures = 0;
    bool m_inBrowser = false;
    int m_pastesToLose = 0;
    bool m_workspaceReopenIgnored = false;
    std::optional<int> m_reopenScriptError;
    std::function<void(Control)> m_activationHook;
    double m_busyReadRate = 0;
    QRandomGenerator m_busyReads;
    double m_readoutFillDelay = 0;
    bool m_readoutFillShowsPlaceholder = false;
    std::optional<TimePoint> m_readoutReadyAt;
    std::optional<double> m_menuLifetime;
    std::optional<TimePoint> m_menuClosesAt;
    bool m_focusNeedsForeground = false;
    QSet<Control> m_inert;
    bool m_checkboxUnreadable = false;
    bool m_windowsStayMinimized = false;
    bool m_composeShowsPlaceholder = false;
    bool m_escapeFocusesMainWindow = false;
    bool m_detachedEditor = false;
    bool m_profileButtonReportsExpanded = true;
    std::shared_ptr<SimNode> m_editorLayer;
    std::shared_ptr<SimNode> m_clearAfterMenu;
};

} // namespace brevito
