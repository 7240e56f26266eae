// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsSelectors.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/SimTreeApp.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

using Attributes = QList<std::pair<QString, QString>>;

// Pins down which accessibility elements the Teams selectors accept, how they compare text, and
// the names and descriptions they carry. The matching tests are driven by tables: a row gives the
// attributes of one element, the test puts that element into a SimTreeApp, and the selector is
// asked about it. The selectors test looks its selector up by name, then asks it directly and
// through a search of the tree. The locale test changes a setting of the whole process and has to
// put it back.
class TeamsSelectorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectors_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<bool>("matches");

        // The typed parameters let a row pass its attributes as a braced list, which could not be
        // streamed into newRow directly.
        const auto row = [](const char *name, const QString &selector, const Attributes &attributes, bool matches) {
            QTest::newRow(name) << selector << attributes << matches;
        };
        // The identifier is enough by itself: the description "Anything" would not match.
        row("profile button by identifier, any description", u"profileButton"_s,
            {{u"AXRole"_s, u"AXButton"_s},
             {u"AXDOMIdentifier"_s, u"idna-me-control-avatar-trigger"_s},
             {u"AXDescription"_s, u"Anything"_s}},
            true);
        // The description has to start with "Your profile"; the presence text after it may vary,
        // here ", status Busy".
        row("profile button by description", u"profileButton"_s,
            {{u"AXRole"_s, u"AXButton"_s}, {u"AXDescription"_s, u"Your profile, status Busy"_s}}, true);
        // The right identifier does not make up for a wrong role, unlike for the compose box
        // below.
        row("profile identifier on another role", u"profileButton"_s,
            {{u"AXRole"_s, u"AXGroup"_s}, {u"AXDOMIdentifier"_s, u"idna-me-control-avatar-trigger"_s}}, false);
        row("profile description is case-sensitive", u"profileButton"_s,
            {{u"AXRole"_s, u"AXButton"_s}, {u"AXDescription"_s, u"your profile"_s}}, false);
        // The dialog's description is compared without regard to case, while the profile button's
        // is not. The locale test below covers what that means for other languages.
        row("dialog described in capitals", u"profileDialog"_s,
            {{u"AXSubrole"_s, u"AXApplicationDialog"_s}, {u"AXDescription"_s, u"PROFILE MENU"_s}}, true);
        row("dialog described only as profile", u"profileDialog"_s,
            {{u"AXSubrole"_s, u"AXApplicationDialog"_s}, {u"AXDescription"_s, u"Profile"_s}}, false);
        row("readout", u"statusReadout"_s,
            {{u"AXRole"_s, u"AXTextField"_s}, {u"AXDescription"_s, u"Your current status message is Lunch"_s}}, true);
        row("readout of another role", u"statusReadout"_s,
            {{u"AXRole"_s, u"AXStaticText"_s}, {u"AXDescription"_s, u"Your current status message"_s}}, false);
        row("edit button", u"editStatusButton"_s,
            {{u"AXRole"_s, u"AXButton"_s}, {u"AXDescription"_s, u"Edit status message"_s}}, true);
        // Longer text is refused here, although the readout above accepts words after its fixed
        // beginning.
        row("edit button must match exactly", u"editStatusButton"_s,
            {{u"AXRole"_s, u"AXButton"_s}, {u"AXDescription"_s, u"Edit status message now"_s}}, false);
        row("delete button", u"deleteStatusButton"_s,
            {{u"AXRole"_s, u"AXButton"_s}, {u"AXDescription"_s, u"Delete status message"_s}}, true);
        row("set item by title in any case", u"setStatusItem"_s,
            {{u"AXRole"_s, u"AXMenuItem"_s}, {u"AXTitle"_s, u"SET STATUS MESSAGE"_s}}, true);
        // The set item may be a menu item or a button, and its name may be in the title or the
        // description. Another role with the same words is refused, as the next row shows.
        row("set item as a button by description", u"setStatusItem"_s,
            {{u"AXRole"_s, u"AXButton"_s}, {u"AXDescription"_s, u"Set status message"_s}}, true);
        row("set item of another role", u"setStatusItem"_s,
            {{u"AXRole"_s, u"AXStaticText"_s}, {u"AXTitle"_s, u"Set status message"_s}}, false);
        // With this identifier the role does not matter. Without it, the placeholder counts only
        // on an AXTextArea, so the text field two rows down is refused.
        row("compose box by identifier, any role", u"composeBox"_s,
            {{u"AXRole"_s, u"AXGroup"_s}, {u"AXDOMIdentifier"_s, u"status-note-compose"_s}}, true);
        row("compose box by placeholder", u"composeBox"_s,
            {{u"AXRole"_s, u"AXTextArea"_s}, {u"AXPlaceholderValue"_s, u"Use @ to mention someone in your status"_s}},
            true);
        row("compose placeholder on a text field", u"composeBox"_s,
            {{u"AXRole"_s, u"AXTextField"_s}, {u"AXPlaceholderValue"_s, u"mention someone in your status"_s}}, false);
        row("counter", u"characterCounter"_s, {{u"AXRole"_s, u"AXStaticText"_s}, {u"AXValue"_s, u"12 / 280"_s}}, true);
        // The blanks around the slash are part of the pattern: "12 / 280" matches and "12/280"
        // does not.
        row("counter without blanks", u"characterCounter"_s,
            {{u"AXRole"_s, u"AXStaticText"_s}, {u"AXValue"_s, u"12/280"_s}}, false);
        row("checkbox by title", u"showWhenMessagedCheckbox"_s,
            {{u"AXRole"_s, u"AXCheckBox"_s}, {u"AXTitle"_s, u"Show when people message me"_s}}, true);
        // The German title cannot match the English text, so the identifier alone has to carry
        // this row.
        row("checkbox by identifier in another language", u"showWhenMessagedCheckbox"_s,
            {{u"AXRole"_s, u"AXCheckBox"_s},
             {u"AXTitle"_s, u"Anzeigen, wenn mir jemand schreibt"_s},
             {u"AXDOMIdentifier"_s, u"checkbox-rd2"_s}},
            true);
        row("popup", u"clearAfterPopup"_s,
            {{u"AXRole"_s, u"AXPopUpButton"_s}, {u"AXTitle"_s, u"Clear status message after Today"_s}}, true);
        row("popup of another role", u"clearAfterPopup"_s,
            {{u"AXRole"_s, u"AXButton"_s}, {u"AXTitle"_s, u"Clear status message after Today"_s}}, false);
        row("done", u"doneButton"_s, {{u"AXRole"_s, u"AXButton"_s}, {u"AXTitle"_s, u"Done"_s}}, true);
        row("done in lower case", u"doneButton"_s, {{u"AXRole"_s, u"AXButton"_s}, {u"AXTitle"_s, u"done"_s}}, false);
        row("option by description", u"clearAfterOption(1 hour)"_s,
            {{u"AXRole"_s, u"AXMenuItem"_s}, {u"AXDescription"_s, u"1 hour"_s}}, true);
        row("option of another label", u"clearAfterOption(1 hour)"_s,
            {{u"AXRole"_s, u"AXMenuItem"_s}, {u"AXTitle"_s, u"4 hours"_s}}, false);
        // An element without attributes is a plain mismatch, not an error.
        row("nothing readable", u"doneButton"_s, {}, false);
    }

    void selectors()
    {
        QFETCH(QString, selector);
        QFETCH(Attributes, attributes);
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        // The node starts without attributes and gets just those of the row, so an attribute the
        // row leaves out is absent rather than empty.
        auto node = app.add(app.root(), {});
        for (const auto &[name, value] : attributes)
            node->set(name, value);

        // The option selector is built for "1 hour" because the rows look it up as
        // clearAfterOption(1 hour). A new selector needs an entry here before a row can name it.
        QList<AXSelector> all{TeamsSelectors::profileButton(),
                              TeamsSelectors::profileDialog(),
                              TeamsSelectors::statusReadout(),
                              TeamsSelectors::editStatusButton(),
                              TeamsSelectors::deleteStatusButton(),
                              TeamsSelectors::setStatusItem(),
                              TeamsSelectors::composeBox(),
                              TeamsSelectors::characterCounter(),
                              TeamsSelectors::showWhenMessagedCheckbox(),
                              TeamsSelectors::clearAfterPopup(),
                              TeamsSelectors::doneButton(),
                              TeamsSelectors::clearAfterOption(u"1 hour"_s)};
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const AXSelector &s) { return s.name == selector; });
        // A misspelt selector name in a row ends the test here, before the end iterator would be
        // dereferenced.
        QVERIFY(it != all.cend());
        QTEST(it->matches(app.element(sim.accessibility, node)), "matches");

        // The selector names every attribute its test reads: a search costs one call per element.
        app.resetCounters();
        // The search starts at the application and must agree with the direct match above, so a
        // row that expects false also proves that no other element in the tree matches.
        QTEST(it->find(AXElement::application(sim.accessibility, app.pid()), 45).has_value(), "matches");
        // The count is the same for rows that match and rows that do not. A selector that used an
        // attribute it does not name would need a further read and push the count above 2.
        QCOMPARE(app.counters().reads, 2);
    }

    void ignoringCaseFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("matches");
        QTest::newRow("English capitals") << QLocale(QLocale::English) << u"PROFILE MENU"_s << true;
        QTest::newRow("Turkish dotted capital I") << QLocale(QLocale::Turkish) << u"PROF\u0130LE MENU"_s << true;
        QTest::newRow("Turkish dotless capital I") << QLocale(QLocale::Turkish) << u"PROFILE MENU"_s << false;
    }

    void ignoringCaseFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, description);
        SimPlatform sim;
        SimTreeApp app(sim.desktop);
        auto node = app.add(app.root(), {});
        node->set(u"AXSubrole"_s, u"AXApplicationDialog"_s);
        node->set(u"AXDescription"_s, description);
        // A default-constructed QLocale takes the default in force now, so it has to be created
        // before setDefault replaces it.
        const QLocale before;
        QLocale::setDefault(locale);
        // The result is kept in a variable so that the old locale is back before QTEST runs. A
        // failing QTEST returns at once and would otherwise leave the row's locale to the tests
        // after it.
        const bool matches = TeamsSelectors::profileDialog().matches(app.element(sim.accessibility, node));
        QLocale::setDefault(before);
        QTEST(matches, "matches");
    }

    void catalogTexts()
    {
        // The label becomes part of both the name and the description, so reports can tell one
        // option from another.
        QCOMPARE(TeamsSelectors::clearAfterOption(u"Today"_s).name, u"clearAfterOption(Today)"_s);
        QCOMPARE(TeamsSelectors::clearAfterOption(u"Today"_s).describedAs,
                 u"AXMenuItem titled \"Today\" in the clear-duration popup"_s);
        QCOMPARE(TeamsSelectors::composeBox().describedAs,
                 u"element with AXDOMIdentifier \"status-note-compose\", or AXTextArea described \"\u2026mention "
                 u"someone in your status\""_s);
        QCOMPARE(TeamsSelectors::clearAfterOptions(),
                 (QStringList{u"Never"_s, u"Today"_s, u"1 hour"_s, u"4 hours"_s, u"This week"_s, u"Custom"_s}));
        QStringList surfaces;
        for (const auto &s : TeamsSelectors::ourStatusSurfaces())
            surfaces << s.name;
        // These lists are compared in order, so moving an entry fails the test just as removing
        // one does.
        QCOMPARE(surfaces, (QStringList{u"profileDialog"_s, u"composeBox"_s, u"statusReadout"_s}));
        QStringList editor;
        for (const auto &s : TeamsSelectors::editorSelectors())
            editor << s.name;
        QCOMPARE(editor, (QStringList{u"composeBox"_s, u"doneButton"_s, u"clearAfterPopup"_s, u"characterCounter"_s}));
    }

    void signInTitles_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("signIn");
        QTest::newRow("sign in, capitals") << std::optional<QString>(u"SIGN IN to Microsoft Teams"_s) << true;
        QTest::newRow("pick an account") << std::optional<QString>(u"Pick an account"_s) << true;
        // Only the em dash form counts as a login window; the next row has the same words with a
        // hyphen and is refused.
        QTest::newRow("login with em dash") << std::optional<QString>(u"Microsoft Teams \u2014 Login"_s) << true;
        QTest::newRow("login with hyphen") << std::optional<QString>(u"Microsoft Teams - Login"_s) << false;
        QTest::newRow("chat window") << std::optional<QString>(u"Chat | Microsoft Teams"_s) << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        // A window without a title is treated like one with an empty title: neither points to a
        // sign-in.
        QTest::newRow("absent") << std::optional<QString>() << false;
    }

    void signInTitles()
    {
        QFETCH(std::optional<QString>, title);
        QTEST(TeamsSelectors::titleIndicatesSignIn(title), "signIn");
    }
};

QTEST_GUILESS_MAIN(TeamsSelectorsTest)
#include "tst_teamsselectors.moc"
