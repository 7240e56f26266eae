// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/PermissionsTab.h"

#include "app/StateIcons.h"
#include "app/WidgetParts.h"
#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/common/DesktopTexts.h"
#include "core/settings/AppSettings.h"
#include "core/spotify/SpotifyAuth.h"
#include "core/teams/TeamsAccessibility.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// The permission is read before any widget exists, so the render() that ends the constructor
// already shows the real state. The environment is kept by reference and must outlive the tab.
PermissionsTab::PermissionsTab(AppEnvironment &environment, QWidget *parent)
    : QWidget(parent), m_environment(environment),
      m_hasAccessibility(TeamsAccessibility::hasAccessibilityPermission(environment.platform().accessibility))
{
    auto *layout = new QVBoxLayout(this);

    QFormLayout *accessibility = WidgetParts::section(layout, u"Accessibility"_s);
    auto *statusRow = new QHBoxLayout;
    m_accessibilityIcon = WidgetParts::plainLabel();
    m_accessibilityStatus = WidgetParts::plainLabel();
    m_accessibilityStatus->setObjectName(u"accessibilityStatus"_s);
    statusRow->addWidget(m_accessibilityIcon);
    statusRow->addWidget(m_accessibilityStatus, 1);
    accessibility->addRow(u"Status"_s, statusRow);
    accessibility->addRow(WidgetParts::caption(DesktopTexts::current().accessibilityUse));
    m_openAccessibility = new QPushButton(DesktopTexts::current().accessibilityAction);
    m_openAccessibility->setObjectName(u"openAccessibility"_s);
    // The recheck right after the request catches a permission that is already in place. One
    // granted later in the system settings is picked up by the timer while the tab is shown.
    connect(m_openAccessibility, &QPushButton::clicked, this, [this] {
        TeamsAccessibility::requestAccessibilityPermission(m_environment.platform().accessibility);
        TeamsAccessibility::openAccessibilitySettings(m_environment.platform().workspace);
        recheck();
    });
    accessibility->addRow(m_openAccessibility);

    QFormLayout *automation = WidgetParts::section(layout, u"Automation"_s);
    automation->addRow(WidgetParts::caption(DesktopTexts::current().automationUse));
    m_automationRequired = WidgetParts::caption({}, u"automationRequired"_s);
    automation->addRow(u"Currently required"_s, m_automationRequired);

    QFormLayout *account = WidgetParts::section(layout, u"Spotify account"_s);
    m_connection = WidgetParts::caption({}, u"connection"_s);
    account->addRow(u"Connection"_s, m_connection);
    account->addRow(WidgetParts::caption(DesktopTexts::current().tokenStorage));
    m_disconnect = new QPushButton(u"Disconnect Spotify"_s);
    m_disconnect->setObjectName(u"disconnectSpotify"_s);
    // No render() is needed here: the row and the button follow the account's connectedChanged
    // signal, connected below.
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_environment.spotifyAccount().signOut(); });
    account->addRow(m_disconnect);
    layout->addStretch();

    // Only configured here. showEvent starts the timer and hideEvent stops it, so a hidden tab
    // does not poll.
    m_recheck.setInterval(recheckMilliseconds);
    connect(&m_recheck, &QTimer::timeout, this, &PermissionsTab::recheck);
    // These two signals need only render(), as it reads the source and the account afresh; the
    // Accessibility permission has no signal here and relies on recheck().
    connect(&environment.settings(), &AppSettings::sourceKindChanged, this, &PermissionsTab::render);
    connect(&environment.spotifyAccount(), &AccountConnection::connectedChanged, this, &PermissionsTab::render);
    render();
}

// The one place after construction that updates the cached permission. It renders even when the
// value is unchanged, which is harmless because render() only sets widget state.
void PermissionsTab::recheck()
{
    m_hasAccessibility = TeamsAccessibility::hasAccessibilityPermission(m_environment.platform().accessibility);
    render();
}

// Brings every changing widget in line with the cached permission, the settings and the account.
// It changes none of these, so it can be called at any time and any number of times.
void PermissionsTab::render()
{
    m_accessibilityIcon->setPixmap(
        (m_hasAccessibility
             ? StateIcons::symbol(StateIcons::Symbol::check, StateIcons::colour(AppState::Severity::active))
             : StateIcons::symbol(StateIcons::Symbol::cross, StateIcons::colour(AppState::Severity::error)))
            .pixmap(14, 14));
    const DesktopTexts &texts = DesktopTexts::current();
    // Accessibility matters only where the desktop drives Teams, as an app or in a browser. With
    // neither, the icon and the button are hidden and the status says so.
    const bool used = texts.drivesTeamsApp || texts.drivesTeamsInBrowser;
    m_accessibilityIcon->setVisible(used);
    // The unused case is tested first, so a missing permission is not reported as a problem on a
    // desktop that has no use for it.
    m_accessibilityStatus->setText(!used                    ? u"Not used on this desktop"_s
                                       : m_hasAccessibility ? texts.accessibilityGranted
                                                            : texts.accessibilityMissing);
    m_openAccessibility->setVisible(used && !m_hasAccessibility);
    // Automation is needed for just one source, the local Spotify app; with any other source kind
    // the row says No.
    m_automationRequired->setText(m_environment.settings().sourceKind() == PresenceSourceKind::spotifyLocal ? u"Yes"_s
                                                                                                            : u"No"_s);
    const bool connected = m_environment.spotifyAccount().isConnected();
    // A store failure counts only while connected. Connected with a failure gives the "this
    // session only" text, naming the secret store; not connected gives "Not connected" whether or
    // not there was a failure.
    const bool kept = !m_environment.spotifyAccount().storeFailure();
    m_connection->setText(!connected ? u"Not connected"_s
                              : kept ? u"Connected"_s
                                     : u"Connected for this session only (%1 could not keep the sign-in)"_s.arg(
                                         DesktopTexts::current().secretStore));
    m_disconnect->setVisible(connected);
}

// Starting the timer does not fire it at once: the first recheck comes 2000 ms after the tab is
// shown, and until then the last known permission stays on display.
void PermissionsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_recheck.start();
}

void PermissionsTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_recheck.stop();
}

} // namespace brevito
