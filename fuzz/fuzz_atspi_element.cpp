// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// What a browser (or any program on the accessibility bus) says of one of its
// elements, read as the Teams automation's attributes, and the labels of a
// context menu it shows.
#include "fuzz/FuzzSupport.h"
#include "platform/linux/AtspiFacts.h"
#include "platform/linux/PasteMenuItem.h"

#include <cstring>

using namespace brevito;

// The first eight bytes are the state set; then lines: the role, the name,
// the text, and "key=value" object attributes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::SilentLog log;
    uint32_t words[2] = {0, 0};
    const size_t stateBytes = std::min(size, sizeof words);
    std::memcpy(words, data, stateBytes);
    const QStringList lines =
        QString::fromUtf8(fuzz::bytes(data + stateBytes, size - stateBytes)).split(u'\n');

    AtspiFacts facts;
    facts.states = AtspiFacts::statesFromBits({words[0], words[1]});
    facts.roleName = lines.value(0);
    facts.name = lines.value(1);
    if (lines.size() > 2)
        facts.text = lines.at(2);
    for (const QString &line : lines.mid(3)) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            facts.objectAttributes.insert(line.left(equals), line.mid(equals + 1));
    }

    fuzz::require(facts.axRole().startsWith(u"AX"));
    for (const QString &attribute : AtspiFacts::attributeNames() + QStringList{QStringLiteral("AXNothingLikeIt")}) {
        const AXAttributeResult result = facts.attribute(attribute);
        // An answer is a value, or one of the codes for "no value" and "not an attribute here".
        fuzz::require(result.error == AXErrorCode::success || result.error == AXErrorCode::noValue
                      || result.error == AXErrorCode::attributeUnsupported);
        fuzz::require((result.error == AXErrorCode::success) != std::holds_alternative<std::monostate>(result.value));
    }

    const auto paste = PasteMenuItem::pick(lines);
    fuzz::require(!paste || (*paste >= 0 && *paste < lines.size()));
    return 0;
}
