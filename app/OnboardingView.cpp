// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/OnboardingView.h"

#include "app/AccountConnectionRow.h"
#include "app/StateIcons.h"
#include "app/WidgetParts.h"
#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/app/LoginItemService.h"
#include "core/common/DesktopTexts.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyAutomation.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsProcesses.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

QLabel *text(const QString &content, const QString &objectName = {}, bool secondary = true, double scale = 1.0)
{
    auto *label = WidgetParts::plainLabel(content);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    if (secondary)
        WidgetParts::makeSecondary(label);
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    return label;
}

QLabel *symbolLabel(const QIcon &icon)
{
    auto *label = WidgetParts::plainLabel();
    label->setPixmap(icon.pixmap(16, 16));
    label->setAlignment(Qt::AlignTop);
    return label;
}

} // namespace

OnboardingView::OnboardingView(AppEnvironment &environment, std::function<void()> onFinish, QWidget *parent)
    : QWidget(parent), m_environment(environment), m_model(environment), m_onFinish(std::move(onFinish))
{
    // Its usual size; on a short screen the window is shorter and the steps scroll.
    setMaximumSize(fixedWidth, fixedHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(WidgetParts::divider());

    auto *steps = new QWidget;
    auto *stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(24, 24, 24, 24);
    stepsLayout->setSpacing(22);
    m_accessibilityStep = new OnboardingStep(1, DesktopTexts::current().accessibilityStepTitle);
    m_accessibilityStep->setObjectName(u"step1"_s);
    buildAccessibilityStep(m_accessibilityStep);
    buildAccountContent(m_accessibilityStep);
    m_spotifyStep = new OnboardingStep(2, u"Connect Spotify"_s);
    m_spotifyStep->setObjectName(u"step2"_s);
    buildSpotifyStep(m_spotifyStep);
    m_teamsStep = new OnboardingStep(3, u"Microsoft Teams"_s);
    m_teamsStep->setObjectName(u"step3"_s);
    buildTeamsStep(m_teamsStep);
    stepsLayout->addWidget(m_accessibilityStep);
    stepsLayout->addWidget(m_spotifyStep);
    stepsLayout->addWidget(m_teamsStep);
    stepsLayout->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(steps);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll, 1);
    layout->addWidget(WidgetParts::divider());
    layout->addWidget(buildFooter());

    connect(&m_model, &OnboardingModel::hasAccessibilityChanged, this, &OnboardingView::render);
    connect(&m_model, &OnboardingModel::teamsRunningChanged, this, &OnboardingView::render);
    connect(&m_model, &OnboardingModel::sourceCheckChanged, this, &OnboardingView::render);
    connect(&m_model, &OnboardingModel::recoveryActionChanged, this, &OnboardingView::render);
    connect(&environment.settings(), &AppSettings::sourceKindChanged, this, &OnboardingView::render);
    connect(&environment.settings(), &AppSettings::statusTargetChanged, this, &OnboardingView::render);
    connect(&environment.microsoftAccount(), &AccountConnection::connectedChanged, this, &OnboardingView::render);
    render();
}

QWidget *OnboardingView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(14);
    auto *icon = WidgetParts::plainLabel();
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(StateIcons::symbol(StateIcons::Symbol::note, QColor(0x0a, 0x6c, 0xd6)).pixmap(26, 26));
    icon->setStyleSheet(u"background: rgba(10,132,255,0.12); border-radius: 10px;"_s);
    row->addWidget(icon);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *name = WidgetParts::plainLabel(u"Brevito"_s);
    QFont title = name->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setWeight(QFont::DemiBold);
    name->setFont(title);
    column->addWidget(name);
    column->addWidget(text(u"Shows what you're listening to as your Microsoft Teams status."_s));
    row->addLayout(column, 1);
    return header;
}

void OnboardingView::buildAccessibilityStep(OnboardingStep *step)
{
    m_accessibilityGranted = text(DesktopTexts::current().accessibilityStepDone, u"accessibilityGranted"_s);
    step->content()->addWidget(m_accessibilityGranted);
    m_accessibilityRequest = new QWidget;
    auto *request = new QVBoxLayout(m_accessibilityRequest);
    request->setContentsMargins(0, 0, 0, 0);
    request->setSpacing(10);
    request->addWidget(text(DesktopTexts::current().accessibilityStepIntro));
    auto *promise = new QHBoxLayout;
    promise->addWidget(
        symbolLabel(StateIcons::symbol(StateIcons::Symbol::shield, WidgetParts::secondaryText(palette()))));
    promise->addWidget(text(u"It never reads your messages, and it never takes your keyboard \u2014 updates happen in "
                            u"the background while you keep working."_s,
                            {}, true, 0.9),
                       1);
    request->addLayout(promise);
    auto *allow = new QPushButton(DesktopTexts::current().accessibilityStepAction);
    allow->setObjectName(u"allowAccessibility"_s);
    allow->setAccessibleName(u"Allow Accessibility access"_s);
    allow->setDefault(true);
    allow->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(allow, &QPushButton::clicked, this, [this] {
        TeamsAccessibility::requestAccessibilityPermission(m_environment.platform().accessibility);
        TeamsAccessibility::openAccessibilitySettings(m_environment.platform().workspace);
    });
    request->addWidget(allow);
    auto *switchOn = text(DesktopTexts::current().accessibilityStepFollowUp, {}, true, 0.9);
    switchOn->setTextFormat(Qt::RichText); // our own text, for the bold name
    request->addWidget(switchOn);
    step->content()->addWidget(m_accessibilityRequest);
}

void OnboardingView::buildAccountContent(OnboardingStep *step)
{
    m_account = new QWidget;
    m_account->setObjectName(u"account"_s);
    auto *account = new QVBoxLayout(m_account);
    account->setContentsMargins(0, 0, 0, 0);
    account->setSpacing(10);
    account->addWidget(text(u"Brevito sets your Teams status message through your Microsoft 365 work or school "
                            u"account, so the Teams app doesn't need to run on this computer. Personal Microsoft "
                            u"accounts can't set a status this way."_s));
    m_accountConnected = text(u"Connected. Brevito can update your status."_s, u"accountConnected"_s);
    account->addWidget(m_accountConnected);
    m_accountRow = new AccountConnectionRow(AccountConnectionRow::microsoft(m_environment));
    connect(m_accountRow, &AccountConnectionRow::attemptEnded, this, &OnboardingView::render);
    account->addWidget(m_accountRow);
    m_accountProblem = text({}, u"accountProblem"_s, false);
    account->addWidget(m_accountProblem);
    step->content()->addWidget(m_account);
}

void OnboardingView::buildSpotifyStep(OnboardingStep *step)
{
    step->content()->setSpacing(12);
    step->content()->addWidget(text(DesktopTexts::current().setupSourceIntro, {}, true, 0.9));
    auto *hint = new QHBoxLayout;
    hint->setSpacing(6);
    m_spotifyHintIcon = WidgetParts::plainLabel();
    m_spotifyHintIcon->setAlignment(Qt::AlignTop);
    m_spotifyHint = text({}, u"spotifyHint"_s, true, 0.9);
    hint->addWidget(m_spotifyHintIcon, 0, Qt::AlignTop);
    hint->addWidget(m_spotifyHint, 1);
    step->content()->addLayout(hint);

    auto *checkRow = new QHBoxLayout;
    checkRow->setSpacing(10);
    m_check = new QPushButton;
    m_check->setObjectName(u"checkButton"_s);
    m_check->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_check, &QPushButton::clicked, this, [this] { m_model.checkSource(); });
    m_checking = new QProgressBar;
    m_checking->setObjectName(u"checking"_s);
    m_checking->setRange(0, 0);
    m_checking->setMaximumWidth(60);
    checkRow->addWidget(m_check);
    checkRow->addWidget(m_checking);
    checkRow->addStretch();
    step->content()->addLayout(checkRow);

    m_failure = new QWidget;
    m_failure->setObjectName(u"failure"_s);
    auto *failure = new QVBoxLayout(m_failure);
    failure->setContentsMargins(0, 0, 0, 0);
    auto *failureRow = new QHBoxLayout;
    failureRow->addWidget(
        symbolLabel(StateIcons::symbol(StateIcons::Symbol::warning, StateIcons::colour(AppState::Severity::warning))));
    m_failureText = text({}, u"failureText"_s, false);
    failureRow->addWidget(m_failureText, 1);
    failure->addLayout(failureRow);
    m_openAutomation = new QPushButton(u"Open Automation Settings"_s);
    m_openAutomation->setObjectName(u"openAutomationSettings"_s);
    m_openAutomation->setAccessibleDescription(u"Opens System Settings, Privacy and Security, Automation"_s);
    m_openAutomation->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_openAutomation, &QPushButton::clicked, this,
            [this] { SpotifyAutomation::openAutomationSettings(m_environment.platform().workspace); });
    failure->addWidget(m_openAutomation);
    step->content()->addWidget(m_failure);

    m_preview = new QWidget;
    m_preview->setObjectName(u"preview"_s);
    m_preview->setAttribute(Qt::WA_StyledBackground);
    m_preview->setStyleSheet(u"#preview { background: rgba(142,142,147,0.16); border-radius: 6px; }"_s);
    auto *preview = new QVBoxLayout(m_preview);
    preview->setContentsMargins(10, 10, 10, 10);
    preview->setSpacing(3);
    preview->addWidget(text(u"Your Teams status will read"_s, {}, true, 0.9));
    m_previewText = WidgetParts::plainLabel();
    m_previewText->setObjectName(u"previewText"_s);
    m_previewText->setFont(QFont(u"monospace"_s));
    m_previewText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_previewText->setWordWrap(true);
    preview->addWidget(m_previewText);
    step->content()->addWidget(m_preview);
    m_nothingPlaying =
        text(u"Connected. Nothing is playing right now \u2014 start a track and your status will follow."_s,
             u"nothingPlaying"_s, true, 0.9);
    step->content()->addWidget(m_nothingPlaying);
}

void OnboardingView::buildTeamsStep(OnboardingStep *step)
{
    m_teamsRunning = text(u"Teams is running. Your status will update automatically \u2014 you can leave it in the "
                          u"background or minimised."_s,
                          u"teamsRunning"_s);
    step->content()->addWidget(m_teamsRunning);
    m_teamsNotRunning = new QWidget;
    m_teamsNotRunning->setObjectName(u"teamsNotRunning"_s);
    auto *notRunning = new QVBoxLayout(m_teamsNotRunning);
    notRunning->setContentsMargins(0, 0, 0, 0);
    notRunning->addWidget(text(u"Teams isn't running, so there's nothing to update yet. Start it and this will tick "
                               u"itself."_s));
    auto *open = new QPushButton(u"Open Microsoft Teams"_s);
    open->setObjectName(u"openTeams"_s);
    open->setAccessibleName(u"Open Microsoft Teams"_s);
    open->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(open, &QPushButton::clicked, this, [this] {
        Workspace &workspace = m_environment.platform().workspace;
        if (const auto url = workspace.urlForApplication(TeamsProcesses::bundleIdentifier()))
            workspace.openApplication(*url, {.activates = false}, [](std::optional<QString>) {});
    });
    notRunning->addWidget(open);
    step->content()->addWidget(m_teamsNotRunning);
}

QWidget *OnboardingView::buildFooter()
{
    auto *footer = new QWidget;
    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto *tray = new QHBoxLayout;
    tray->setSpacing(8);
    tray->addStretch();
    tray->addWidget(text(DesktopTexts::current().whereBrevitoLives, {}, true, 0.9));
    tray->addStretch();
    layout->addLayout(tray);
    m_launchAtLogin = new QCheckBox(u"Start Brevito when I log in"_s);
    m_launchAtLogin->setObjectName(u"launchAtLogin"_s);
    m_launchAtLogin->setAccessibleName(u"Start Brevito when I log in"_s);
    connect(m_launchAtLogin, &QCheckBox::toggled, this, [this](bool on) { m_environment.loginItem().setEnabled(on); });
    layout->addWidget(m_launchAtLogin);
    auto *buttons = new QHBoxLayout;
    auto *later = new QPushButton(u"Set up later"_s);
    later->setObjectName(u"setUpLater"_s);
    later->setAccessibleName(u"Set up later"_s);
    connect(later, &QPushButton::clicked, this, [this] { m_onFinish(); });
    m_finish = new QPushButton;
    m_finish->setObjectName(u"finishButton"_s);
    m_finish->setDefault(true);
    connect(m_finish, &QPushButton::clicked, this, [this] {
        m_model.finish(m_model.canFinish());
        m_onFinish();
    });
    buttons->addWidget(later);
    buttons->addStretch();
    buttons->addWidget(m_finish);
    layout->addLayout(buttons);
    return footer;
}

void OnboardingView::render()
{
    const bool account = m_model.usesAccount();
    const bool granted = m_model.hasAccessibility();
    m_accessibilityStep->setTitle(account ? u"Connect your Microsoft 365 account"_s
                                          : DesktopTexts::current().accessibilityStepTitle);
    m_accessibilityStep->setComplete(m_model.canReachTeams());
    m_accessibilityGranted->setVisible(!account && granted);
    m_accessibilityRequest->setVisible(!account && !granted);
    m_account->setVisible(account);
    const bool connected = m_environment.microsoftAccount().isConnected();
    const auto &problem = m_environment.microsoftAccount().configurationProblem();
    m_accountConnected->setVisible(connected);
    m_accountRow->render(connected, problem.has_value());
    m_accountProblem->setVisible(problem.has_value());
    m_accountProblem->setText(problem.value_or(QString()));

    using Kind = OnboardingModel::SourceCheck::Kind;
    const auto &check = m_model.sourceCheck();
    const bool ready = check.kind() == Kind::ready;
    m_spotifyStep->setComplete(ready);
    const auto hint = m_model.sourceHint();
    const QIcon hintIcon = hint == OnboardingModel::SourceHint::notInstalled
        ? StateIcons::symbol(StateIcons::Symbol::warning, StateIcons::colour(AppState::Severity::warning))
        : StateIcons::symbol(StateIcons::Symbol::info, WidgetParts::secondaryText(palette()));
    m_spotifyHintIcon->setPixmap(hintIcon.pixmap(16, 16));
    m_spotifyHint->setText(OnboardingModel::hintText(hint));
    const bool webAPI = m_environment.settings().sourceKind() == PresenceSourceKind::spotifyWebAPI;
    const QString checkLabel = ready ? u"Check again"_s : webAPI ? u"Check Connection"_s : u"Check Spotify"_s;
    m_check->setText(checkLabel);
    m_check->setAccessibleName(checkLabel);
    m_check->setDefault(!ready);
    m_check->setEnabled(check.kind() != Kind::checking);
    m_checking->setVisible(check.kind() == Kind::checking);
    m_failure->setVisible(check.kind() == Kind::failed);
    m_failureText->setText(check.kind() == Kind::failed ? check.text().value_or(QString()) : QString());
    m_openAutomation->setVisible(m_model.recoveryAction() == OnboardingModel::RecoveryAction::openAutomationSettings);
    m_preview->setVisible(ready && check.text().has_value());
    m_previewText->setText(ready ? check.text().value_or(QString()) : QString());
    m_nothingPlaying->setVisible(ready && !check.text().has_value());

    m_teamsStep->setVisible(!account);
    m_teamsStep->setComplete(m_model.teamsRunning());
    m_teamsRunning->setVisible(m_model.teamsRunning());
    m_teamsNotRunning->setVisible(!m_model.teamsRunning());

    m_launchAtLogin->setVisible(m_environment.loginItem().isSupported());
    const bool canFinish = m_model.canFinish();
    m_finish->setText(canFinish ? u"Start Syncing"_s : u"Finish"_s);
    m_finish->setAccessibleName(canFinish ? u"Start syncing"_s : u"Finish setup"_s);
    m_finish->setEnabled(m_model.finishEnabled());
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.startPolling();
    {
        const QSignalBlocker quiet(m_launchAtLogin);
        m_launchAtLogin->setChecked(m_environment.loginItem().isEnabled());
    }
    render();
}

void OnboardingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model.stopPolling();
}

} // namespace brevito
