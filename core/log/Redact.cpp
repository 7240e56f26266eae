// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/log/Redact.h"

#include "core/common/Error.h"
#include "core/common/UnicodeText.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito::Redact {

QString status(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return u"<empty>"_s;
    // The 18 characters of Listening to music come out as "Listening to…" (18 scalars); a text of
    // exactly 12 gets no ellipsis.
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
    // The cast looks at the object's real type, so callers must pass the caught exception by
    // reference; a copy made as std::exception would lose the typed description.
    if (const auto *typed = dynamic_cast<const Error *>(&error))
        return typed->logDescription();
    return QString::fromUtf8(error.what());
}

} // namespace brevito::Redact
