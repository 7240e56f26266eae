// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "app/GeneralSettingsTab.h"

#include "app/AccountConnectionRow.h"
#include "app/AppRegistrationsSection.h"
#include "app/WidgetParts.h"
#include "core/app/AccountConnection.h"
#include "core/app/AppEnvironment.h"
#include "core/app/LoginItemService.h"
#include "core/common/DesktopTexts.h"
#include "core/settings/AppSettings.h"
#include "core/teams/TeamsSelectors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Lets the user edit the stored settings, with widgets and settings kept in step in both
// directions. The constructor builds the sections, connects each editable widget to a setter and
// connects the change signals back to render(). render() copies the stored values into the widgets
// and holds m_rendering true meanwhile, so that the widgets' own change signals do not write those
// values back. A change made elsewhere, as in the menu window, therefore appears here too. The
// player picker exists only when a MediaPlayerPreference was passed in.
const QString followPlaying = u"Whichever is playing"_s;

// "org.mpris.MediaPlayer2.vlc" → "vlc".
QString playerName(const QString &busName) { return busName.section(u'.', 3); }

} // namespace

GeneralSettingsTab::GeneralSettingsTab(AppEnvironment &environment, std::optional<MediaPlayerPreference> players,
                                       QWidget *parent)
    : QWidget(parent), m_environment(environment), m_players(std::move(players))
{
    // The handlers below capture this reference. It names the environment's own settings object,
    // not a local one, so it stays valid after the constructor for as long as the environment
    // lives.
    AppSettings &settings = environment.settings();
    auto *layout = new QVBoxLayout(this);

    QFormLayout *source = WidgetParts::section(layout);
    m_source = new QComboBox;
    m_source->setObjectName(u"musicSource"_s);
    // Filled before the handler is connected: adding the first item to an empty combo box selects
    // it, and with m_rendering still false a connected handler would store that as the user's
    // choice. The other pickers that store on an index or text change keep the same order.
    for (const PresenceSourceKind kind : PresenceSourceKinds::allCases())
        m_source->addItem(PresenceSourceKinds::displayName(kind), int(kind));
    // An index of -1 means no selection, which render() sets when the stored value is not in the
    // list; there is no item data to store then. The enum travels through the item data as an int.
    connect(m_source, &QComboBox::currentIndexChanged, this, [this, &settings](int index) {
        if (!m_rendering && index >= 0)
            settings.setSourceKind(PresenceSourceKind(m_source->itemData(index).toInt()));
    });
    source->addRow(u"Music source"_s, m_source);
    m_sourceSummary = WidgetParts::caption({}, u"sourceSummary"_s);
    source->addRow(m_sourceSummary);
    if (m_players) {
        m_player = new QComboBox;
        m_player->setObjectName(u"playerPicker"_s);
        m_player->setAccessibleName(u"Preferred player"_s);
        // The activated signal comes from the user's choice and not from changes made in code, so
        // this handler needs no m_rendering check although render() empties and refills the list.
        connect(m_player, &QComboBox::activated, this,
                [this](int index) { m_players->prefer(m_player->itemData(index).toString()); });
        source->addRow(u"Preferred player"_s, m_player);
    }

    QFormLayout *timing = WidgetParts::section(layout, u"Timing"_s);
    m_pauseGrace = new QComboBox;
    m_pauseGrace->setObjectName(u"pauseGrace"_s);
    for (const auto &choice : AppSettings::pauseGraceChoices())
        m_pauseGrace->addItem(choice.label, choice.seconds);
    connect(m_pauseGrace, &QComboBox::currentIndexChanged, this, [this, &settings](int index) {
        if (!m_rendering && index >= 0)
            settings.setPauseGrace(m_pauseGrace->itemData(index).toDouble());
    });
    timing->addRow(u"Restore my status after"_s, m_pauseGrace);
    timing->addRow(WidgetParts::caption(u"How long playback can stay paused before your previous Teams status comes "
                                        u"back. Resuming sooner changes nothing."_s));
    auto *debounceRow = new QHBoxLayout;
    m_debounce = new QSlider(Qt::Horizontal);
    m_debounce->setObjectName(u"debounce"_s);
    // Whole seconds from 0 to 30; both steps are 1, so a click beside the handle moves it no
    // further than an arrow key does.
    m_debounce->setRange(0, 30);
    m_debounce->setSingleStep(1);
    m_debounce->setPageStep(1);
    m_debounce->setAccessibleName(u"Wait before updating, in seconds"_s);
    m_debounceValue = WidgetParts::plainLabel();
    m_debounceValue->setObjectName(u"debounceValue"_s);
    m_debounceValue->setFixedWidth(34);
    // The label is not set here. The setter's debounceChanged signal leads to render(), which
    // writes the new number beside the slider.
    connect(m_debounce, &QSlider::valueChanged, this, [this, &settings](int seconds) {
        if (!m_rendering)
            settings.setDebounce(double(seconds));
    });
    debounceRow->addWidget(m_debounce, 1);
    debounceRow->addWidget(m_debounceValue);
    timing->addRow(u"Wait before updating"_s, debounceRow);
    timing->addRow(WidgetParts::caption(u"Skipping through tracks makes one Teams update instead of many."_s));

    QFormLayout *teams = WidgetParts::section(layout, u"Teams"_s);
    m_target = new QComboBox;
    m_target->setObjectName(u"statusTarget"_s);
    for (const StatusTargetKind kind : StatusTargetKinds::offeredCases())
        m_target->addItem(StatusTargetKinds::displayName(kind), int(kind));
    connect(m_target, &QComboBox::currentIndexChanged, this, [this, &settings](int index) {
        if (!m_rendering && index >= 0)
            settings.setStatusTarget(StatusTargetKind(m_target->itemData(index).toInt()));
    });
    teams->addRow(u"Set my status in"_s, m_target);
    m_targetSummary = WidgetParts::caption({}, u"targetSummary"_s);
    teams->addRow(m_targetSummary);
    m_microsoft = new AccountConnectionRow(AccountConnectionRow::microsoft(environment));
    teams->addRow(m_microsoft);
    m_microsoftProblem = WidgetParts::caption({}, u"microsoftProblem"_s);
    teams->addRow(m_microsoftProblem);
    m_clearAfter = new QComboBox;
    m_clearAfter->setObjectName(u"clearAfter"_s);
    // "Custom" is left out of the choices. Options are stored by their text, not by a number, so
    // render() finds the current one with findText(), and a stored text not offered here shows no
    // selection.
    for (const QString &option : TeamsSelectors::clearAfterOptions()) {
        if (option != u"Custom"_s)
            m_clearAfter->addItem(option);
    }
    connect(m_clearAfter, &QComboBox::currentTextChanged, this, [this, &settings](const QString &option) {
        if (!m_rendering && !option.isEmpty())
            settings.setClearAfter(option);
    });
    teams->addRow(u"Clear my status after"_s, m_clearAfter);
    m_showWhenMessaged = new QCheckBox(u"Show my status when people message me"_s);
    m_showWhenMessaged->setObjectName(u"showWhenMessaged"_s);
    connect(m_showWhenMessaged, &QCheckBox::toggled, this, [this, &settings](bool on) {
        if (!m_rendering)
            settings.setShowWhenMessaged(on);
    });
    teams->addRow(m_showWhenMessaged);
    teams->addRow(WidgetParts::caption(DesktopTexts::current().showWhenMessagedNote));

    new AppRegistrationsSection(environment, layout);

    QFormLayout *login = WidgetParts::section(layout);
    // The form's parent is the widget around the whole section; hiding it takes the checkbox and
    // the error away together.
    m_loginSection = login->parentWidget();
    m_launchAtLogin = new QCheckBox(u"Launch at login"_s);
    m_launchAtLogin->setObjectName(u"launchAtLogin"_s);
    connect(m_launchAtLogin, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_rendering)
            m_environment.loginItem().setEnabled(on);
    });
    login->addRow(m_launchAtLogin);
    m_loginError = WidgetParts::caption({}, u"loginError"_s);
    WidgetParts::setTextColour(m_loginError, WidgetParts::errorText(m_loginError->palette()));
    login->addRow(m_loginError);
    layout->addStretch();

    // A braced list needs elements of one type, so only signals of the same signature can share
    // this loop; a signal with another signature needs a connect of its own.
    for (const auto signal : {&AppSettings::pauseGraceChanged, &AppSettings::debounceChanged})
        connect(&settings, signal, this, &GeneralSettingsTab::render);
    connect(&settings, &AppSettings::sourceKindChanged, this, &GeneralSettingsTab::render);
    connect(&settings, &AppSettings::clearAfterChanged, this, &GeneralSettingsTab::render);
    connect(&settings, &AppSettings::statusTargetChanged, this, &GeneralSettingsTab::render);
    connect(&environment.microsoftAccount(), &AccountConnection::connectedChanged, this, &GeneralSettingsTab::render);
    connect(&settings, &AppSettings::showWhenMessagedChanged, this, &GeneralSettingsTab::render);
    // The menu window's checkbox switches the same login item, so the state can change without
    // this tab's checkbox being touched.
    connect(&environment.loginItem(), &LoginItemService::isEnabledChanged, this, &GeneralSettingsTab::render);
    connect(&environment.loginItem(), &LoginItemService::lastErrorChanged, this, &GeneralSettingsTab::render);
    render();
}

// Brings every widget in line with the stored values. It may run at any time after construction,
// also as the result of a change made in this tab: the handler stores the value, the setting
// signals, and this finds the widget already showing it.
void GeneralSettingsTab::render()
{
    // Raised before the first widget changes and lowered after the last; a widget set outside this
    // span would store its value as if the user had chosen it.
    m_rendering = true;
    const AppSettings &settings = m_environment.settings();
    m_source->setCurrentIndex(m_source->findData(int(settings.sourceKind())));
    m_sourceSummary->setText(PresenceSourceKinds::summary(settings.sourceKind()));
    if (m_player) {
        // Built anew each time because players start and quit. The text is the short name, while
        // the item data keeps the full bus name that is stored and compared.
        m_player->clear();
        // Its data is an empty string, the value preferred() gives when no player is singled out,
        // so findData() below lands on this entry.
        m_player->addItem(followPlaying, QString());
        const QString preferred = m_players->preferred();
        const QStringList present = m_players->players();
        for (const QString &player : present)
            m_player->addItem(playerName(player), player);
        // A preferred player that has quit is still listed, so the choice stays visible: with
        // "org.mpris.MediaPlayer2.vlc" stored and not on the bus, the entry reads "vlc (not
        // running)".
        if (!preferred.isEmpty() && !present.contains(preferred))
            m_player->addItem(playerName(preferred) + u" (not running)"_s, preferred);
        m_player->setCurrentIndex(m_player->findData(preferred));
        // The preference matters to the local source alone, so the picker greys out for another
        // source but keeps showing the choice.
        m_player->setEnabled(settings.sourceKind() == PresenceSourceKind::spotifyLocal);
    }
    // A stored value that is none of the choices shows no selection.
    m_pauseGrace->setCurrentIndex(m_pauseGrace->findData(settings.pauseGrace()));
    // The slider holds whole seconds, the setting a double. A stored 2.6 shows as 3 and "3s", and
    // stays 2.6 in the settings until the user moves the slider, because m_rendering blocks the
    // write.
    m_debounce->setValue(int(std::lround(settings.debounce())));
    m_debounceValue->setText(QString::number(std::lround(settings.debounce())) + u"s"_s);
    m_target->setCurrentIndex(m_target->findData(int(settings.statusTarget())));
    m_targetSummary->setText(StatusTargetKinds::summary(settings.statusTarget()));
    const bool account = settings.statusTarget() == StatusTargetKind::microsoft365;
    const auto &problem = m_environment.microsoftAccount().configurationProblem();
    m_microsoft->setVisible(account);
    // Rendered even while hidden, so the row is already right when the target switches to
    // microsoft365.
    m_microsoft->render(m_environment.microsoftAccount().isConnected(), problem.has_value());
    m_microsoftProblem->setVisible(account && problem.has_value());
    m_microsoftProblem->setText(problem.value_or(QString()));
    m_clearAfter->setCurrentIndex(m_clearAfter->findText(settings.clearAfter()));
    m_showWhenMessaged->setChecked(settings.showWhenMessaged());
    const LoginItemService &login = m_environment.loginItem();
    m_loginSection->setVisible(login.isSupported());
    m_launchAtLogin->setChecked(login.isEnabled());
    // The error stays visible for as long as the login item reports one; lastErrorChanged brings
    // render() back when that changes.
    m_loginError->setVisible(login.lastError().has_value());
    m_loginError->setText(login.lastError().value_or(QString()));
    m_rendering = false;
}

void GeneralSettingsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Players come and go; the list is read again whenever the tab shows.
    render();
}

} // namespace brevito
