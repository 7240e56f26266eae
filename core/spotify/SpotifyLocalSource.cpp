// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/spotify/SpotifyLocalSource.h"

#include "core/common/Cancelled.h"
#include "core/common/OffThread.h"
#include "core/common/UnicodeText.h"
#include "core/log/Log.h"
#include "core/platform/Clock.h"
#include "core/platform/ScriptHost.h"
#include "core/platform/Workspace.h"
#include "core/presence/PresenceSourceError.h"
#include "core/spotify/SpotifyScriptRunner.h"

#include <mutex>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Guards the flag below. Reads run on pool threads, and several sources can finish one at the same
// moment.
std::mutex firstReadLock;
bool firstReadCompleted = false;

void markFirstReadCompleted()
{
    std::lock_guard guard(firstReadLock);
    firstReadCompleted = true;
}

using Outcome = std::variant<LocalPlaybackReading, PresenceSourceError>;

// Codes -600 and -609 are an ordinary "not running" answer, since Spotify can quit after execute()
// has checked for it. The other errors are thrown; elapsed is used just for the timeout at -1712.
LocalPlaybackReading readingFrom(const ScriptResult &result, double elapsed)
{
    switch (result.kind) {
    case ScriptResult::Kind::error: {
        // An error without a number becomes 0, matches no case and ends up as appleEventFailure
        // with code 0.
        const int code = result.errorNumber.value_or(0);
        const QString message = result.errorMessage.isNull() ? u"unknown"_s : result.errorMessage;
        switch (code) {
        case -1743: throw PresenceSourceError::automationPermissionDenied();
        case -1712: throw PresenceSourceError::timedOut(elapsed);
        case -600:
        case -609: return LocalPlaybackReading::notRunning();
        default:
            Log::spotify().error(u"local source Apple Event %1: %2"_s.arg(code).arg(message));
            throw PresenceSourceError::appleEventFailure(code, message);
        }
    }
    // The script finished but its result was no text, so the result's type code takes the place of
    // an error number.
    case ScriptResult::Kind::noStringValue:
        throw PresenceSourceError::appleEventFailure(static_cast<qint32>(result.typeCode),
                                                     u"Spotify returned no readable value"_s);
    case ScriptResult::Kind::value: break;
    }
    return SpotifyLocalSource::parse(result.stringValue);
}

} // namespace

QString SpotifyLocalSource::bundleIdentifier() { return u"com.spotify.client"_s; }

const QString &SpotifyLocalSource::scriptSource()
{
    // The running check has to come before the tell block, which would otherwise launch Spotify.
    // The stopped check comes before the track is asked for, as there may be none. The answer is
    // one line of seven tab-separated fields: state, name, artist, album, id, duration and
    // position.
    static const QString source =
        QStringList{
            u"if application id \"%1\" is not running then return \"NOTRUNNING\""_s.arg(bundleIdentifier()),
            u"tell application id \"%1\""_s.arg(bundleIdentifier()),
            u"    set pstate to player state as text"_s,
            u"    if pstate is \"stopped\" then return \"STOPPED\""_s,
            u"    set trk to current track"_s,
            u"    set d to tab"_s,
            u"    return pstate & d & (name of trk) & d & (artist of trk) & d & (album of trk) & d & (id of trk) & d & "
            u"((duration of trk) as text) & d & ((player position) as text)"_s,
            u"end tell"_s,
        }
            .join(u'\n');
    return source;
}

bool SpotifyLocalSource::hasCompletedFirstRead()
{
    std::lock_guard guard(firstReadLock);
    return firstReadCompleted;
}

bool SpotifyLocalSource::isAuthorized() const
{
    return m_platform.workspace.urlForApplication(bundleIdentifier()).has_value();
}

bool SpotifyLocalSource::isSpotifyRunning() const
{
    return !m_platform.workspace.runningApplications(bundleIdentifier()).isEmpty();
}

QCoro::Task<std::optional<TrackPresence>> SpotifyLocalSource::fetch(std::stop_token stop)
{
    auto reading = read();
    const LocalPlaybackReading result = co_await reading;
    // A read nobody waits for any more is not handed on.
    if (stop.stop_requested())
        throw Cancelled();
    co_return result.presence();
}

QCoro::Task<LocalPlaybackReading> SpotifyLocalSource::read()
{
    // The read may outlast this source (a new source replaces it); it keeps only the platform.
    auto reading =
        runOffThread(*QThreadPool::globalInstance(), [platform = m_platform] { return readOnThisThread(platform); });
    LocalPlaybackReading result = co_await reading;
    co_return result;
}

// Blocks the calling thread while execute() works on the runner's thread, so it belongs on a pool
// thread, where read() puts it.
LocalPlaybackReading SpotifyLocalSource::readOnThisThread(const Platform &platform)
{
    // The limit is 20 seconds until some read in this process has succeeded, then 5. A read that
    // fails or times out leaves the flag alone, so the next one gets 20 seconds again.
    const double limit = hasCompletedFirstRead() ? readTimeout : firstReadTimeout;
    // The work holds its own copy of the platform because it may still be running after this
    // function has timed out and returned. Failures come back as values, since an exception thrown
    // on the runner's thread would not reach this one.
    const auto outcome = SpotifyScriptRunner::shared().run<Outcome>(platform.clock, limit, [platform]() -> Outcome {
        try {
            return execute(platform);
        } catch (const PresenceSourceError &error) {
            return error;
        }
    });
    // The overrunning script still occupies the runner. The limit of a later read starts when it
    // is queued, so that read can time out without its script having begun.
    if (!outcome) {
        Log::spotify().error(u"local Spotify read exceeded %1s"_s.arg(limit, 0, 'f', 6));
        throw PresenceSourceError::timedOut(limit);
    }
    if (const auto *error = std::get_if<PresenceSourceError>(&*outcome))
        throw *error;
    // A "not running" answer gets here too, so it also ends the longer first limit.
    markFirstReadCompleted();
    return std::get<LocalPlaybackReading>(*outcome);
}

LocalPlaybackReading SpotifyLocalSource::execute(const Platform &platform)
{
    // Answers without running a script at all when Spotify is closed.
    if (platform.workspace.runningApplications(bundleIdentifier()).isEmpty())
        return LocalPlaybackReading::notRunning();
    // Measured from here, so time spent waiting in the runner's queue is not part of elapsed.
    const TimePoint start = platform.clock.now();
    const ScriptResult result = platform.scripts.run(scriptSource());
    return readingFrom(result, secondsBetween(start, platform.clock.now()));
}

// For example, the fields "playing", "Song", "Band", "", "spotify:track:abc", "200000" and "12.5"
// give a playing track with one artist, no album name and the track ID "abc".
LocalPlaybackReading SpotifyLocalSource::parse(const QString &answer)
{
    const QString text = UnicodeText::trimWhitespaceAndNewlines(answer);
    if (text == u"NOTRUNNING")
        return LocalPlaybackReading::notRunning();
    if (text == u"STOPPED")
        return LocalPlaybackReading::stopped();
    if (text.isEmpty())
        throw PresenceSourceError::parseFailure(u"empty answer"_s);
    const QStringList fields = text.split(u'\t');
    // Five are enough because duration and position are not read.
    if (fields.size() < 5)
        throw PresenceSourceError::parseFailure(u"expected at least 5 fields, got "_s + QString::number(fields.size()));
    const QString &state = fields[0];
    if (state != u"playing" && state != u"paused")
        throw PresenceSourceError::parseFailure(u"unknown player state '"_s + state + u"'"_s);

    TrackPresence track;
    track.trackName = fields[1];
    // An empty artist leaves the list empty rather than holding one blank name.
    if (!fields[2].isEmpty())
        track.artists = QStringList{fields[2]};
    if (!fields[3].isEmpty())
        track.albumName = fields[3];
    track.isPlaying = state == u"playing";
    // Keeps the part after the last colon. An ID without colons is taken whole, and an empty one
    // leaves trackID unset.
    const QStringList idPieces = fields[4].split(u':', Qt::SkipEmptyParts);
    if (!idPieces.isEmpty())
        track.trackID = idPieces.last();
    return track.isPlaying ? LocalPlaybackReading::playing(track) : LocalPlaybackReading::paused(track);
}

} // namespace brevito
