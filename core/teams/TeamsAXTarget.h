// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/PresenceTarget.h"
#include "core/presence/TeamsAppTarget.h"
#include "core/presence/UnicodeSanitizer.h"
#include "core/teams/TeamsFlyout.h"

#include <QStringList>
#include <mutex>

namespace brevito {

class TeamsAccessibility;

// Sets, reads and clears the Teams status message the way a person would,
// through the profile menu and the status editor, verifying every step by
// reading the tree back and leaving the flyout closed on every path.
class TeamsAXTarget : public PresenceTarget, public TeamsAppTarget {
public:
    explicit TeamsAXTarget(TeamsAccessibility &accessibility);

    QString id() const override;
    QString displayName() const override;
    TargetAvailability availability() override;
    std::optional<QString> readCurrentStatus() override;
    void apply(const QString &status) override;
    void clearStatus() override;
    void prepare() override;

    QString clearAfter() const;
    void setClearAfter(const QString &label) override;
    bool showWhenMessaged() const;
    void setShowWhenMessaged(bool shown) override;
    QStringList lastWarnings() const override;
    TargetFailure classify(const std::exception &error) const override;
    // Sanitised and fitted to the limit, as a write types it.
    QString deliveredForm(const QString &status) const override;
    // The same, but with the user's blanks kept.
    QString restoredForm(const QString &status) const override;
    void restore(const QString &status) override;
    std::optional<QString> lastAppliedStatus() const override;

    TeamsAccessibility &accessibility() const { return m_accessibility; }

    bool isTeams(const RunningApplication &application) const override;
    bool isTeamsRunning() override;
    std::optional<qint32> teamsPID() override;
    std::optional<QString> installedTeamsVersion() override;
    void handleTeamsRestart() override;
    bool isShowingSignIn() override;
    bool isMinimized() override;
    bool isFrontmost() override;
    void closeAbandonedFlyout() override;
    std::optional<SelectorSelfTestReport> runSelfTestIfIdle() override;

private:
    template <typename Body> auto withRecovery(const QString &label, int attempts, Body body);

    void writeExclusively(const QString &status, UnicodeSanitizer::Blanks blanks);
    // One attempt at typing a text already in the form Teams keeps.
    void write(const QString &delivered);
    std::optional<QString> read();
    void clear();
    void openEditor();
    // Puts the text in, typed or pasted as the platform can, and reads it back.
    void replaceText(const AXElement &composeBox, const QString &text);
    void typeText(const AXElement &composeBox, const QString &text);
    void applyShowWhenMessaged();
    void applyClearAfter();
    QString commit(const QString &text); // returns what the readout shows under the status
    std::optional<QString> linesAddedUnderOwnStatus(const QString &line, const QString &rest) const;
    // What the open profile menu tells of the status, once its readout has had
    // time to fill in.
    struct MenuStatus {
        std::optional<QString> text;
        QString rest;
        bool setStatusShown = false;
        bool readoutShown = false;
        bool readoutUnfilled = false;
        // The edit or delete control: Teams holds a status, whatever the readout shows.
        bool statusControlsShown = false;
        bool menuShown = false;
    };
    MenuStatus menuStatus();
    void warn(const QString &warning);

    TeamsAccessibility &m_accessibility;
    TeamsFlyout m_flyout;

    mutable std::mutex m_lock; // guards the fields below, set from the main thread
    QString m_clearAfter = QStringLiteral("Never");
    bool m_showWhenMessaged = true;
    QStringList m_lastWarnings;
    std::optional<QString> m_lastAppliedStatus;
    QString m_restUnderLastApplied; // what the readout showed under it, after the write
};

} // namespace brevito
