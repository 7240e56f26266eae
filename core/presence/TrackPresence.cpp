// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/TrackPresence.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Derives display names and an identity from a track's fields; an empty artist list gives empty
// names.
QString TrackPresence::joinedArtists() const { return artists.join(u", "_s); }

QString TrackPresence::primaryArtist() const { return artists.isEmpty() ? QString() : artists.first(); }

QString TrackPresence::identity() const
{
    if (trackID)
        return *trackID;
    // The control character marks where the title ends, so "AB" by "C" and "A" by "BC" differ.
    return trackName % QChar(0x0001) % joinedArtists();
}

} // namespace brevito
