// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/StatusTemplate.h"

#include "core/common/UnicodeText.h"
#include "core/presence/ProfanityFilter.h"
#include "core/presence/StatusMessage.h"
#include "core/presence/UnicodeSanitizer.h"

#include <QRegularExpression>
#include <array>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Matches an empty placeholder together with a separator in front of it,
// so "♪ {track} by {artists}" without artists loses " by" too.
QRegularExpression separatorRemoval(const QString &placeholder)
{
    static const QStringList separators{u"\u2014"_s, u"\u2013"_s, u"-"_s,     u"\u00B7"_s, u"|"_s,
                                        u"by"_s,     u"with"_s,   u"feat."_s, u"feat"_s,   u"from"_s};
    QStringList escaped;
    // Separators such as "|" and "." have a meaning in expressions; unescaped, "|" would add empty
    // alternatives.
    for (const QString &separator : separators)
        escaped.append(QRegularExpression::escape(separator));
    // The separator group is optional, so a placeholder with none in front is still removed, along
    // with the blanks before it. The braces of the placeholder are escaped as well.
    QRegularExpression expression(
        u"(?:\\s*(?:"_s % escaped.join(u'|') % u"))?\\s*"_s % QRegularExpression::escape(placeholder),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

const QRegularExpression &separatorRemovalFor(StatusTemplate::Placeholder placeholder)
{
    using P = StatusTemplate::Placeholder;
    // The order must follow the Placeholder enumerators, because the enumerator's value is the
    // index below. Each expression is compiled once, on first use.
    static const std::array<QRegularExpression, 4> expressions{
        separatorRemoval(StatusTemplate::rawValue(P::track)),
        separatorRemoval(StatusTemplate::rawValue(P::artist)),
        separatorRemoval(StatusTemplate::rawValue(P::artists)),
        separatorRemoval(StatusTemplate::rawValue(P::album)),
    };
    return expressions[static_cast<size_t>(placeholder)];
}

QString removePlaceholder(QString text, StatusTemplate::Placeholder placeholder)
{
    const QRegularExpression &expression = separatorRemovalFor(placeholder);
    if (expression.isValid())
        return text.remove(expression);
    // Without a usable expression the placeholder itself still goes, though a separator before it
    // stays.
    return text.remove(StatusTemplate::rawValue(placeholder));
}

QString tidy(QString text)
{
    // Repeating the steps handles what an earlier removal exposes: "([])" becomes "()" in the
    // first pass and vanishes in the second. A run of eight blanks shrinks to four, two and then
    // one.
    for (int pass = 0; pass < 3; ++pass) {
        text.remove(u"()"_s);
        text.remove(u"[]"_s);
        text.replace(u"  "_s, u" "_s);
    }
    static const std::array<QStringView, 5> trailingSeparators{u"\u2014", u"-", u"\u00B7", u"|", u"("};
    // Trimming comes first in each round, as a blank at the end would hide the separator from
    // endsWith. Dropping one can uncover another, so "Song - |" becomes "Song -" and then "Song".
    // Each further round has shortened the text, so the loop ends.
    for (;;) {
        text = UnicodeText::trimWhitespace(text);
        bool dropped = false;
        for (const QStringView separator : trailingSeparators) {
            if (text.endsWith(separator)) {
                text.chop(separator.size());
                dropped = true;
                break;
            }
        }
        if (!dropped)
            return text;
    }
}

} // namespace

QString StatusTemplate::defaultTemplate() { return u"\u266A {track} by {artists}"_s; }

TrackPresence StatusTemplate::previewPresence()
{
    // Every field is filled, so each placeholder has something to show.
    return {
        .trackName = u"Dreams"_s,
        .artists = {u"Fleetwood Mac"_s},
        .albumName = u"Rumours"_s,
        .isPlaying = true,
        .trackID = u"preview"_s,
    };
}

TrackPresence StatusTemplate::profanityPreviewPresence()
{
    // The title holds a word from the profanity list, so switching masking on visibly changes the
    // preview. With no album, {album} is removed along with its separator.
    return {
        .trackName = u"Thank Fuck It's The Weekend"_s,
        .artists = {u"The Weekenders"_s},
        .albumName = std::nullopt,
        .isPlaying = true,
        .trackID = u"preview-masked"_s,
    };
}

QList<StatusTemplate::Placeholder> StatusTemplate::allPlaceholders()
{
    return {Placeholder::track, Placeholder::artist, Placeholder::artists, Placeholder::album};
}

QString StatusTemplate::rawValue(Placeholder placeholder)
{
    // The closing brace is part of the text, so a search for {artist} does not hit {artists}.
    switch (placeholder) {
    case Placeholder::track: return u"{track}"_s;
    case Placeholder::artist: return u"{artist}"_s;
    case Placeholder::artists: return u"{artists}"_s;
    case Placeholder::album: return u"{album}"_s;
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<StatusTemplate::Placeholder> StatusTemplate::placeholderFromRawValue(const QString &raw)
{
    for (const auto placeholder : allPlaceholders()) {
        if (rawValue(placeholder) == raw)
            return placeholder;
    }
    return std::nullopt;
}

QString StatusTemplate::explanation(Placeholder placeholder)
{
    switch (placeholder) {
    case Placeholder::track: return u"Track title"_s;
    case Placeholder::artist: return u"Primary artist only"_s;
    case Placeholder::artists: return u"All artists, comma separated"_s;
    case Placeholder::album: return u"Album name (may be empty)"_s;
    }
    Q_UNREACHABLE();
    return {};
}

QString StatusTemplate::substitute(const TrackPresence &presence, bool includeAlbum, bool maskProfanity) const
{
    // Values go in one after another in this order, into the same text. The artists are done
    // before the title, so a title that happens to contain "{artist}" keeps it literally.
    std::array<std::pair<Placeholder, QString>, 4> values{{
        {Placeholder::artists, presence.joinedArtists()},
        {Placeholder::artist, presence.primaryArtist()},
        {Placeholder::track, presence.trackName},
        {Placeholder::album, includeAlbum ? presence.albumName.value_or(QString()) : QString()},
    }};
    QString text = m_raw;
    // Taken by reference so that the masked value replaces the original in the array. Masking
    // touches the values alone; the template's own words stay as the user wrote them.
    for (auto &[placeholder, value] : values) {
        if (maskProfanity)
            value = ProfanityFilter::mask(value);
        // An empty value takes its separator along: "{track} - {album}" without an album gives
        // just the title.
        if (value.isEmpty())
            text = removePlaceholder(std::move(text), placeholder);
        else
            text.replace(rawValue(placeholder), value);
    }
    return tidy(std::move(text));
}

QString StatusTemplate::render(const TrackPresence &presence, qsizetype limit, bool maskProfanity) const
{
    // Sanitizing follows substitution so that it covers the template and the values together, and
    // the length is counted afterwards because sanitizing can change it.
    QString text = UnicodeSanitizer::sanitize(substitute(presence, true, maskProfanity)).text;
    if (UnicodeText::characterCount(text) <= limit)
        return text;
    // The album is given up before anything is cut. With "{track} - {album}", a title of 200
    // characters and an album of 100 make 303; against a limit of 280 the second try returns the
    // 200. A template without {album} would give the same text again, so it skips this.
    if (m_raw.contains(rawValue(Placeholder::album))) {
        text = UnicodeSanitizer::sanitize(substitute(presence, false, maskProfanity)).text;
        if (UnicodeText::characterCount(text) <= limit)
            return text;
    }
    // Still too long, the text is cut to one character less than the limit, which leaves room for
    // the ellipsis. If the album was dropped above, this cuts the version without it.
    return UnicodeSanitizer::clamp(text, limit);
}

bool StatusTemplate::wouldMaskProfanity(const TrackPresence &presence) const
{
    // Comparing finished texts means a listed word counts only if masking it changes what is
    // shown: one in an album that was dropped for length makes no difference, nor does one in the
    // template itself.
    return render(presence, StatusMessage::characterLimit, false)
        != render(presence, StatusMessage::characterLimit, true);
}

} // namespace brevito
