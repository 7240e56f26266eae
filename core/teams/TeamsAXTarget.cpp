// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsAXTarget.h"

#include "core/common/UnicodeText.h"
#include "core/log/Log.h"
#include "core/log/Redact.h"
#include "core/platform/Clock.h"
#include "core/platform/TextPaster.h"
#include "core/presence/PresenceTargetError.h"
#include "core/presence/UnicodeSanitizer.h"
#include "core/teams/AXPoll.h"
#include "core/teams/TeamsAccessibility.h"
#include "core/teams/TeamsAccessibilityError.h"
#include "core/teams/TeamsProcesses.h"
#include "core/teams/TeamsReadout.h"
#include "core/teams/TeamsSelectors.h"
#include "core/teams/TeamsSelfTest.h"
#include "core/teams/TeamsUI.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Reads, writes and clears the status message by operating Teams' profile menu. These operations
// run inside TeamsUI::exclusive and withRecovery, which closes the flyout, restores health and
// tries again after a PresenceTargetError. A write goes from menu to editor, replaces the text,
// applies both settings, presses Done and reads the result back. Only a verified write updates the
// remembered status and the lines under it, which read uses to recognise lines the user added.
// m_lock guards this memory, the settings and the warnings, and is not held while Teams is being
// operated.
constexpr double recoveryTimeout = 90;
constexpr double pollInterval = 0.08;
// Slept after each typed character, so 200 characters take at least 1.2 s.
constexpr double typingPause = 0.006;
const auto unreadable = u"<unreadable>"_s;

// How long the readout may take to fill in, both after a commit and when the menu is read.
constexpr double readoutWait = 4;

// Rounds down to whole milliseconds: 1.2349 s gives 1234.
qint64 millisecondsSince(Clock &clock, TimePoint start)
{
    return static_cast<qint64>(std::floor(secondsBetween(start, clock.now()) * 1000));
}

} // namespace

TeamsAXTarget::TeamsAXTarget(TeamsAccessibility &accessibility)
    : m_accessibility(accessibility), m_flyout(accessibility)
{ }

QString TeamsAXTarget::id() const { return u"microsoft-teams"_s; }

QString TeamsAXTarget::displayName() const { return u"Microsoft Teams"_s; }

// Only a missing permission and a Teams that is not running have a state of their own. The four
// other troubles share needsRecovery and differ in the reason text alone.
TargetAvailability TeamsAXTarget::availability()
{
    switch (m_accessibility.health()) {
    case TeamsHealth::permissionMissing: return TargetAvailability::permissionMissing();
    case TeamsHealth::notRunning: return TargetAvailability::appNotRunning();
    case TeamsHealth::noWindow: return TargetAvailability::needsRecovery(u"Teams has no open window"_s);
    case TeamsHealth::minimized: return TargetAvailability::needsRecovery(u"Teams is minimized"_s);
    case TeamsHealth::treeUnavailable:
        return TargetAvailability::needsRecovery(u"Teams' interface is not exposed yet"_s);
    case TeamsHealth::signedOut: return TargetAvailability::needsRecovery(u"Teams is signed out"_s);
    case TeamsHealth::healthy: return TargetAvailability::ready();
    }
    Q_UNREACHABLE();
    return TargetAvailability::ready();
}

QString TeamsAXTarget::clearAfter() const
{
    std::lock_guard guard(m_lock);
    return m_clearAfter;
}

void TeamsAXTarget::setClearAfter(const QString &label)
{
    std::lock_guard guard(m_lock);
    m_clearAfter = label;
}

bool TeamsAXTarget::showWhenMessaged() const
{
    std::lock_guard guard(m_lock);
    return m_showWhenMessaged;
}

void TeamsAXTarget::setShowWhenMessaged(bool shown)
{
    std::lock_guard guard(m_lock);
    m_showWhenMessaged = shown;
}

// Errors of other types are left to TargetFailure::of. A window that could not be reopened or
// unminimized leaves the switch and becomes transient, while the other kinds each map to a failure
// of their own.
TargetFailure TeamsAXTarget::classify(const std::exception &error) const
{
    const auto *teams = dynamic_cast<const TeamsAccessibilityError *>(&error);
    if (!teams)
        return TargetFailure::of(error);
    using Kind = TeamsAccessibilityError::Kind;
    switch (teams->kind()) {
    case Kind::treeUnavailable: return {TargetFailure::Kind::accessibilityTreeUnavailable, teams->errorDescription()};
    case Kind::permissionMissing:
        return {TargetFailure::Kind::accessibilityPermissionMissing, teams->errorDescription()};
    case Kind::notRunning: return {TargetFailure::Kind::teamsNotRunning, teams->errorDescription()};
    case Kind::signedOut: return {TargetFailure::Kind::teamsSignedOut, teams->errorDescription()};
    case Kind::couldNotReopenWindow:
    case Kind::couldNotUnminimize: break;
    }
    return {TargetFailure::Kind::transient, teams->errorDescription()};
}

QStringList TeamsAXTarget::lastWarnings() const
{
    std::lock_guard guard(m_lock);
    return m_lastWarnings;
}

std::optional<QString> TeamsAXTarget::lastAppliedStatus() const
{
    std::lock_guard guard(m_lock);
    return m_lastAppliedStatus;
}

void TeamsAXTarget::warn(const QString &warning)
{
    std::lock_guard guard(m_lock);
    m_lastWarnings.append(warning);
}

bool TeamsAXTarget::isShowingSignIn() { return m_accessibility.isShowingSignIn(); }

bool TeamsAXTarget::isMinimized() { return m_accessibility.isMinimized(); }

void TeamsAXTarget::handleTeamsRestart() { m_accessibility.handleTeamsRestart(); }

bool TeamsAXTarget::isFrontmost() { return TeamsProcesses::isFrontmost(m_accessibility.platform().workspace); }

bool TeamsAXTarget::isTeams(const RunningApplication &application) const
{
    return application.bundleIdentifier == TeamsProcesses::bundleIdentifier();
}

bool TeamsAXTarget::isTeamsRunning() { return TeamsProcesses::isRunning(m_accessibility.platform().workspace); }

std::optional<qint32> TeamsAXTarget::teamsPID() { return TeamsProcesses::pid(m_accessibility.platform().workspace); }

std::optional<QString> TeamsAXTarget::installedTeamsVersion()
{
    return TeamsProcesses::installedVersion(m_accessibility.platform().workspace);
}

// Uses an accessibility session of its own on the same platform services, not m_accessibility.
std::optional<SelectorSelfTestReport> TeamsAXTarget::runSelfTestIfIdle()
{
    TeamsAccessibility session(m_accessibility.platform(), TeamsSelectors::profileButton());
    return TeamsSelfTest(session).runIfIdle();
}

void TeamsAXTarget::prepare()
{
    TeamsUI::exclusive([this] { m_accessibility.ensureHealthy(recoveryTimeout); });
}

// `attempts` counts all tries, so 2 means one retry. The body is run again from its start and must
// not rely on anything an earlier try left open, which is why read, write and clear each begin
// with ensureHealthy and openProfileMenu. Exceptions of other types pass through without recovery.
template <typename Body> auto TeamsAXTarget::withRecovery(const QString &label, int attempts, Body body)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return body();
        } catch (const TeamsAccessibilityError &) {
            // Passed on at once, but a flyout of a Teams that quit is not remembered.
            m_flyout.closeFlyout();
            throw;
        } catch (const PresenceTargetError &error) {
            if (attempt >= attempts)
                throw;
            Log::teams().error(
                u"%1 failed (attempt %2): %3; recovering"_s.arg(label).arg(attempt).arg(Redact::error(error)));
            m_flyout.closeFlyout();
            try {
                m_accessibility.ensureHealthy(recoveryTimeout);
            } catch (const Error &) {
                // The next attempt reports what is still wrong.
            }
        }
    }
}

namespace {

// Sanitizing comes first because it can drop characters: the limit then applies to the text that
// is really typed. apply and deliveredForm share this path, as do restore and restoredForm, so a
// caller can compare a status read back with the form that was sent.
QString typedForm(const QString &status, UnicodeSanitizer::Blanks blanks)
{
    return UnicodeSanitizer::clamp(UnicodeSanitizer::sanitize(status, blanks).text,
                                   TeamsSelectors::statusCharacterLimit);
}

} // namespace

QString TeamsAXTarget::deliveredForm(const QString &status) const
{
    return typedForm(status, UnicodeSanitizer::Blanks::collapse);
}

QString TeamsAXTarget::restoredForm(const QString &status) const
{
    return typedForm(status, UnicodeSanitizer::Blanks::keep);
}

void TeamsAXTarget::apply(const QString &status) { writeExclusively(status, UnicodeSanitizer::Blanks::collapse); }

void TeamsAXTarget::restore(const QString &status) { writeExclusively(status, UnicodeSanitizer::Blanks::keep); }

void TeamsAXTarget::writeExclusively(const QString &status, UnicodeSanitizer::Blanks blanks)
{
    {
        std::lock_guard guard(m_lock);
        // Cleared once per call and not per attempt, so warnings from a failed first attempt are
        // still there after the second.
        m_lastWarnings.clear();
    }
    if (const auto sanitized = UnicodeSanitizer::sanitize(status, blanks); sanitized.wasModified())
        Log::teams().info(u"status text adjusted for delivery: %1 substituted, %2 dropped"_s.arg(sanitized.substituted)
                              .arg(sanitized.dropped));
    const QString delivered = typedForm(status, blanks);
    // Nothing left to type is a clear, with a recovery of its own.
    if (delivered.isEmpty())
        return clearStatus();
    // Entered only after the empty case is settled, since clearStatus enters TeamsUI::exclusive
    // itself.
    TeamsUI::exclusive([&] { withRecovery(u"apply status"_s, 2, [&] { write(delivered); }); });
}

// Absent means that Teams shows no message. A status that could not be determined is thrown as an
// error instead, so the two cannot be confused.
std::optional<QString> TeamsAXTarget::readCurrentStatus()
{
    return TeamsUI::exclusive([&] { return withRecovery(u"read status"_s, 2, [&] { return read(); }); });
}

void TeamsAXTarget::clearStatus()
{
    TeamsUI::exclusive([&] { withRecovery(u"clear status"_s, 2, [&] { clear(); }); });
}

// The order of the steps matters: each works on what the one before left open. The check box and
// the clear duration belong to the editor, so they come before Done, after which the editor is
// expected to be gone.
void TeamsAXTarget::write(const QString &delivered)
{
    Clock &clock = m_accessibility.platform().clock;
    const TimePoint start = clock.now();
    const auto phaseLine = [&](const QString &phase, TimePoint since) {
        Log::debug(Log::teams(), [&]() -> QString {
            return u"phase "_s % phase % u": "_s % QString::number(millisecondsSince(clock, since)) % u"ms"_s;
        });
    };
    try {
        // Kept outside the guarded steps, as this write has opened no flyout yet. The time taken
        // is logged whether the check succeeds or throws.
        m_accessibility.ensureHealthy(recoveryTimeout);
        phaseLine(u"ensureHealthy"_s, start);
    } catch (...) {
        phaseLine(u"ensureHealthy"_s, start);
        throw;
    }

    // Runs a part of the write; a failure is logged with the part's name and leaves the flyout closed.
    const auto guarded = [&](const QString &name, TimePoint partStart, const std::function<void()> &body) {
        try {
            body();
        } catch (const Error &error) {
            Log::teams().error(u"write FAILED at step %1 after %2ms: %3"_s.arg(name)
                                   .arg(millisecondsSince(clock, partStart))
                                   .arg(Redact::error(error)));
            m_flyout.closeFlyout();
            // Rethrows the same object, so withRecovery still sees which type it is and chooses
            // between giving up and another try.
            throw;
        }
    };
    const auto step = [&](const QString &name, const std::function<void()> &body) {
        const TimePoint stepStart = clock.now();
        guarded(name, stepStart, body);
        Log::debug(Log::teams(), [&]() -> QString {
            return u"write step "_s % name % u": ok in "_s % QString::number(millisecondsSince(clock, stepStart))
                % u"ms"_s;
        });
    };
    step(u"openFlyout"_s, [&] { m_flyout.openProfileMenu(); });
    step(u"openEditor"_s, [&] { openEditor(); });
    std::optional<AXElement> composeBox;
    step(u"findComposeBox"_s,
         [&] { composeBox = m_flyout.requireElement(TeamsSelectors::composeBox(), u"locating the status field"_s); });
    step(u"replaceText"_s, [&] { replaceText(*composeBox, delivered); });
    // Never fails on its own account, but Teams may quit under it.
    const TimePoint checkboxStart = clock.now();
    guarded(u"showWhenMessaged"_s, checkboxStart, [&] { applyShowWhenMessaged(); });
    phaseLine(u"showWhenMessaged"_s, checkboxStart);
    step(u"clearAfter"_s, [&] { applyClearAfter(); });
    QString restShown;
    step(u"commit"_s, [&] { restShown = commit(delivered); });

    // Reached only when commit has verified the text; a failed write leaves the earlier pair in
    // place. Both values change under one lock because linesAddedUnderOwnStatus compares them
    // together.
    std::lock_guard guard(m_lock);
    m_lastAppliedStatus = delivered;
    m_restUnderLastApplied = restShown;
}

// Handles three starting points: an editor that is already open, a menu with an edit button, and a
// menu with a "set status" item. The last two are activated until the compose box appears, for up
// to 5 s per attempt.
void TeamsAXTarget::openEditor()
{
    const auto &composeBox = TeamsSelectors::composeBox();
    // Taken before the first search, so that a control that was not found can be told from one
    // that Teams was too busy to report.
    const quint64 busyMark = AXElement::busyReplies();
    if (m_flyout.findElement(composeBox))
        return;
    QString label = u"editStatusButton"_s;
    auto control = m_flyout.findElement(TeamsSelectors::editStatusButton());
    if (!control) {
        label = u"setStatusItem"_s;
        control = m_flyout.findElement(TeamsSelectors::setStatusItem());
    }
    // The code below relies on reportMissing not returning, because it dereferences `control`.
    if (!control)
        TeamsFlyout::reportMissing(u"editStatusButton|setStatusItem"_s, u"opening the status editor"_s, std::nullopt,
                                   busyMark, m_flyout.isMenuShown());
    m_flyout.requirePid();
    const auto outcome =
        m_flyout.activate(*control, label, 5, [&] { return m_flyout.findElement(composeBox).has_value(); });
    if (!outcome.didSucceed())
        throw PresenceTargetError::activationFailed(label);
}

void TeamsAXTarget::typeText(const AXElement &composeBox, const QString &text)
{
    const Platform &platform = m_accessibility.platform();
    const AXKeyboard keyboard(platform.keys, m_flyout.requirePid());
    composeBox.setFocused(true);
    // The result is not used: after about a second the keys are sent even if focus was never
    // reported. An absent value counts as not focused.
    AXPoll::wait(platform.clock, 1, pollInterval, [&] { return composeBox.boolean(u"AXFocused"_s) == true; });

    // Command-A and Delete empty the box; otherwise the new text would be added to the old.
    keyboard.send(AXKeyboard::Key::a, AXKeyboard::commandFlag);
    keyboard.send(AXKeyboard::Key::deleteKey);

    // A box that reports its hint as its value counts as empty. The description is preferred to
    // the placeholder, and with neither only an empty value will do.
    const auto hint = composeBox.axDescription() ? composeBox.axDescription() : composeBox.placeholder();
    // Gives the deletion up to half a second to show before typing starts, and types anyway after
    // that. A box that has vanished ends the wait at once; replaceText then notices that the text
    // never arrived.
    AXPoll::wait(platform.clock, 0.5, pollInterval, [&] {
        const auto box = m_flyout.findElement(TeamsSelectors::composeBox());
        if (!box)
            return true;
        const QString value = UnicodeText::trimWhitespaceAndNewlines(box->value().value_or(QString()));
        return value.isEmpty() || value == hint;
    });

    // A character arrives as a view and not as a QChar, so it may span several UTF-16 units and
    // still goes out in one key event.
    UnicodeText::forEachCharacter(text, [&](QStringView character) {
        keyboard.type(character.toString());
        platform.clock.sleep(typingPause);
        return true;
    });
}

void TeamsAXTarget::replaceText(const AXElement &composeBox, const QString &text)
{
    const Platform &platform = m_accessibility.platform();
    if (platform.paster) {
        const TextPaster::Outcome outcome = platform.paster->replaceText(composeBox.raw(), text);
        // A failed paste is only logged, and typing is not tried in its place. The check below
        // decides, because what counts is the text found in the box.
        if (outcome != TextPaster::Outcome::pasted)
            Log::teams().error(u"pasting the status failed: %1"_s.arg(TextPaster::describe(outcome)));
    } else {
        typeText(composeBox, text);
    }
    // Looks the box up again on each poll instead of reading `composeBox`, so an element Teams has
    // replaced is not consulted.
    const auto currentValue = [&] {
        const auto box = m_flyout.findElement(TeamsSelectors::composeBox());
        return box ? box->value() : std::nullopt;
    };
    const bool accepted = AXPoll::wait(platform.clock, 3, pollInterval, [&] {
        const auto value = currentValue();
        // Only the value read is trimmed: a box holding "Song" and a line break matches "Song".
        return value && UnicodeText::trimWhitespaceAndNewlines(*value) == text;
    });
    if (accepted)
        return;
    // Taken after the polling, so only busy replies from the lookups below count towards the
    // reason reported.
    const quint64 busyMark = AXElement::busyReplies();
    const auto box = m_flyout.findElement(TeamsSelectors::composeBox());
    // Text typed after the menu closed went nowhere: no sign that Teams refused it.
    if (!box && !m_flyout.isMenuShown())
        TeamsFlyout::reportMissing(TeamsSelectors::composeBox(), u"typing the status"_s, busyMark, false);
    const QString readBack = (box ? box->value() : std::nullopt).value_or(unreadable);
    Log::teams().error(u"compose box did not accept the text; read back %1"_s.arg(Redact::status(readBack)));
    throw PresenceTargetError::verificationFailed(text, readBack);
}

// Every problem found here ends as a warning and a log line, not an exception, so the status is
// still saved when this setting cannot be applied.
void TeamsAXTarget::applyShowWhenMessaged()
{
    const auto &selector = TeamsSelectors::showWhenMessagedCheckbox();
    const auto checkbox = m_flyout.findElement(selector);
    if (!checkbox) {
        warn(u"Could not find the 'Show when people message me' checkbox."_s);
        Log::teams().error(u"showWhenMessagedCheckbox not found"_s);
        return;
    }
    const QString value = checkbox->value().value_or(QString());
    // Activating the box toggles it. From an unknown state that could produce the opposite of what
    // is wanted, so only a plain "0" or "1" is acted on.
    if (value != u"0" && value != u"1") {
        warn(u"'Show when people message me' could not be read, so it was left unchanged."_s);
        Log::teams().error(u"showWhenMessaged state unreadable (AXValue=\"%1\"); leaving unchanged"_s.arg(value));
        return;
    }
    // Read once into a local, so the wanted value and the log line agree even if the setting
    // changes meanwhile.
    const bool desired = showWhenMessaged();
    const QString wanted = desired ? u"1"_s : u"0"_s;
    if (value == wanted)
        return;
    const auto outcome = m_flyout.activate(*checkbox, u"showWhenMessagedCheckbox"_s, 2.5, [&] {
        const auto current = m_flyout.findElement(selector);
        return current && current->value() == wanted;
    });
    if (outcome.didSucceed()) {
        Log::teams().info(u"'Show when people message me' set to %1"_s.arg(desired ? u"true"_s : u"false"_s));
    } else {
        warn(u"'Show when people message me' could not be changed."_s);
        Log::teams().error(u"failed to toggle showWhenMessaged"_s);
    }
}

void TeamsAXTarget::applyClearAfter()
{
    const QString wanted = clearAfter();
    const auto &popupSelector = TeamsSelectors::clearAfterPopup();
    const auto popup = m_flyout.findElement(popupSelector);
    // A missing control is only warned about and the write goes on. One that is present but does
    // not take the wanted duration throws, which stops the write before Done is pressed.
    if (!popup) {
        Log::teams().error(u"clearAfterPopup not found; leaving Teams' default in place"_s);
        warn(u"Could not find the clear-duration control."_s);
        return;
    }
    // Compares the end of the title, so other words may stand before the duration: a title "Clear
    // after Today" matches "Today". A match leaves the menu unopened.
    if (popup->title().value_or(QString()).endsWith(wanted))
        return;
    const AXSelector option = TeamsSelectors::clearAfterOption(wanted);
    m_flyout.requirePid();
    const auto opened =
        m_flyout.activate(*popup, u"clearAfterPopup"_s, 3, [&] { return m_flyout.findElement(option).has_value(); });
    // Searched for again because the check above only tells that the option was there. If it has
    // gone since, the error is the same as for a popup that did not open.
    const auto item = opened.didSucceed() ? m_flyout.findElement(option) : std::nullopt;
    if (!item)
        throw PresenceTargetError::clearDurationUnavailable(wanted);
    m_flyout.requirePid();
    // Confirmed on the popup's own title, not on the option, so a press that merely closes the
    // list does not count as a choice.
    const auto chosen = m_flyout.activate(*item, u"clearAfterOption"_s, 3, [&] {
        const auto current = m_flyout.findElement(popupSelector);
        return current && current->title().value_or(QString()).endsWith(wanted);
    });
    if (!chosen.didSucceed())
        throw PresenceTargetError::clearDurationUnavailable(wanted);
    Log::teams().info(u"clear duration set to %1"_s.arg(wanted));
}

QString TeamsAXTarget::commit(const QString &text)
{
    const auto done = m_flyout.requireElement(TeamsSelectors::doneButton(), u"saving the status"_s);
    m_flyout.requirePid();
    // A press on Done proves nothing by itself; the compose box has to go away before the readout
    // is worth reading.
    const auto outcome = m_flyout.activate(done, u"doneButton"_s, 5,
                                           [&] { return m_flyout.isGoneFromOpenMenu(TeamsSelectors::composeBox()); });
    if (!outcome.didSucceed())
        throw PresenceTargetError::activationFailed(u"Done"_s);

    QString restShown;
    const auto readLine = [&]() -> std::optional<QString> {
        const auto readout = m_flyout.findElement(TeamsSelectors::statusReadout());
        if (!readout)
            return std::nullopt;
        const TeamsReadout shown = TeamsReadout::of(*readout);
        // Overwritten on each look. The wait ends with the look that finds a line, so this holds
        // the lines that belong to it.
        restShown = shown.rest();
        return shown.firstLine();
    };
    // Ends at the first line that appears, whatever it says; the comparison follows below.
    const auto readBack =
        AXPoll::waitForValue<QString>(m_accessibility.platform().clock, readoutWait, pollInterval, readLine);
    // Closed before the result is judged, so success, mismatch and an unreadable status all leave
    // no flyout behind.
    m_flyout.closeFlyout();
    // An absent readBack is unequal to any text, so it falls through to the last error.
    if (readBack == text) {
        Log::teams().info(u"status committed and verified: %1"_s.arg(Redact::status(text)));
        return restShown;
    }
    if (readBack) {
        Log::teams().error(
            u"post-commit mismatch: expected %1, read %2"_s.arg(Redact::status(text), Redact::status(*readBack)));
        throw PresenceTargetError::verificationFailed(text, *readBack);
    }
    Log::teams().error(u"could not read the status back after commit"_s);
    throw PresenceTargetError::verificationFailed(text, unreadable);
}

TeamsAXTarget::MenuStatus TeamsAXTarget::menuStatus()
{
    // The readout may still be filling in: its text, or the "set status" item,
    // tells what Teams shows.
    MenuStatus shown;
    // The result is not needed: each look overwrites `shown`, so after a timeout it describes the
    // last one.
    AXPoll::wait(m_accessibility.platform().clock, readoutWait, pollInterval, [&] {
        const auto readout = m_flyout.findElement(TeamsSelectors::statusReadout());
        shown.readoutShown = readout.has_value();
        const auto look = readout ? std::optional(TeamsReadout::of(*readout)) : std::nullopt;
        shown.readoutUnfilled = look && look->isUnfilled();
        shown.text = look ? look->firstLine() : std::nullopt;
        shown.rest = look ? look->rest() : QString();
        // Searched for only when there is no text, which saves a walk through the menu in the
        // common case.
        shown.setStatusShown = !shown.text && m_flyout.findElement(TeamsSelectors::setStatusItem()).has_value();
        return shown.text || shown.setStatusShown;
    });
    // These buttons suggest that a status exists although its text could not be read. They are
    // looked up once, and only when the wait brought no answer.
    if (!shown.text && !shown.setStatusShown)
        shown.statusControlsShown = m_flyout.findElement(TeamsSelectors::editStatusButton()).has_value()
            || m_flyout.findElement(TeamsSelectors::deleteStatusButton()).has_value();
    // Any part of the menu that was seen proves it open, so isMenuShown is asked only when nothing
    // was.
    shown.menuShown = shown.text || shown.setStatusShown || shown.readoutShown || m_flyout.isMenuShown();
    return shown;
}

// Teams' own note under the status stays as it was after Brevito's write;
// anything else there was written by the user, and is theirs to keep.
std::optional<QString> TeamsAXTarget::linesAddedUnderOwnStatus(const QString &line, const QString &rest) const
{
    std::lock_guard guard(m_lock);
    // A different line is not the status last applied, and an unchanged rest means that nothing
    // was added. Both give absent.
    if (line != m_lastAppliedStatus || rest == m_restUnderLastApplied)
        return std::nullopt;
    const QString &note = m_restUnderLastApplied;
    // With the note "Until 17:00", a rest of "back soon" above that note yields "back soon". When
    // the note is no longer at the end, the whole rest counts as added; an empty rest yields
    // absent.
    const QString added = note.isEmpty() || !rest.endsWith(note)
        ? rest
        : UnicodeText::trimWhitespaceAndNewlines(rest.chopped(note.size()));
    return added.isEmpty() ? std::nullopt : std::optional(added);
}

std::optional<QString> TeamsAXTarget::read()
{
    m_accessibility.ensureHealthy(recoveryTimeout);
    m_flyout.openProfileMenu();
    // Taken once the menu is open, so busy replies while opening it do not cast doubt on the
    // readout.
    const quint64 busyMark = AXElement::busyReplies();
    const MenuStatus shown = menuStatus();
    // Closed before the evaluation, since several of the ways out below throw.
    m_flyout.closeFlyout();
    // With neither readout nor "set status" item the status is unknown, and
    // taking it for "no message" would later wipe the user's own status; so
    // would a readout not yet filled in beside the controls of a status.
    if (shown.readoutUnfilled && shown.statusControlsShown) {
        Log::teams().error(u"the status readout was not filled in, though Teams holds a status"_s);
        throw PresenceTargetError::notReady(TargetAvailability::needsRecovery(u"the status readout is blank"_s));
    }
    // A blank readout while Teams refused to answer may hide those controls.
    const bool blankAnswered = shown.readoutShown && AXElement::busyReplies() == busyMark;
    // Tested before the plain return, which would otherwise drop the added lines. "Song" with
    // "back soon" under it is returned as one text of two lines.
    if (const auto added = shown.text ? linesAddedUnderOwnStatus(*shown.text, shown.rest) : std::nullopt) {
        Log::teams().info(u"lines were added under the status Brevito set"_s);
        return QString(*shown.text % u'\n' % *added);
    }
    // Without text this returns absent, and only on evidence: the "set status" item was there, or
    // a blank readout came with no busy reply.
    if (shown.text || shown.setStatusShown || blankAnswered)
        return shown.text;
    TeamsFlyout::reportMissing(TeamsSelectors::statusReadout(), u"reading the status"_s, busyMark, shown.menuShown);
}

void TeamsAXTarget::clear()
{
    m_accessibility.ensureHealthy(recoveryTimeout);
    m_flyout.openProfileMenu();
    const auto &deleteButton = TeamsSelectors::deleteStatusButton();
    // Covers the search for the button and the menu reading after it: one busy reply in either is
    // enough to doubt that there is nothing to delete.
    const quint64 busyMark = AXElement::busyReplies();
    const auto button = m_flyout.findElement(deleteButton);
    if (!button) {
        // Nothing to delete only when the menu says there is no status: one
        // still shown (the button has changed), a readout that tells nothing
        // or a Teams that did not answer would leave the text in place.
        const MenuStatus shown = menuStatus();
        const bool busy = AXElement::busyReplies() != busyMark;
        m_flyout.closeFlyout();
        // The "set status" item is enough. A readout without text counts only if neither the edit
        // nor the delete button is there: with an edit button beside it, the call ends in an error
        // instead of a silent success.
        const bool saysNoStatus = shown.setStatusShown || (shown.readoutShown && !shown.statusControlsShown);
        if (!shown.text && saysNoStatus && !busy)
            return;
        TeamsFlyout::reportMissing(deleteButton, u"clearing the status"_s, busyMark, shown.menuShown);
    }
    m_flyout.requirePid();
    // The status counts as cleared once the delete button is gone, for which each attempt has up
    // to 4 s.
    const auto outcome = m_flyout.activate(*button, u"deleteStatusButton"_s, 4,
                                           [&] { return m_flyout.isGoneFromOpenMenu(deleteButton); });
    // Comes before the outcome is checked, so a failed deletion does not leave the menu open for
    // the retry.
    m_flyout.closeFlyout();
    if (!outcome.didSucceed())
        throw PresenceTargetError::activationFailed(u"Delete status message"_s);
    Log::teams().info(u"status cleared"_s);
}

// Uses tryExclusive because a flyout that is open while another operation runs belongs to that
// operation and must not be closed under it.
void TeamsAXTarget::closeAbandonedFlyout()
{
    TeamsUI::tryExclusive([this] {
        if (m_flyout.isAnySurfaceOpen()) {
            Log::teams().info(u"closing a status flyout left open by a previous run"_s);
            m_flyout.closeFlyout();
        }
    });
}

} // namespace brevito
