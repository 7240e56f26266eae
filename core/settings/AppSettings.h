// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/PresenceSourceKind.h"
#include "core/presence/StatusTargetKind.h"
#include "core/presence/StatusTemplate.h"
#include "core/sync/SyncEngine.h"

#include <QList>
#include <QObject>

namespace brevito {

class DefaultsDomain;

// The user's preferences. Every assignment notifies observers (also when the
// value did not change) and is then written through to the defaults store.
class AppSettings : public QObject {
    Q_OBJECT

public:
    struct PauseGraceChoice {
        QString label;
        double seconds;
        friend bool operator==(const PauseGraceChoice &, const PauseGraceChoice &) = default;
    };

    // The choices offered for the pause grace; "Never" is the largest finite double.
    static QList<PauseGraceChoice> pauseGraceChoices();

    // The target a desktop offers first, unless the user chose: registered
    // before the settings are read.
    static void registerDefaultStatusTarget(DefaultsDomain &defaults, StatusTargetKind kind);
    // The chosen target as stored, for adapters that read it from any thread.
    static StatusTargetKind storedStatusTarget(const DefaultsDomain &defaults);

    // Reads every value; writes nothing.
    explicit AppSettings(DefaultsDomain &defaults, QObject *parent = nullptr);

    PresenceSourceKind sourceKind() const { return m_sourceKind; }
    // The stored choice, else the one the desktop registered, else the Teams app.
    StatusTargetKind statusTarget() const { return m_statusTarget; }
    const StatusTemplate &statusTemplate() const { return m_statusTemplate; }
    double pauseGrace() const { return m_pauseGrace; }
    double debounce() const { return m_debounce; }
    double pollInterval() const { return m_pollInterval; }
    bool syncEnabled() const { return m_syncEnabled; }
    const QString &clearAfter() const { return m_clearAfter; }
    bool showWhenMessaged() const { return m_showWhenMessaged; }
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    bool maskProfanity() const { return m_maskProfanity; }

    void setSourceKind(PresenceSourceKind value);
    void setStatusTarget(StatusTargetKind value);
    void setStatusTemplate(const StatusTemplate &value);
    void setPauseGrace(double value);
    void setDebounce(double value);
    void setPollInterval(double value);
    void setSyncEnabled(bool value);
    void setClearAfter(const QString &value);
    void setShowWhenMessaged(bool value);
    void setHasCompletedOnboarding(bool value);
    void setMaskProfanity(bool value);

    SyncEngine::Configuration syncConfiguration() const;

    // App registrations the user entered (empty: none). The environment and
    // the values built in win over them; they are read at start-up.
    enum class Registration { spotifyClientID, microsoftClientID, microsoftTenant };
    QString enteredRegistration(Registration registration) const;
    void setEnteredRegistration(Registration registration, const QString &value);

    // Moves installs whose stored source no longer fits the credentials that
    // exist, without marking the source as the user's choice.
    void repairSourceKind(bool hasWebAPICredentials);

Q_SIGNALS:
    // Sent before any property changes.
    void aboutToChange();

    void sourceKindChanged(brevito::PresenceSourceKind value);
    void statusTargetChanged(brevito::StatusTargetKind value);
    void statusTemplateChanged(const brevito::StatusTemplate &value);
    void pauseGraceChanged(double value);
    void debounceChanged(double value);
    void pollIntervalChanged(double value);
    void syncEnabledChanged(bool value);
    void clearAfterChanged(const QString &value);
    void showWhenMessagedChanged(bool value);
    void hasCompletedOnboardingChanged(bool value);
    void maskProfanityChanged(bool value);

private:
    template <typename T, typename Signal, typename Persist>
    void assign(T &member, const T &value, Signal changed, Persist persist);

    DefaultsDomain &m_defaults;
    bool m_isApplyingRepair = false;
    PresenceSourceKind m_sourceKind;
    StatusTargetKind m_statusTarget;
    StatusTemplate m_statusTemplate;
    double m_pauseGrace;
    double m_debounce;
    double m_pollInterval;
    bool m_syncEnabled;
    QString m_clearAfter;
    bool m_showWhenMessaged;
    bool m_hasCompletedOnboarding;
    bool m_maskProfanity;
};

} // namespace brevito
