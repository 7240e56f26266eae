// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/presence/TrackPresence.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevito {

// The user's template for the status text, e.g. "♪ {track} by {artists}".
class StatusTemplate {
public:
    enum class Placeholder { track, artist, artists, album };

    static QList<Placeholder> allPlaceholders();
    static QString rawValue(Placeholder placeholder);
    static std::optional<Placeholder> placeholderFromRawValue(const QString &raw);
    static QString explanation(Placeholder placeholder);

    static QString defaultTemplate();
    // Shown by the settings window as live previews of the template.
    static TrackPresence previewPresence();
    static TrackPresence profanityPreviewPresence();

    explicit StatusTemplate(QString raw = defaultTemplate()) : m_raw(std::move(raw)) { }

    const QString &raw() const { return m_raw; }
    void setRaw(const QString &raw) { m_raw = raw; }

    // The text to show for the presence, at most `limit` characters long.
    QString render(const TrackPresence &presence, qsizetype limit, bool maskProfanity) const;
    bool wouldMaskProfanity(const TrackPresence &presence) const;

    friend bool operator==(const StatusTemplate &, const StatusTemplate &) = default;

private:
    QString substitute(const TrackPresence &presence, bool includeAlbum, bool maskProfanity) const;

    QString m_raw;
};

} // namespace brevito
