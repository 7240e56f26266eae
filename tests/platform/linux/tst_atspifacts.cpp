// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What AT-SPI tells of an element, read as the attributes the Teams automation looks for.
#include "platform/linux/AtspiFacts.h"

#include <QTest>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

using State = AtspiFacts::State;

// Builds one element for a table row, with defaults that let the row name just what it tests.
// Leaving out text gives nullopt, an element with no text interface, while passing QString() gives
// an element whose text is empty.
AtspiFacts facts(const QString &role, QSet<State> states = {}, QHash<QString, QString> attributes = {},
                 const QString &name = {}, std::optional<QString> text = std::nullopt)
{
    AtspiFacts made;
    made.roleName = role;
    made.states = std::move(states);
    made.objectAttributes = std::move(attributes);
    made.name = name;
    made.text = std::move(text);
    return made;
}

// Flattens a result into one string, so that a single QString column can hold the expectation for
// text, numbers, flags and errors alike. The type is lost on the way: the number 1 and the text
// "1" both read "1", so the rows check what a value says and not which alternative holds it.
QString shown(const AXAttributeResult &result)
{
    // The value is looked at only on success; an error becomes "error" and its code, the form the
    // expected column uses too.
    if (result.error != AXErrorCode::success)
        return u"error %1"_s.arg(result.error);
    if (const auto *text = std::get_if<QString>(&result.value))
        return *text;
    if (const auto *number = std::get_if<double>(&result.value))
        return QString::number(*number);
    if (const auto *flag = std::get_if<bool>(&result.value))
        return *flag ? u"true"_s : u"false"_s;
    // No row expects this word, so a value of another type fails its row and doesn't pass
    // unnoticed.
    return u"other"_s;
}

// Has to keep the same wording as the error branch of shown(), as the two strings are compared
// directly.
const QString noValue = u"error %1"_s.arg(AXErrorCode::noValue);

} // namespace

// Checks how AtspiFacts turns a role, states, object attributes, name and text into attribute
// answers. Most cases are rows of one table: Qt Test calls the slot ending in _data first, then
// runs the slot of the same name once for each row. The remaining slots cover decoding state bits,
// recognising an element that is gone, and which reads an attribute asks for.
class TestAtspiFacts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attributesReadAsTheAutomationKnowsThem_data()
    {
        // Column names and types must match the QFETCH lines in the slot below; a mismatch shows
        // up only when the test runs, not when it compiles.
        QTest::addColumn<AtspiFacts>("element");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("expected");

        // The name-from attribute decides where a name is reported. A name from "attribute" is the
        // description, and one from "contents" or "related-element" is the title. The rows below
        // ask for both sides, since a name given in the wrong place as well would otherwise go
        // unnoticed.
        const QHash<QString, QString> fromLabel{{u"name-from"_s, u"attribute"_s}};
        const QHash<QString, QString> fromContent{{u"name-from"_s, u"contents"_s}};
        const QHash<QString, QString> fromLabelElement{{u"name-from"_s, u"related-element"_s}};

        QTest::newRow("button") << facts(u"push button"_s) << u"AXRole"_s << u"AXButton"_s;
        QTest::newRow("button opening a list")
            << facts(u"push button"_s, {}, {{u"haspopup"_s, u"listbox"_s}}) << u"AXRole"_s << u"AXPopUpButton"_s;
        // Having the haspopup attribute isn't enough: its value counts, and "false" leaves a plain
        // button.
        QTest::newRow("button saying it opens nothing")
            << facts(u"push button"_s, {}, {{u"haspopup"_s, u"false"_s}}) << u"AXRole"_s << u"AXButton"_s;
        QTest::newRow("one-line entry") << facts(u"entry"_s) << u"AXRole"_s << u"AXTextField"_s;
        QTest::newRow("multi-line entry") << facts(u"entry"_s, {State::multiLine}) << u"AXRole"_s << u"AXTextArea"_s;
        // A dialog is told from other groups by its subrole alone, so this row and the next belong
        // together.
        QTest::newRow("dialog role") << facts(u"dialog"_s) << u"AXRole"_s << u"AXGroup"_s;
        QTest::newRow("dialog subrole") << facts(u"dialog"_s) << u"AXSubrole"_s << u"AXApplicationDialog"_s;
        QTest::newRow("no subrole") << facts(u"push button"_s) << u"AXSubrole"_s << noValue;
        // An unknown role is still answered successfully, as AXUnknown, whereas an unknown
        // attribute is an error (last row).
        QTest::newRow("unknown role") << facts(u"tree table"_s) << u"AXRole"_s << u"AXUnknown"_s;

        QTest::newRow("aria-label is the description")
            << facts(u"push button"_s, {}, fromLabel, u"Edit status message"_s) << u"AXDescription"_s
            << u"Edit status message"_s;
        QTest::newRow("aria-label is no title")
            << facts(u"push button"_s, {}, fromLabel, u"Edit status message"_s) << u"AXTitle"_s << noValue;
        QTest::newRow("content is the title")
            << facts(u"push button"_s, {}, fromContent, u"Done"_s) << u"AXTitle"_s << u"Done"_s;
        QTest::newRow("content is no description")
            << facts(u"push button"_s, {}, fromContent, u"Done"_s) << u"AXDescription"_s << noValue;
        QTest::newRow("a label element is the title")
            << facts(u"check box"_s, {}, fromLabelElement, u"Show when people message me"_s) << u"AXTitle"_s
            << u"Show when people message me"_s;
        // For a frame the role outweighs name-from: the same "attribute" source that makes a
        // button's name its description gives a title here.
        QTest::newRow("a window's name is its title")
            << facts(u"frame"_s, {}, fromLabel, u"Teams - Chromium"_s) << u"AXTitle"_s << u"Teams - Chromium"_s;

        QTest::newRow("checked box") << facts(u"check box"_s, {State::checked}) << u"AXValue"_s << u"1"_s;
        // A missing checked state is a real answer, 0, and not noValue.
        QTest::newRow("unchecked box") << facts(u"check box"_s) << u"AXValue"_s << u"0"_s;
        QTest::newRow("entry text") << facts(u"entry"_s, {}, {}, {}, u"♪ Dreams"_s) << u"AXValue"_s << u"♪ Dreams"_s;
        // The text is present but empty here, and reads as noValue just like an element without a
        // text interface.
        QTest::newRow("empty entry") << facts(u"entry"_s, {}, {}, {}, QString()) << u"AXValue"_s << noValue;
        // A static element has its value from its name; no text is passed in this row.
        QTest::newRow("text leaf") << facts(u"static"_s, {}, {}, u"12 / 280"_s) << u"AXValue"_s << u"12 / 280"_s;
        QTest::newRow("no text interface") << facts(u"push button"_s) << u"AXValue"_s << noValue;

        QTest::newRow("DOM id") << facts(u"entry"_s, {}, {{u"id"_s, u"status-note-compose"_s}}) << u"AXDOMIdentifier"_s
                                << u"status-note-compose"_s;
        QTest::newRow("placeholder") << facts(u"entry"_s, {}, {{u"placeholder"_s, u"What's up?"_s}})
                                     << u"AXPlaceholderValue"_s << u"What's up?"_s;
        QTest::newRow("no placeholder") << facts(u"entry"_s) << u"AXPlaceholderValue"_s << noValue;
        QTest::newRow("expanded") << facts(u"push button"_s, {State::expanded}) << u"AXExpanded"_s << u"true"_s;
        // As with the check box, the absent state reads as false and not as a missing value.
        QTest::newRow("collapsed") << facts(u"push button"_s) << u"AXExpanded"_s << u"false"_s;
        QTest::newRow("minimized window") << facts(u"frame"_s, {State::iconified}) << u"AXMinimized"_s << u"true"_s;
        // attributeUnsupported says that the element has no such attribute at all, while noValue
        // says that it has one with nothing in it.
        QTest::newRow("windows of a button") << facts(u"push button"_s) << u"AXWindows"_s
                                             << u"error %1"_s.arg(AXErrorCode::attributeUnsupported);
        QTest::newRow("unknown attribute") << facts(u"push button"_s) << u"AXSelectedText"_s
                                           << u"error %1"_s.arg(AXErrorCode::attributeUnsupported);
    }

    void attributesReadAsTheAutomationKnowsThem()
    {
        QFETCH(AtspiFacts, element);
        QFETCH(QString, attribute);
        QFETCH(QString, expected);
        QCOMPARE(shown(element.attribute(attribute)), expected);
    }

    void statesComeFromBothWordsOfTheSet()
    {
        // checked (4) in the first word, has-popup (42) in the second.
        const QSet<State> states = AtspiFacts::statesFromBits({1u << 4, 1u << (42 - 32)});
        // Bit 10 of the second word must come out as 32 + 10 = 42; without the offset it would
        // read as 10. Comparing whole sets also catches any extra state.
        QCOMPARE(states, (QSet<State>{State::checked, static_cast<State>(42)}));
    }

    void anElementLetGoOfIsGone()
    {
        // Either sign is enough alone: the role "invalid" without any state, or the defunct state
        // on an otherwise ordinary role. The last line guards against calling every element gone.
        QVERIFY(facts(u"invalid"_s).isGone());
        QVERIFY(facts(u"push button"_s, {State::defunct}).isGone());
        QVERIFY(!facts(u"push button"_s).isGone());
    }

    void eachAttributeNeedsOnlyItsOwnReads()
    {
        // Compared exactly, so one further read would fail it; the next two lines test just the
        // text bit of the mask. The cast gives QCOMPARE the same type on both sides.
        QCOMPARE(AtspiFacts::readsFor(u"AXDOMIdentifier"_s), unsigned(AtspiFacts::objectAttributesRead));
        QVERIFY(!(AtspiFacts::readsFor(u"AXRole"_s) & AtspiFacts::textRead));
        QVERIFY(AtspiFacts::readsFor(u"AXValue"_s) & AtspiFacts::textRead);
        // An attribute that is answered as unsupported needs nothing read.
        QCOMPARE(AtspiFacts::readsFor(u"AXSelectedText"_s), 0u);
    }
};

QTEST_GUILESS_MAIN(TestAtspiFacts)
#include "tst_atspifacts.moc"
