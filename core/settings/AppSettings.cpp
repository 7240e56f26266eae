// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/settings/AppSettings.h"

#include "core/log/Log.h"
#include "core/platform/DefaultsDomain.h"

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

namespace Key {
// These strings are the names the values lie under in the store, and some differ from their
// constants, as pauseGrace does from "pauseGraceSeconds". Changing one cuts the setting off from
// what was saved under the old name.
const auto sourceKind = u"sourceKind"_s;
const auto statusTarget = u"statusTarget"_s;
const auto sourceChosenExplicitly = u"sourceChosenExplicitly"_s;
const auto statusTemplate = u"statusTemplate"_s;
const auto pauseGrace = u"pauseGraceSeconds"_s;
const auto debounce = u"debounceSeconds"_s;
const auto pollInterval = u"pollIntervalSeconds"_s;
const auto syncEnabled = u"syncEnabled"_s;
const auto clearAfter = u"clearAfter"_s;
const auto showWhenMessaged = u"showWhenMessaged"_s;
const auto hasCompletedOnboarding = u"hasCompletedOnboarding"_s;
const auto maskProfanity = u"maskProfanity"_s;
const auto spotifyClientID = u"spotifyClientID"_s;
const auto microsoftClientID = u"microsoftClientID"_s;
const auto microsoftTenant = u"microsoftTenant"_s;
} // namespace Key

// Handed to the sync engine by syncConfiguration; a fixed number with no key, so it is not a user
// setting.
constexpr double frontmostDeferCap = 30;
constexpr double longestDebounce = 3600;
constexpr double shortestPollInterval = 0.5;
constexpr double longestPollInterval = 3600;
const auto neverClear = u"Never"_s;

// Takes and returns the same reference so that the constructor can register the fallbacks while it
// initialises m_defaults, ahead of the first read. sourceKind is left out on purpose of the logic
// below: repairSourceKind takes a missing value as the sign that no source was ever stored.
DefaultsDomain &registered(DefaultsDomain &defaults)
{
    defaults.registerDefaults({
        {Key::statusTemplate, StatusTemplate::defaultTemplate()},
        {Key::pauseGrace, 300.0},
        {Key::debounce, 5.0},
        {Key::pollInterval, 3.0},
        {Key::syncEnabled, false},
        {Key::clearAfter, neverClear},
        {Key::showWhenMessaged, true},
        {Key::hasCompletedOnboarding, false},
        {Key::maskProfanity, true},
    });
    return defaults;
}

// A stored number of another type, or outside what the setting can mean (not
// finite, or out of its range), reads as the registered value.
double number(const DefaultsDomain &defaults, const QString &key, double lowest, double highest)
{
    const auto value = defaults.number(key);
    if (value && std::isfinite(*value) && *value >= lowest && *value <= highest)
        return *value;
    // Both bounds are inclusive, so a debounce of 3600 is kept, while a poll interval of 0.2 lies
    // below 0.5 and gives the registered 3. The lowest allowed value stands in if nothing is
    // registered. The store itself is left as it is; only the log tells of the replacement.
    const double fallback = defaults.registeredNumber(key).value_or(lowest);
    Log::app().error(u"the stored "_s % key % u" is not a number from "_s % QString::number(lowest) % u" to "_s
                     % QString::number(highest) % u"; using "_s % QString::number(fallback));
    return fallback;
}

} // namespace

// "Never" has to stay finite: the constructor reads the pause grace through number(), which
// refuses infinity but accepts the largest double, as that is also its upper bound.
QList<AppSettings::PauseGraceChoice> AppSettings::pauseGraceChoices()
{
    return {
        {u"30 seconds"_s, 30},
        {u"1 minute"_s, 60},
        {u"5 minutes"_s, 300},
        {u"15 minutes"_s, 900},
        {u"Never"_s, std::numeric_limits<double>::max()},
    };
}

// m_defaults must stay the first member declared, because its initialiser registers the fallbacks
// that the reads after it rely on. Members take the store's values once, here, so a later change
// made directly in the store does not reach them. A source that is missing or not recognised
// becomes spotifyLocal.
AppSettings::AppSettings(DefaultsDomain &defaults, QObject *parent)
    : QObject(parent), m_defaults(registered(defaults)),
      m_sourceKind(m_defaults.string(Key::sourceKind)
                           == PresenceSourceKinds::rawValue(PresenceSourceKind::spotifyWebAPI)
                       ? PresenceSourceKind::spotifyWebAPI
                       : PresenceSourceKind::spotifyLocal),
      m_statusTarget(storedStatusTarget(m_defaults)),
      m_statusTemplate(m_defaults.string(Key::statusTemplate).value_or(StatusTemplate::defaultTemplate())),
      m_pauseGrace(number(m_defaults, Key::pauseGrace, 0, std::numeric_limits<double>::max())),
      m_debounce(number(m_defaults, Key::debounce, 0, longestDebounce)),
      m_pollInterval(number(m_defaults, Key::pollInterval, shortestPollInterval, longestPollInterval)),
      m_syncEnabled(m_defaults.boolean(Key::syncEnabled).value_or(false)),
      m_clearAfter(m_defaults.string(Key::clearAfter).value_or(neverClear)),
      m_showWhenMessaged(m_defaults.boolean(Key::showWhenMessaged).value_or(false)),
      m_hasCompletedOnboarding(m_defaults.boolean(Key::hasCompletedOnboarding).value_or(false)),
      m_maskProfanity(m_defaults.boolean(Key::maskProfanity).value_or(false))
{ }

// The shared path of the setters, in fixed order: aboutToChange while the getters still give the
// old value, the assignment, the setting's own signal, then the write. A directly connected slot
// therefore sees the new value in the getter but still the old one in the store.
template <typename T, typename Signal, typename Persist>
void AppSettings::assign(T &member, const T &value, Signal changed, Persist persist)
{
    Q_EMIT aboutToChange();
    member = value;
    Q_EMIT(this->*changed)(member);
    persist(member);
}

// Needs no AppSettings object and reads the store afresh on each call, so it can differ from
// m_statusTarget while a change is being announced. Text that fromRawValue does not recognise ends
// as teamsApp.
StatusTargetKind AppSettings::storedStatusTarget(const DefaultsDomain &defaults)
{
    return StatusTargetKinds::fromRawValue(defaults.string(Key::statusTarget).value_or(QString()))
        .value_or(StatusTargetKind::teamsApp);
}

// Uses the same key and the same raw value form as setStatusTarget, so storedStatusTarget can read
// either. A call after construction leaves m_statusTarget unchanged.
void AppSettings::registerDefaultStatusTarget(DefaultsDomain &defaults, StatusTargetKind kind)
{
    defaults.registerDefaults({{Key::statusTarget, StatusTargetKinds::rawValue(kind)}});
}

void AppSettings::setStatusTarget(StatusTargetKind value)
{
    assign(m_statusTarget, value, &AppSettings::statusTargetChanged, [this](StatusTargetKind kind) {
        m_defaults.setString(Key::statusTarget, StatusTargetKinds::rawValue(kind));
    });
}

void AppSettings::setSourceKind(PresenceSourceKind value)
{
    assign(m_sourceKind, value, &AppSettings::sourceKindChanged, [this](PresenceSourceKind kind) {
        m_defaults.setString(Key::sourceKind, PresenceSourceKinds::rawValue(kind));
        // An ordinary call counts as the user's choice, and this flag later makes repairSourceKind
        // keep the Web API source even without credentials. During a repair the flag must stay
        // untouched, or an automatic move would pass for a choice.
        if (!m_isApplyingRepair)
            m_defaults.setBool(Key::sourceChosenExplicitly, true);
    });
}

void AppSettings::setStatusTemplate(const StatusTemplate &value)
{
    assign(m_statusTemplate, value, &AppSettings::statusTemplateChanged,
           [this](const StatusTemplate &t) { m_defaults.setString(Key::statusTemplate, t.raw()); });
}

void AppSettings::setPauseGrace(double value)
{
    assign(m_pauseGrace, value, &AppSettings::pauseGraceChanged,
           [this](double v) { m_defaults.setDouble(Key::pauseGrace, v); });
}

void AppSettings::setDebounce(double value)
{
    assign(m_debounce, value, &AppSettings::debounceChanged,
           [this](double v) { m_defaults.setDouble(Key::debounce, v); });
}

void AppSettings::setPollInterval(double value)
{
    assign(m_pollInterval, value, &AppSettings::pollIntervalChanged,
           [this](double v) { m_defaults.setDouble(Key::pollInterval, v); });
}

void AppSettings::setSyncEnabled(bool value)
{
    assign(m_syncEnabled, value, &AppSettings::syncEnabledChanged,
           [this](bool v) { m_defaults.setBool(Key::syncEnabled, v); });
}

void AppSettings::setClearAfter(const QString &value)
{
    assign(m_clearAfter, value, &AppSettings::clearAfterChanged,
           [this](const QString &v) { m_defaults.setString(Key::clearAfter, v); });
}

void AppSettings::setShowWhenMessaged(bool value)
{
    assign(m_showWhenMessaged, value, &AppSettings::showWhenMessagedChanged,
           [this](bool v) { m_defaults.setBool(Key::showWhenMessaged, v); });
}

void AppSettings::setHasCompletedOnboarding(bool value)
{
    assign(m_hasCompletedOnboarding, value, &AppSettings::hasCompletedOnboardingChanged,
           [this](bool v) { m_defaults.setBool(Key::hasCompletedOnboarding, v); });
}

void AppSettings::setMaskProfanity(bool value)
{
    assign(m_maskProfanity, value, &AppSettings::maskProfanityChanged,
           [this](bool v) { m_defaults.setBool(Key::maskProfanity, v); });
}

// A copy of the values at this moment; after a setting changes, the caller has to ask again.
SyncEngine::Configuration AppSettings::syncConfiguration() const
{
    return {.debounce = m_debounce, .pauseGrace = m_pauseGrace, .frontmostDeferCap = frontmostDeferCap};
}

// Decides from the store rather than from m_sourceKind, since only the store tells "never stored"
// from "stored as local". With nothing stored, credentials lead to the Web API and their absence
// to local, without a write of its own. A stored local source stays local whether or not
// credentials exist.
void AppSettings::repairSourceKind(bool hasWebAPICredentials)
{
    const auto webAPI = PresenceSourceKind::spotifyWebAPI;
    const auto local = PresenceSourceKind::spotifyLocal;
    const auto stored = PresenceSourceKinds::fromRawValue(m_defaults.string(Key::sourceKind).value_or(QString()));

    PresenceSourceKind decided = local;
    if (!stored) {
        if (hasWebAPICredentials) {
            m_defaults.setString(Key::sourceKind, PresenceSourceKinds::rawValue(webAPI));
            Log::coordinator().info(u"preserved the Spotify Web API source for an install that has credentials"_s);
            decided = webAPI;
        }
    } else if (*stored == webAPI) {
        // Either reason is enough to keep the Web API: usable credentials, or a user who picked it
        // and may not have signed in yet.
        if (hasWebAPICredentials || m_defaults.boolean(Key::sourceChosenExplicitly).value_or(false)) {
            decided = webAPI;
        } else {
            m_defaults.setString(Key::sourceKind, PresenceSourceKinds::rawValue(local));
            Log::coordinator().info(u"moved to the local source: the stored Web API source has no credentials"_s);
        }
    }

    // Without a difference no signal is sent, so observers hear only of real moves.
    if (decided == m_sourceKind)
        return;
    // Going through setSourceKind tells observers and updates the member; the flag around it holds
    // back the mark of an explicit choice.
    m_isApplyingRepair = true;
    setSourceKind(decided);
    m_isApplyingRepair = false;
}

namespace {

// The switch has no default label, so a compiler with switch warnings on can point out a new
// enumerator that lacks a key.
QString keyOf(AppSettings::Registration registration)
{
    switch (registration) {
    case AppSettings::Registration::spotifyClientID: return Key::spotifyClientID;
    case AppSettings::Registration::microsoftClientID: return Key::microsoftClientID;
    case AppSettings::Registration::microsoftTenant: return Key::microsoftTenant;
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace

// Read from the store on each call, with no member behind it. Trimming here also covers text that
// was stored without passing through the setter.
QString AppSettings::enteredRegistration(Registration registration) const
{
    return m_defaults.string(keyOf(registration)).value_or(QString()).trimmed();
}

// Text of blanks alone removes the key, so clearing the field leaves no entry behind. Unlike the
// other setters, this one sends no signal.
void AppSettings::setEnteredRegistration(Registration registration, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        m_defaults.remove(keyOf(registration));
    else
        m_defaults.setString(keyOf(registration), trimmed);
}

} // namespace brevito
