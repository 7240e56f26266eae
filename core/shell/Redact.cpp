/*
 * Turns status texts, secrets and exceptions into short forms for output: a status keeps its first
 * 12 characters and its length, a secret only its length. A failed verification carries two
 * statuses, so error() passes both through status().
 */
#include "core/shell/Redact.h"

#include "core/common/UnicodeText.h"
#include "core/presence/PresenceTargetError.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::Redact {

QString status(const std::optional<QString> &text)
{
    // "Now playing: Halo" has 17 scalars and comes out as "Now playing:…" (17 scalars).
    if (!text || text->isEmpty())
        return u"<empty>"_s;
    const qsizetype scalars = UnicodeText::scalarCount(*text);
    return u"\""_s % UnicodeText::firstCharacters(*text, 12) % (scalars > 12 ? u"\u2026"_s : QString()) % u"\" ("_s
        % QString::number(scalars) % u" scalars)"_s;
}

QString secret(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return u"<none>"_s;
    return u"<"_s % QString::number(UnicodeText::characterCount(*text)) % u" chars>"_s;
}

QString error(const std::exception &error)
{
    if (const auto *target = dynamic_cast<const PresenceTargetError *>(&error);
        target && target->kind() == PresenceTargetError::Kind::verificationFailed)
        return u"verificationFailed(expected: %1, actual: %2)"_s.arg(status(target->expected()), status(target->actual()));
    return describe(error);
}

} // namespace brevito::Redact
