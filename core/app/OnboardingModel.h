// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace brevito {

class AppEnvironment;

// The first-run setup's state and checks: the Accessibility permission and a
// running Teams, polled every second, and the Spotify check with the fix it
// offers. With the Microsoft 365 account as the status target, the signed-in
// account takes the place of the permission and the running Teams. Main
// thread only.
class OnboardingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasAccessibility READ hasAccessibility NOTIFY hasAccessibilityChanged)
    Q_PROPERTY(bool teamsRunning READ teamsRunning NOTIFY teamsRunningChanged)
    Q_PROPERTY(brevito::OnboardingModel::SourceCheck sourceCheck READ sourceCheck NOTIFY sourceCheckChanged)
    Q_PROPERTY(std::optional<brevito::OnboardingModel::RecoveryAction> recoveryAction READ recoveryAction NOTIFY
                   recoveryActionChanged)

public:
    // The result of the last Spotify check.
    class SourceCheck {
    public:
        enum class Kind { notChecked, checking, ready, failed };

        static SourceCheck notChecked() { return SourceCheck(Kind::notChecked); }
        static SourceCheck checking() { return SourceCheck(Kind::checking); }
        // What the current track would show; nothing when nothing plays.
        static SourceCheck ready(const std::optional<QString> &nowPlaying)
        {
            return SourceCheck(Kind::ready, nowPlaying);
        }
        static SourceCheck failed(const QString &message) { return SourceCheck(Kind::failed, message); }

        Kind kind() const { return m_kind; }
        // The status text of ready, the message of failed.
        const std::optional<QString> &text() const { return m_text; }

        friend bool operator==(const SourceCheck &, const SourceCheck &) = default;

    private:
        explicit SourceCheck(Kind kind, std::optional<QString> text = std::nullopt)
            : m_kind(kind), m_text(std::move(text))
        { }
        Kind m_kind;
        std::optional<QString> m_text;
    };

    enum class RecoveryAction { openAutomationSettings };

    static constexpr int pollIntervalMilliseconds = 1000;

    explicit OnboardingModel(AppEnvironment &environment, QObject *parent = nullptr);

    bool hasAccessibility() const { return m_hasAccessibility; }
    bool teamsRunning() const { return m_teamsRunning; }
    const SourceCheck &sourceCheck() const { return m_sourceCheck; }
    const std::optional<RecoveryAction> &recoveryAction() const { return m_recoveryAction; }
    // The status is set through the Microsoft 365 account rather than the Teams app.
    bool usesAccount() const;
    // Brevito may write the status: the account is signed in, or the Teams app may be driven.
    bool canReachTeams() const;
    // What the source step tells before a check: the player is not installed,
    // not running, or there and about to be asked.
    enum class SourceHint { notInstalled, notRunning, consent };
    SourceHint sourceHint() const;
    static QString hintText(SourceHint hint);
    // Teams can be reached and Spotify could be read; the Teams app may still be closed.
    bool canFinish() const;
    // A setup finished before may be closed with Finish whatever the checks say now.
    bool finishEnabled() const;
    bool isPolling() const { return m_timer.isActive(); }

    // Reads the permission and Teams again; tells only about what changed.
    void refresh();
    void startPolling();
    void stopPolling();
    QCoro::Task<> checkSource();
    void finish(bool startSyncing);

Q_SIGNALS:
    void hasAccessibilityChanged(bool value);
    void teamsRunningChanged(bool value);
    void sourceCheckChanged(const brevito::OnboardingModel::SourceCheck &value);
    void recoveryActionChanged(const std::optional<brevito::OnboardingModel::RecoveryAction> &value);

private:
    void setSourceCheck(const SourceCheck &check);
    void setRecoveryAction(const std::optional<RecoveryAction> &action);
    QCoro::Task<> judgeDeniedAutomation(QPointer<OnboardingModel> self);

    AppEnvironment &m_environment;
    bool m_hasAccessibility = false;
    bool m_teamsRunning = false;
    SourceCheck m_sourceCheck = SourceCheck::notChecked();
    std::optional<RecoveryAction> m_recoveryAction;
    QTimer m_timer;
};

} // namespace brevito
