// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/teams/AXActivator.h"
#include "core/teams/AXSelector.h"

#include <optional>

namespace brevito {

class TeamsAccessibility;

// Navigation through Teams' profile menu: remembers the open menu, and the
// pop-over layer it opened in, so that searches look there and only walk the
// whole application when neither is known any more; opens the menu,
// activates controls, and closes every status surface again.
class TeamsFlyout {
public:
    explicit TeamsFlyout(TeamsAccessibility &accessibility) : m_accessibility(accessibility) { }

    // Flyout-first search: the remembered menu, then (dropping a menu that
    // missed) the pop-over layer, or all of Teams while no layer is known.
    std::optional<AXElement> findElement(const AXSelector &selector);
    // The flyout-first search, failing with elementNotFound (and a log line) when it misses.
    AXElement requireElement(const AXSelector &selector, const QString &stage);
    // Fails for a control that the searches since `busyMark` (a value of
    // AXElement::busyReplies()) did not find: with elementNotFound (logged);
    // or as a passing trouble when Teams failed to answer some read meanwhile,
    // or when the profile menu the control belongs to was no longer open.
    [[noreturn]] static void reportMissing(const AXSelector &selector, const QString &stage, quint64 busyMark,
                                           std::optional<bool> menuShown);
    [[noreturn]] static void reportMissing(const QString &name, const QString &stage,
                                           const std::optional<QString> &logLine, quint64 busyMark,
                                           std::optional<bool> menuShown);
    // The open profile menu: the remembered one while it is still there; none
    // while the profile button says it is closed; else looked for in the
    // pop-over layer, or all of Teams while no layer is known.
    std::optional<AXElement> openMenu();
    // Whether the profile menu is open now.
    bool isMenuShown();
    void openProfileMenu();
    // Escape until none of our status surfaces is shown (three tries).
    void closeFlyout();
    // Whether the control is no longer shown while the profile menu still is:
    // a Teams that quit, or a menu that closed on its own, shows no control either.
    bool isGoneFromOpenMenu(const AXSelector &selector);
    // Whether one of our status surfaces is on screen now, or may be, unseen behind a busy reply.
    bool isAnySurfaceOpen();
    // Whether one of our status surfaces is seen now; a busy reply proves nothing either way.
    bool isAnySurfaceSeen();
    // Whether one of our status surfaces is found below root, or may be there unseen.
    static bool showsStatusSurface(const AXElement &root, int maxDepth);
    // Whether one of our status surfaces is seen below root; a busy reply proves nothing either way.
    static bool seesStatusSurface(const AXElement &root, int maxDepth);

    // Teams' pid, or TeamsAccessibilityError::notRunning.
    qint32 requirePid();
    std::optional<AXElement> application();
    // Activates a control of the open menu. Fails with
    // TeamsAccessibilityError::notRunning when Teams quit during the
    // activation, and as a passing trouble when the menu closed meanwhile.
    ActivationOutcome activate(const AXElement &control, const QString &label, double timeout,
                               const std::function<bool()> &expecting, const std::function<bool()> &reacting = {});

private:
    void closeWithProfileButton();
    // Activates any control; fails with TeamsAccessibilityError::notRunning when Teams quit meanwhile.
    ActivationOutcome press(const AXElement &control, const QString &label, double timeout,
                            const std::function<bool()> &expecting, const std::function<bool()> &reacting = {});
    // The layer the menu last opened in, while it still exists.
    std::optional<AXElement> surfaceLayer();
    // Runs the search in the surface layer once known, else in the whole application.
    bool searchSurfaces(bool (*search)(const AXElement &, int));

    TeamsAccessibility &m_accessibility;
    std::optional<AXElement> m_flyoutScope;
    std::optional<AXElement> m_surfaceLayer;
};

} // namespace brevito
