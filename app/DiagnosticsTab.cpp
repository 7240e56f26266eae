// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/DiagnosticsTab.h"

#include "app/WidgetParts.h"
#include "core/app/AppEnvironment.h"
#include "core/common/DesktopTexts.h"
#include "core/coordinator/PresenceCoordinator.h"
#include "core/coordinator/TeamsVersionTracker.h"
#include "core/settings/AppSettings.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsProcesses.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Shows which Teams version is installed and verified, how reachable Teams is, and the outcome of
// a self-test the user can start. The constructor builds the widgets once, and changing text then
// goes through render(), which reads the environment afresh instead of keeping copies. render()
// runs at the end of construction, when the tab shows, when the coordinator's last self-test or
// the status target changes, and at both ends of a run. m_isRunning ties the button, the busy bar
// and the running coroutine together.
QString healthName(TeamsHealth health)
{
    switch (health) {
    case TeamsHealth::permissionMissing: return u"permissionMissing"_s;
    case TeamsHealth::notRunning: return u"notRunning"_s;
    case TeamsHealth::noWindow: return u"noWindow"_s;
    case TeamsHealth::minimized: return u"minimized"_s;
    case TeamsHealth::treeUnavailable: return u"treeUnavailable"_s;
    case TeamsHealth::signedOut: return u"signedOut"_s;
    case TeamsHealth::healthy: return u"healthy"_s;
    }
    // No default case above, so a compiler can warn when a new enumerator lacks a name; a value
    // outside the list gives an empty label.
    return {};
}

} // namespace

DiagnosticsTab::DiagnosticsTab(AppEnvironment &environment, QWidget *parent)
    : QWidget(parent), m_environment(environment)
{
    auto *layout = new QVBoxLayout(this);
    QFormLayout *teams = WidgetParts::section(layout, u"Microsoft Teams"_s);
    m_installed = WidgetParts::caption({}, u"installedVersion"_s);
    m_verified = WidgetParts::caption({}, u"verifiedVersion"_s);
    m_health = WidgetParts::caption({}, u"health"_s);
    teams->addRow(u"Installed version"_s, m_installed);
    teams->addRow(u"Last verified version"_s, m_verified);
    teams->addRow(u"Accessibility"_s, m_health);

    QFormLayout *selfTest = WidgetParts::section(layout, u"Selector self-test"_s);
    auto *runRow = new QHBoxLayout;
    m_run = new QPushButton;
    m_run->setObjectName(u"runSelfTest"_s);
    connect(m_run, &QPushButton::clicked, this, &DiagnosticsTab::runSelfTest);
    m_running = new QProgressBar;
    // An empty range, 0 to 0, makes Qt draw a busy bar without a percentage, since the test
    // reports no progress here.
    m_running->setRange(0, 0);
    m_running->setMaximumWidth(60);
    runRow->addWidget(m_run);
    runRow->addWidget(m_running);
    runRow->addStretch();
    selfTest->addRow(runRow);
    selfTest->addRow(WidgetParts::caption(u"Opens and closes your Teams profile menu to check that every control the "
                                          u"automation needs is still where it expects. Nothing is saved."_s));
    // m_unavailable stays null where the desktop has no such text, so render() tests the pointer
    // before using it.
    if (const QString &unavailable = DesktopTexts::current().selfTestUnavailable; !unavailable.isEmpty()) {
        m_unavailable = WidgetParts::caption(unavailable, u"selfTestUnavailable"_s);
        selfTest->addRow(m_unavailable);
    }
    m_report = WidgetParts::plainLabel();
    m_report->setObjectName(u"selfTestReport"_s);
    QFont monospace(u"monospace"_s);
    monospace.setPointSizeF(monospace.pointSizeF() * 0.85);
    m_report->setFont(monospace);
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_report->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_reportArea = new QScrollArea;
    m_reportArea->setFocusPolicy(Qt::NoFocus);
    m_reportArea->setWidget(m_report);
    m_reportArea->setWidgetResizable(true);
    m_reportArea->setMaximumHeight(130);
    selfTest->addRow(m_reportArea);
    layout->addStretch();

    // Neither the versions nor the health has a signal connected here; they are as fresh as the
    // last render().
    connect(&environment.coordinator(), &PresenceCoordinator::lastSelfTestChanged, this, &DiagnosticsTab::render);
    connect(&environment.settings(), &AppSettings::statusTargetChanged, this, &DiagnosticsTab::render);
    render();
}

void DiagnosticsTab::render()
{
    Workspace &workspace = m_environment.platform().workspace;
    m_installed->setText(TeamsProcesses::installedVersion(workspace).value_or(u"not installed"_s));
    m_verified->setText(
        TeamsVersionTracker(m_environment.platform().defaults).lastVerifiedVersion().value_or(u"never"_s));
    m_health->setText(healthName(m_environment.accessibility().health()));
    m_run->setText(m_isRunning ? u"Running\u2026"_s : u"Run self-test"_s);
    const DesktopTexts &texts = DesktopTexts::current();
    const StatusTargetKind target = m_environment.settings().statusTarget();
    // A desktop that drives the Teams app can test whatever the target is. One that drives only
    // Teams in the browser can test just while the browser is the target: with microsoft365 chosen
    // there, the button is disabled and the reason shows.
    const bool testable =
        texts.drivesTeamsApp || (texts.drivesTeamsInBrowser && target == StatusTargetKind::teamsBrowser);
    m_run->setEnabled(!m_isRunning && testable);
    if (m_unavailable)
        m_unavailable->setVisible(!testable);
    m_running->setVisible(m_isRunning);
    const auto &report = m_environment.coordinator().lastSelfTest();
    m_reportArea->setVisible(report.has_value());
    m_report->setText(report ? report->summary() : QString());
}

void DiagnosticsTab::showEvent(QShowEvent *event)
{
    // Teams may have been installed, updated or closed while the tab was hidden.
    QWidget::showEvent(event);
    render();
}

void DiagnosticsTab::runSelfTest()
{
    // Set before render() so that the button is already disabled when the run starts and a second
    // click cannot start another.
    m_isRunning = true;
    render();
    // The lambda captures nothing: its object is gone once this statement ends, while parameters
    // live on in the coroutine's frame. The coordinator is held by reference and must outlive the
    // run.
    [](QPointer<DiagnosticsTab> self, PresenceCoordinator &coordinator) -> QCoro::Task<> {
        auto tested = coordinator.runSelfTestIfNeeded(true);
        co_await tested;
        // The tab may have been destroyed during the wait; the QPointer is then null and no member
        // may be touched.
        if (!self)
            co_return;
        self->m_isRunning = false;
        self->render();
    }(this, m_environment.coordinator());
}

} // namespace brevito
