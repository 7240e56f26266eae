// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/MenuBarWindow.h"

#include "app/AccountConnectionRow.h"
#include "app/ElidedText.h"
#include "app/StateIcons.h"
#include "app/StateShown.h"
#include "app/WidgetParts.h"
#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/app/LoginItemService.h"
#include "core/common/DesktopTexts.h"
#include "core/common/Error.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/platform/Clock.h"
#include "core/settings/AppSettings.h"
#include "core/teams/TeamsAccessibility.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Presents the app's state in a compact window and passes the user's choices back. Data flows one
// way: a signal leads to refresh(), which takes a MenuBarSnapshot of the environment, and render()
// sets the widgets from that snapshot. The handlers connected in build() write to the coordinator,
// settings or login item, whose signals start the next round; m_rendering keeps render() from
// triggering them. The window also hides itself when the application loses a focus the window once
// had, for which showEvent(), changeEvent() and the constructor's handler share m_hadFocus.
MenuBarSnapshot MenuBarSnapshot::of(const AppEnvironment &environment)
{
    const PresenceCoordinator &coordinator = environment.coordinator();
    MenuBarSnapshot snapshot;
    snapshot.state = coordinator.state();
    snapshot.detail = coordinator.state().detail(environment.platform().clock.now());
    snapshot.renderedStatus = coordinator.renderedStatus();
    snapshot.lastSeen = coordinator.lastSeenStatus();
    snapshot.now = environment.platform().clock.now();
    snapshot.presence = coordinator.currentPresence();
    snapshot.warnings = coordinator.lastWarnings();
    snapshot.syncEnabled = coordinator.isEnabled();
    snapshot.sourceKind = environment.settings().sourceKind();
    // Spotify's client ID does not concern a local source that reads another player.
    if (snapshot.sourceKind == PresenceSourceKind::spotifyWebAPI || DesktopTexts::current().localSourceIsSpotify)
        snapshot.configurationProblem = environment.spotifyAccount().configurationProblem();
    // Read whatever the source is; render() decides whether the Spotify row shows.
    snapshot.spotifyConnected = environment.spotifyAccount().isConnected();
    snapshot.statusTarget = environment.settings().statusTarget();
    snapshot.microsoftConfigurationProblem = environment.microsoftAccount().configurationProblem();
    snapshot.microsoftConnected = environment.microsoftAccount().isConnected();
    snapshot.loginItemSupported = environment.loginItem().isSupported();
    snapshot.loginItemEnabled = environment.loginItem().isEnabled();
    return snapshot;
}

namespace {

// QDateTime takes the milliseconds since the epoch and yields local time, so the dates compared
// below change at the user's midnight, not at midnight UTC.
QDateTime localTimeOf(TimePoint point)
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(point.time_since_epoch()).count());
}

// "14:03" today, with the date before today.
QString sinceText(TimePoint since, TimePoint now)
{
    // Calendar days count, not elapsed time: a status set at 23:50 and looked at at 00:10 already
    // carries its date, although only twenty minutes have passed.
    const QDateTime at = localTimeOf(since);
    const QLocale locale;
    if (at.date() == localTimeOf(now).date())
        return locale.toString(at.time(), QLocale::ShortFormat);
    return locale.toString(at, QLocale::ShortFormat);
}

} // namespace

// Tells what Teams shows when that differs from what Brevito would show. Nothing is returned for a
// target other than microsoft365, before a status has been seen, or when the preview's caption
// already says the same.
std::optional<QString> MenuBarSnapshot::lastSeenLine() const
{
    if (statusTarget != StatusTargetKind::microsoft365 || !lastSeen)
        return std::nullopt;
    // Requiring a rendered status first matters: with neither a rendered status nor a text in
    // Teams, the two empty optionals would compare equal and the "no status message" line would be
    // lost. After a manual override the line stays even when the texts match.
    if (renderedStatus && lastSeen->text == renderedStatus && state.kind() != AppState::Kind::manualOverrideDetected)
        return std::nullopt;
    const QString since = sinceText(lastSeen->since, now);
    if (!lastSeen->text)
        return u"In Teams since %1: no status message"_s.arg(since);
    // Both values go in with one arg() call. Chained calls would search the inserted text again,
    // and a track title containing "%2" would be altered.
    return u"In Teams since %1: %2"_s.arg(since, *lastSeen->text);
}

// Chooses between a claim and a prediction. An override or an unreachable Teams app rules the
// claim out first; the microsoft365 target then needs proof from the last status seen, while the
// remaining targets are taken to show what was rendered.
QString MenuBarSnapshot::previewCaption() const
{
    if (state.kind() == AppState::Kind::manualOverrideDetected || teamsAppOutOfReach(statusTarget))
        return u"Would show in Teams"_s;
    if (statusTarget != StatusTargetKind::microsoft365)
        return u"Showing in Teams"_s;
    // If Teams was last seen with "A" and "B" is rendered now, "B" has not been seen there, so the
    // caption stays at "Would show in Teams".
    if (!lastSeen || lastSeen->text != renderedStatus)
        return u"Would show in Teams"_s;
    return u"Showing in Teams since "_s + sinceText(lastSeen->since, now);
}

MenuBarWindow::MenuBarWindow(AppEnvironment &environment, QWidget *parent) : QWidget(parent), m_environment(environment)
{
    setWindowTitle(u"Brevito"_s);
    setFixedWidth(fixedWidth);
    // The widgets must exist before a signal or the refresh() below reaches render(), which uses
    // them without null checks.
    build();

    // Takes no arguments, so it fits signals of any signature. Each connection has this window as
    // its context and ends when the window is destroyed.
    const auto refreshing = [this] { refresh(); };
    PresenceCoordinator *coordinator = &environment.coordinator();
    connect(coordinator, &PresenceCoordinator::stateChanged, this, refreshing);
    connect(coordinator, &PresenceCoordinator::renderedStatusChanged, this, refreshing);
    connect(coordinator, &PresenceCoordinator::lastSeenStatusChanged, this, refreshing);
    connect(coordinator, &PresenceCoordinator::currentPresenceChanged, this, refreshing);
    connect(coordinator, &PresenceCoordinator::lastWarningsChanged, this, refreshing);
    connect(coordinator, &PresenceCoordinator::isEnabledChanged, this, refreshing);
    connect(&environment.settings(), &AppSettings::sourceKindChanged, this, refreshing);
    connect(&environment.spotifyAccount(), &AccountConnection::connectedChanged, this, refreshing);
    connect(&environment.settings(), &AppSettings::statusTargetChanged, this, refreshing);
    connect(&environment.microsoftAccount(), &AccountConnection::connectedChanged, this, refreshing);
    connect(&environment.loginItem(), &LoginItemService::isEnabledChanged, this, refreshing);
    // Another program taking the focus it had closes it, as it would a popup; our own windows do not.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Without m_hadFocus, a window shown while another program is still active could vanish
        // before the user ever reached it.
        if (m_closesWhenInactive && state != Qt::ApplicationActive && isVisible() && m_hadFocus) {
            // Started just before hiding, so closedByFocusLossWithin() can tell this way of
            // closing from the others.
            m_closedByFocusLoss.start();
            hide();
        }
    });
    refresh();
}

// Creates the widgets once, mostly empty, and connects their handlers; texts and visibility that
// depend on state come from render(). The sections go into a scroll area, while the footer stays
// outside it and so remains in reach however long the sections grow.
void MenuBarWindow::build()
{
    auto *content = new QWidget;
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(sectionMargin, sectionMargin, sectionMargin, sectionMargin);
    sections->setSpacing(0);

    m_notice = WidgetParts::caption({}, u"notice"_s);
    m_notice->hide();
    sections->addWidget(m_notice);

    // 1. Header
    auto *name = WidgetParts::plainLabel(u"Brevito"_s);
    QFont headline = name->font();
    headline.setBold(true);
    name->setFont(headline);
    sections->addWidget(name);
    auto *stateRow = new QHBoxLayout;
    stateRow->setContentsMargins(0, 2, 0, 0);
    stateRow->setSpacing(5);
    m_severityDot = WidgetParts::plainLabel();
    m_severityDot->setObjectName(u"severityDot"_s);
    m_severityDot->setFixedSize(7, 7);
    m_stateTitle = WidgetParts::caption({}, u"stateTitle"_s);
    stateRow->addWidget(m_severityDot, 0, Qt::AlignVCenter);
    stateRow->addWidget(m_stateTitle, 1);
    sections->addLayout(stateRow);
    sections->addSpacing(8);
    sections->addWidget(WidgetParts::divider());
    sections->addSpacing(8);

    // 3. Configuration problem
    m_problemText = WidgetParts::caption({}, u"configurationProblem"_s);
    // The row holds its own spacing and divider, so hiding this one widget leaves no gap or stray
    // line behind.
    m_problemRow = new QWidget;
    auto *problemLayout = new QVBoxLayout(m_problemRow);
    problemLayout->setContentsMargins(0, 0, 0, 0);
    const QIcon gear = StateIcons::symbol(StateIcons::Symbol::sliders, StateIcons::colour(AppState::Severity::warning));
    problemLayout->addWidget(WidgetParts::symbolRow(gear, m_problemText));
    problemLayout->addSpacing(8);
    problemLayout->addWidget(WidgetParts::divider());
    problemLayout->addSpacing(8);
    sections->addWidget(m_problemRow);

    // 4. Details and preview
    m_detail = WidgetParts::plainLabel();
    m_detail->setObjectName(u"detail"_s);
    m_detail->setWordWrap(true);
    sections->addWidget(m_detail);
    m_previewCaption = WidgetParts::caption({}, u"previewCaption"_s);
    m_previewCaption->setContentsMargins(0, 6, 0, 0);
    sections->addWidget(m_previewCaption);
    m_preview = WidgetParts::plainLabel();
    m_preview->setObjectName(u"preview"_s);
    // render() measures the text with this label's font, so a font set here also decides where the
    // preview is cut.
    m_preview->setFont(QFont(u"monospace"_s));
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setContentsMargins(0, 3, 0, 0);
    sections->addWidget(m_preview);
    m_pausedLine = WidgetParts::plainLabel();
    m_pausedLine->setObjectName(u"pausedLine"_s);
    m_pausedLine->setContentsMargins(0, 4, 0, 0);
    sections->addWidget(m_pausedLine);
    m_lastSeenLine = WidgetParts::caption({}, u"lastSeenInTeams"_s);
    m_lastSeenLine->setWordWrap(true);
    m_lastSeenLine->setContentsMargins(0, 4, 0, 0);
    sections->addWidget(m_lastSeenLine);
    // The trailing ellipsis is removed from the second text, so that it reads as plain words.
    const QString accessibilityAction = DesktopTexts::current().accessibilityAction;
    m_openAccessibility = WidgetParts::smallButton(accessibilityAction, QString(accessibilityAction).remove(u'\u2026'),
                                                   u"openAccessibility"_s);
    // Asks for the permission first, then opens the settings where it can be granted. The
    // refresh() afterwards shows whatever state the coordinator holds at that moment.
    connect(m_openAccessibility, &QPushButton::clicked, this, [this] {
        TeamsAccessibility::requestAccessibilityPermission(m_environment.platform().accessibility);
        TeamsAccessibility::openAccessibilitySettings(m_environment.platform().workspace);
        refresh();
    });
    sections->addSpacing(6);
    sections->addWidget(m_openAccessibility);

    // 5. Manual override
    m_resume = WidgetParts::smallButton(u"Resume automatic updates"_s, u"Resume automatic status updates"_s,
                                        u"resumeButton"_s);
    m_resume->setDefault(true);
    // The button is not hidden here; it goes once the coordinator's state leaves
    // manualOverrideDetected and stateChanged brings a new render().
    connect(m_resume, &QPushButton::clicked, this, [this] { m_environment.coordinator().resumeAfterManualOverride(); });
    sections->addWidget(m_resume);

    // 6. Warnings
    m_warnings = new QWidget;
    // An empty container that lasts as long as the window; render() replaces the rows inside it.
    m_warnings->setObjectName(u"warnings"_s);
    m_warningsLayout = new QVBoxLayout(m_warnings);
    m_warningsLayout->setContentsMargins(0, 0, 0, 0);
    sections->addWidget(m_warnings);
    sections->addSpacing(8);
    sections->addWidget(WidgetParts::divider());
    sections->addSpacing(8);

    // 8. Controls
    m_syncSwitch = new QCheckBox(u"Sync Spotify to Teams"_s);
    m_syncSwitch->setObjectName(u"syncSwitch"_s);
    // The toggled signal also comes when render() calls setChecked(), and without the check that
    // would count as the user switching syncing.
    connect(m_syncSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rendering)
            m_environment.coordinator().setEnabled(on);
    });
    sections->addWidget(m_syncSwitch);
    sections->addSpacing(10);
    auto *sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(8);
    QLabel *sourceLabel = WidgetParts::plainLabel(u"Source"_s);
    sourceRow->addWidget(sourceLabel);
    m_sourcePicker = new QComboBox;
    m_sourcePicker->setObjectName(u"sourcePicker"_s);
    m_sourcePicker->setAccessibleName(u"Source"_s);
    sourceLabel->setBuddy(m_sourcePicker);
    // The items go in before the handler is connected, or selecting the first one automatically
    // would overwrite the stored source.
    for (const PresenceSourceKind kind : PresenceSourceKinds::allCases())
        m_sourcePicker->addItem(PresenceSourceKinds::displayName(kind), QVariant::fromValue(int(kind)));
    // render() may leave the picker without a selection, index -1, when the stored kind is not
    // among the items; nothing is stored then.
    connect(m_sourcePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_rendering && index >= 0)
            m_environment.settings().setSourceKind(PresenceSourceKind(m_sourcePicker->itemData(index).toInt()));
    });
    sourceRow->addWidget(m_sourcePicker, 1);
    sections->addLayout(sourceRow);

    m_spotifyRow = new AccountConnectionRow(AccountConnectionRow::spotify(m_environment));
    // A connection attempt can end with the account as it was, so its end refreshes the window
    // apart from connectedChanged.
    connect(m_spotifyRow, &AccountConnectionRow::attemptEnded, this, &MenuBarWindow::refresh);
    sections->addWidget(m_spotifyRow);

    auto *targetRow = new QHBoxLayout;
    targetRow->setContentsMargins(0, 10, 0, 0);
    targetRow->setSpacing(8);
    QLabel *targetLabel = WidgetParts::plainLabel(u"Status in"_s);
    // The two pickers line up.
    const int labelWidth = std::max(sourceLabel->sizeHint().width(), targetLabel->sizeHint().width());
    sourceLabel->setFixedWidth(labelWidth);
    targetLabel->setFixedWidth(labelWidth);
    targetRow->addWidget(targetLabel);
    m_targetPicker = new QComboBox;
    m_targetPicker->setObjectName(u"targetPicker"_s);
    m_targetPicker->setAccessibleName(u"Status in"_s);
    targetLabel->setBuddy(m_targetPicker);
    // Only the targets offered on this desktop are listed, so a stored target outside them shows
    // as no selection.
    for (const StatusTargetKind kind : StatusTargetKinds::offeredCases())
        m_targetPicker->addItem(StatusTargetKinds::displayName(kind), QVariant::fromValue(int(kind)));
    connect(m_targetPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_rendering && index >= 0)
            m_environment.settings().setStatusTarget(StatusTargetKind(m_targetPicker->itemData(index).toInt()));
    });
    targetRow->addWidget(m_targetPicker, 1);
    sections->addLayout(targetRow);
    m_microsoftRow = new AccountConnectionRow(AccountConnectionRow::microsoft(m_environment));
    connect(m_microsoftRow, &AccountConnectionRow::attemptEnded, this, &MenuBarWindow::refresh);
    sections->addWidget(m_microsoftRow);
    // Why the account cannot be connected, beside the button it disables.
    m_microsoftProblem = WidgetParts::caption({}, u"microsoftProblem"_s);
    sections->addWidget(m_microsoftProblem);
    sections->addStretch();

    m_content = content;
    m_scroll = new QScrollArea;
    m_scroll->setFocusPolicy(Qt::NoFocus); // a container, not a stop for Tab
    m_scroll->setWidget(content);
    // The content takes the width of the view, and with the horizontal scroll bar off nothing
    // wider could be reached; that is why render() cuts long titles to a width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // 9. Footer
    auto *footer = new QWidget;
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(14, 10, 14, 10);
    footerLayout->setSpacing(6);
    m_launchAtLogin = new QCheckBox(u"Launch at login"_s);
    m_launchAtLogin->setObjectName(u"launchAtLogin"_s);
    m_launchAtLogin->setAccessibleName(u"Launch at login"_s);
    connect(m_launchAtLogin, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rendering)
            m_environment.loginItem().setEnabled(on);
    });
    footerLayout->addWidget(m_launchAtLogin);
    auto *footerRow = new QHBoxLayout;
    auto *settings = WidgetParts::smallButton(u"Settings\u2026"_s, u"Open Settings"_s, u"settingsLink"_s);
    settings->setFlat(true);
    // The window only announces the request; opening the settings, the setup or quitting is up to
    // whoever is connected to these signals.
    connect(settings, &QPushButton::clicked, this, &MenuBarWindow::settingsRequested);
    auto *setup = WidgetParts::smallButton(u"Set Up\u2026"_s, u"Open setup"_s, u"setupButton"_s);
    connect(setup, &QPushButton::clicked, this, &MenuBarWindow::setupRequested);
    auto *quit = WidgetParts::smallButton(u"Quit"_s, u"Quit Brevito"_s, u"quitButton"_s);
    connect(quit, &QPushButton::clicked, this, &MenuBarWindow::quitRequested);
    footerRow->addWidget(settings);
    footerRow->addWidget(setup);
    footerRow->addStretch();
    footerRow->addWidget(quit);
    footerLayout->addLayout(footerRow);

    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(m_scroll);
    window->addWidget(WidgetParts::divider());
    window->addWidget(footer);
}

// True when losing the focus closed the window less than the given time ago: asked with 300, a
// close 120 ms back gives true and one 500 ms back gives false. Before the first such close the
// timer is invalid and the answer is false.
bool MenuBarWindow::closedByFocusLossWithin(qint64 milliseconds) const
{
    return m_closedByFocusLoss.isValid() && !m_closedByFocusLoss.hasExpired(milliseconds);
}

void MenuBarWindow::changeEvent(QEvent *event)
{
    // The flag is only ever raised here; showEvent() lowers it for the next showing.
    QWidget::changeEvent(event);
    // The window manager may take a moment to give it the focus, or give it to our setup window instead.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_hadFocus = true;
}

void MenuBarWindow::keyPressEvent(QKeyEvent *event)
{
    // Hides without starting the focus-loss timer, so closedByFocusLossWithin() does not report
    // this close. Other keys get their usual handling.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Keeps the notice and draws the last snapshot again, without reading the environment. An empty
// value takes the notice away.
void MenuBarWindow::setNotice(const std::optional<QString> &notice)
{
    m_desktopNotice = notice;
    render(m_shown);
}

// Kept apart from the desktop notice because render() drops this one once another way of setting
// the status is ready.
void MenuBarWindow::setTeamsAppNotice(const std::optional<QString> &notice)
{
    m_teamsAppNotice = notice;
    render(m_shown);
}

void MenuBarWindow::refresh() { render(MenuBarSnapshot::of(m_environment)); }

// Sets every state-dependent widget from the snapshot and the two notices, not from the
// environment, so the sections agree with each other. It may be called repeatedly and with the
// same snapshot.
void MenuBarWindow::render(const MenuBarSnapshot &snapshot)
{
    m_rendering = true;
    // Kept for the notice setters, which pass m_shown itself back in; the assignment then leaves
    // it as it is.
    m_shown = snapshot;
    const AppState &state = snapshot.state;
    const bool manualOverride = state.kind() == AppState::Kind::manualOverrideDetected;

    const StateShown shownState = StateShown::of(state, snapshot.detail, snapshot.statusTarget);
    m_severityDot->setStyleSheet(
        u"background: %1; border-radius: 3px;"_s.arg(StateIcons::colour(shownState.severity).name()));
    m_stateTitle->setText(shownState.title);

    m_problemRow->setVisible(snapshot.configurationProblem.has_value());
    m_problemText->setText(snapshot.configurationProblem.value_or(QString()));

    m_detail->setVisible(shownState.detail.has_value());
    m_detail->setText(shownState.detail.value_or(QString()));
    // A status that is present but empty counts as no preview, which lets the paused line show
    // instead.
    const bool previews = snapshot.renderedStatus && !snapshot.renderedStatus->isEmpty();
    m_previewCaption->setVisible(previews);
    m_preview->setVisible(previews);
    m_previewCaption->setText(snapshot.previewCaption());
    // At most two lines, and the paused line one: a long title must not widen the window.
    const int width = fixedWidth - 2 * sectionMargin;
    const QString status = snapshot.renderedStatus.value_or(QString());
    // The label gets the shortened text, so the tooltip carries the whole of it.
    m_preview->setText(ElidedText::fit(status, m_preview->font(), width, 2));
    m_preview->setToolTip(WidgetParts::plainToolTip(status));
    // The paused line stands in for a missing preview, so the two are never visible together. The
    // lines below may dereference the presence only because this condition includes it.
    const bool paused = !previews && snapshot.presence && !snapshot.presence->isPlaying;
    m_pausedLine->setVisible(paused);
    const QString pausedText = paused ? u"Paused \u2014 "_s + snapshot.presence->trackName : QString();
    m_pausedLine->setText(ElidedText::fit(pausedText, m_pausedLine->font(), width, 1));
    m_pausedLine->setToolTip(WidgetParts::plainToolTip(pausedText));
    const auto lastSeen = snapshot.lastSeenLine();
    m_lastSeenLine->setVisible(lastSeen.has_value());
    m_lastSeenLine->setText(ElidedText::fit(lastSeen.value_or(QString()), m_lastSeenLine->font(), width, 2));
    m_lastSeenLine->setToolTip(WidgetParts::plainToolTip(lastSeen.value_or(QString())));
    m_openAccessibility->setVisible(state.kind() == AppState::Kind::teamsAccessibilityPermissionMissing);
    m_resume->setVisible(manualOverride);

    // takeAt() hands over the layout item without deleting it or its widget. The widget must be
    // deleted first, since the item is what leads to it, and at once, so that old rows do not
    // count in fitHeight().
    while (QLayoutItem *item = m_warningsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &warning : snapshot.warnings) {
        // Every label gets the same object name, so the rows differ by their text alone.
        QLabel *text = WidgetParts::caption({}, u"warning"_s);
        text->setText(warning);
        m_warningsLayout->addWidget(WidgetParts::symbolRow(
            StateIcons::symbol(StateIcons::Symbol::info, WidgetParts::secondaryText(palette())), text));
    }
    m_warnings->setVisible(!snapshot.warnings.isEmpty());

    const bool webAPI = snapshot.sourceKind == PresenceSourceKind::spotifyWebAPI;
    m_syncSwitch->setChecked(snapshot.syncEnabled);
    // A configuration problem blocks the switch only with the web API as source; a local source
    // with the same problem can still be switched.
    m_syncSwitch->setEnabled(!(snapshot.configurationProblem && webAPI));
    m_sourcePicker->setCurrentIndex(m_sourcePicker->findData(int(snapshot.sourceKind)));

    m_spotifyRow->setVisible(webAPI);
    m_spotifyRow->render(snapshot.spotifyConnected, snapshot.configurationProblem.has_value());
    m_targetPicker->setCurrentIndex(m_targetPicker->findData(int(snapshot.statusTarget)));
    m_microsoftRow->setVisible(snapshot.statusTarget == StatusTargetKind::microsoft365);
    // A problem is passed on even while the row is hidden, so a change of target shows the row in
    // its right state.
    m_microsoftRow->render(snapshot.microsoftConnected, snapshot.microsoftConfigurationProblem.has_value());
    m_microsoftProblem->setVisible(snapshot.statusTarget == StatusTargetKind::microsoft365
                                   && snapshot.microsoftConfigurationProblem.has_value());
    m_microsoftProblem->setText(snapshot.microsoftConfigurationProblem.value_or(QString()));

    m_launchAtLogin->setVisible(snapshot.loginItemSupported);
    m_launchAtLogin->setChecked(snapshot.loginItemEnabled);

    QStringList notices;
    // The advice to choose another way is none once another way is chosen and ready.
    const bool anotherWaySetsStatus = snapshot.statusTarget == StatusTargetKind::teamsBrowser
        || (snapshot.statusTarget == StatusTargetKind::microsoft365 && snapshot.microsoftConnected);
    // With microsoft365 chosen but not connected the advice stays; once connected it goes.
    // Choosing the browser removes it at once.
    if (m_teamsAppNotice && !anotherWaySetsStatus)
        notices.append(*m_teamsAppNotice);
    if (m_desktopNotice)
        notices.append(*m_desktopNotice);
    // The Teams notice comes first, and a blank line separates the two when both are there.
    m_notice->setText(notices.join(u"\n\n"_s));
    m_notice->setVisible(!notices.isEmpty());
    // Measured last, after every text and visibility is set, because hidden sections take no
    // height and wrapped ones depend on their text.
    fitHeight();
    m_rendering = false;
}

void MenuBarWindow::fitHeight()
{
    // As tall as the sections need, scrolling beyond the height a menu may
    // take; wrapped text needs its height for the width it gets, which the
    // size hint does not tell.
    const int wanted =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(fixedWidth) : m_content->sizeHint().height();
    m_scroll->setFixedHeight(std::min(wanted, maximumSectionsHeight));
    // The window shrinks or grows to the new height of the scroll area together with the divider
    // and footer.
    adjustSize();
}

void MenuBarWindow::showEvent(QShowEvent *event)
{
    // Focus from an earlier showing must not count, or the window could close before it becomes
    // active this time.
    m_hadFocus = false;
    QWidget::showEvent(event);
    // The checks run each time the window shows, and before refresh(), so what they change at once
    // is already in the snapshot; later results arrive through the connected signals.
    m_environment.performStartupChecks();
    refresh();
}

} // namespace brevito
