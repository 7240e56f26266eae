// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimSpotify.h"

#include "core/spotify/SpotifyLocalSource.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimScriptHost.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Plays a queue against the desktop's clock without a timer: catchUp() brings the stored position
// up to date whenever the player is read or steered. The constructor installs the bundle and ties
// answer() to the player script. Each answer waits out a hang, sleeps for the set delay, then
// returns the set fault or what the player is doing. Player state is under the desktop's recursive
// lock, which lets these methods call one another; hanging has a lock of its own, so a waiting
// script does not hold up the desktop.
const QUrl bundleURL(u"file:///Applications/Spotify.app"_s);
const QString executable = u"/Applications/Spotify.app/Contents/MacOS/Spotify"_s;

} // namespace

SimSpotify::SimSpotify(SimDesktop &desktop, SimScriptHost &scripts) : m_desktop(desktop), m_scripts(scripts)
{
    m_since = now();
    m_desktop.install({SpotifyLocalSource::bundleIdentifier(), bundleURL, u"1.2.50"_s, [this](bool) {
                           launch();
                           return std::optional<QString>();
                       }});
    m_scripts.setHandler(SpotifyLocalSource::scriptSource(), [this] { return answer(); });
}

SimSpotify::~SimSpotify()
{
    // Wakes hung answers first; they would otherwise wait for a recover() that can no longer come.
    recover();
    // With an empty handler the script host goes back to its error for an unknown script. The old
    // handler captured this object, as does the bundle's open function removed below.
    m_scripts.setHandler(SpotifyLocalSource::scriptSource(), {});
    quit();
    m_desktop.uninstall(SpotifyLocalSource::bundleIdentifier());
}

TimePoint SimSpotify::now() const { return m_desktop.clock().now(); }

qint32 SimSpotify::launch()
{
    std::lock_guard guard(m_desktop.mutex());
    // Launching a running player keeps its process and returns the same pid.
    if (!m_pid)
        m_pid = m_desktop.startProcess({0, executable, SpotifyLocalSource::bundleIdentifier(), bundleURL, nullptr});
    return *m_pid;
}

void SimSpotify::quit()
{
    std::lock_guard guard(m_desktop.mutex());
    if (!m_pid)
        return;
    // The pid is cleared before endProcess() runs, so anything called back from there finds the
    // player no longer running. The queue and the index stay for the next launch.
    m_desktop.endProcess(*std::exchange(m_pid, std::nullopt));
    m_state = State::stopped;
    m_position = 0;
}

bool SimSpotify::isRunning() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_pid.has_value();
}

void SimSpotify::setQueue(const QList<Track> &tracks)
{
    std::lock_guard guard(m_desktop.mutex());
    m_queue = tracks;
    m_index = 0;
    m_state = State::stopped;
    m_position = 0;
    m_since = now();
}

void SimSpotify::play()
{
    std::lock_guard guard(m_desktop.mutex());
    // Must come before the state changes: it moves m_since to now, so that the time spent paused
    // or stopped is not added to the position.
    catchUp();
    if (m_queue.isEmpty())
        return;
    m_state = State::playing;
}

void SimSpotify::pause()
{
    std::lock_guard guard(m_desktop.mutex());
    catchUp();
    // Tested after catching up, since the queue may have run out meanwhile; a stopped player stays
    // stopped.
    if (m_state == State::playing)
        m_state = State::paused;
}

void SimSpotify::stop()
{
    std::lock_guard guard(m_desktop.mutex());
    catchUp();
    m_state = State::stopped;
    m_position = 0;
}

void SimSpotify::next()
{
    std::lock_guard guard(m_desktop.mutex());
    catchUp();
    m_position = 0;
    // An empty queue ends up here too, at index 0 and stopped.
    if (++m_index >= m_queue.size()) {
        m_index = 0;
        m_state = State::stopped;
    }
}

void SimSpotify::seek(double seconds)
{
    std::lock_guard guard(m_desktop.mutex());
    catchUp();
    // Seeking to the very end while playing makes the next catchUp() go on to the following track.
    if (const auto track = currentTrack())
        m_position = std::clamp(seconds, 0.0, track->durationSeconds);
}

SimSpotify::State SimSpotify::state() const
{
    std::lock_guard guard(m_desktop.mutex());
    catchUp();
    return m_state;
}

std::optional<SimSpotify::Track> SimSpotify::currentTrack() const
{
    std::lock_guard guard(m_desktop.mutex());
    catchUp();
    if (m_index < 0 || m_index >= m_queue.size())
        return std::nullopt;
    return m_queue[m_index];
}

double SimSpotify::position() const
{
    std::lock_guard guard(m_desktop.mutex());
    catchUp();
    return m_position;
}

void SimSpotify::catchUp() const
{
    const TimePoint current = now();
    if (m_state == State::playing) {
        m_position += secondsBetween(m_since, current);
        // One call may pass several tracks. With tracks of 200 and 100 seconds, a position of 250
        // becomes 50 in the second; from 300 on the queue is over and the player stops at index 0.
        while (m_state == State::playing && m_index < m_queue.size()
               && m_position >= m_queue[m_index].durationSeconds) {
            m_position -= m_queue[m_index].durationSeconds;
            if (++m_index >= m_queue.size()) {
                m_index = 0;
                m_position = 0;
                m_state = State::stopped;
            }
        }
    }
    m_since = current;
}

void SimSpotify::failWith(int errorNumber, const QString &message)
{
    std::lock_guard guard(m_desktop.mutex());
    // The three kinds of fault share this one slot, so the latest call replaces the one before.
    m_fault = ScriptResult::error(errorNumber, message);
}

void SimSpotify::answerWithoutString(quint32 typeCode)
{
    std::lock_guard guard(m_desktop.mutex());
    m_fault = ScriptResult::noStringValue(typeCode);
}

void SimSpotify::answerVerbatim(const QString &text)
{
    std::lock_guard guard(m_desktop.mutex());
    m_fault = ScriptResult{ScriptResult::Kind::value, text, std::nullopt, {}, 0};
}

void SimSpotify::answerNormally()
{
    std::lock_guard guard(m_desktop.mutex());
    m_fault.reset();
}

void SimSpotify::setAnswerDelay(double seconds)
{
    std::lock_guard guard(m_desktop.mutex());
    m_answerDelay = seconds;
}

void SimSpotify::hang()
{
    std::lock_guard guard(m_hangLock);
    m_hung = true;
}

void SimSpotify::recover()
{
    {
        std::lock_guard guard(m_hangLock);
        m_hung = false;
    }
    // Several answers may be waiting on the same hang, so all are woken.
    m_recovered.notify_all();
}

int SimSpotify::hungAnswers() const
{
    std::lock_guard guard(m_hangLock);
    return m_hungAnswers;
}

int SimSpotify::scriptsAnswered() const
{
    std::lock_guard guard(m_desktop.mutex());
    return m_answered;
}

ScriptResult SimSpotify::answer()
{
    {
        std::unique_lock lock(m_hangLock);
        // Without a hang the count is back down before the lock is released, so hungAnswers() does
        // not see answers that pass straight through.
        ++m_hungAnswers;
        m_recovered.wait(lock, [this] { return !m_hung; });
        --m_hungAnswers;
    }
    double delay;
    {
        std::lock_guard guard(m_desktop.mutex());
        delay = m_answerDelay;
    }
    // The player takes its time, without holding up the rest of the desktop.
    m_desktop.clock().sleep(delay);
    std::lock_guard guard(m_desktop.mutex());
    ++m_answered;
    // Comes before the check for a running player, so a set fault is returned even after quit()
    // and without asking for consent.
    if (m_fault)
        return *m_fault;
    return playerAnswer();
}

ScriptResult SimSpotify::playerAnswer()
{
    if (!m_pid)
        return {ScriptResult::Kind::value, u"NOTRUNNING"_s, std::nullopt, {}, 0};
    // Apple Events need the user's consent; an undecided user is asked now.
    switch (const int consent = m_desktop.determineAutomationPermission(SpotifyLocalSource::bundleIdentifier(), true)) {
    case 0: break;
    case -1743: return ScriptResult::error(-1743, u"Not authorized to send Apple events to Spotify."_s);
    default: return ScriptResult::error(consent, u"Spotify got an error."_s);
    }
    catchUp();
    const auto track = currentTrack();
    if (m_state == State::stopped || !track)
        return {ScriptResult::Kind::value, u"STOPPED"_s, std::nullopt, {}, 0};
    // The duration goes out in whole milliseconds but the position in seconds with three decimals:
    // 200 and 12.5 seconds become 200000 and 12.500.
    const QStringList fields{
        m_state == State::playing ? u"playing"_s : u"paused"_s,
        track->name,
        track->artists,
        track->album,
        track->id,
        QString::number(qRound64(track->durationSeconds * 1000)),
        QString::number(m_position, 'f', 3),
    };
    return {ScriptResult::Kind::value, fields.join(u'\t'), std::nullopt, {}, 0};
}

} // namespace brevito
