// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/ScriptHost.h"
#include "core/platform/TimePoint.h"

#include <QList>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace brevito {

class SimDesktop;
class SimScriptHost;

// A Spotify-like player on the simulated desktop: installed under its bundle
// identifier, launched and quit like an application, playing a queue of
// tracks on the virtual clock, and answering the player script as the real
// app does, faults included.
class SimSpotify {
public:
    struct Track {
        QString name;
        QString artists;
        QString album;
        // The player's own id, "spotify:track:…".
        QString id;
        double durationSeconds = 200;
    };
    enum class State { stopped, playing, paused };

    SimSpotify(SimDesktop &desktop, SimScriptHost &scripts);
    ~SimSpotify();
    SimSpotify(const SimSpotify &) = delete;
    SimSpotify &operator=(const SimSpotify &) = delete;

    qint32 launch();
    void quit();
    bool isRunning() const;

    // Replaces the queue; the player stops at its first track.
    void setQueue(const QList<Track> &tracks);
    void play();
    void pause();
    void stop();
    // The next track, playing on as before; after the last one the player stops.
    void next();
    void seek(double seconds);

    State state() const;
    std::optional<Track> currentTrack() const;
    double position() const;

    // Every later answer is this script error (number and message) instead.
    void failWith(int errorNumber, const QString &message);
    // Every later answer is a value without a string, of this descriptor type.
    void answerWithoutString(quint32 typeCode);
    // Every later answer is this text, whatever the player does.
    void answerVerbatim(const QString &text);
    // Back to answering from the player.
    void answerNormally();
    // Each answer takes this long on the virtual clock.
    void setAnswerDelay(double seconds);
    // The player hangs: answers wait, in real time, until recover().
    void hang();
    void recover();
    // How many answers are waiting on a hung player.
    int hungAnswers() const;
    int scriptsAnswered() const;

private:
    ScriptResult answer();
    ScriptResult playerAnswer();
    // Moves the player on to where the clock is now: finished tracks give way to the next.
    void catchUp() const;
    TimePoint now() const;

    SimDesktop &m_desktop;
    SimScriptHost &m_scripts;
    std::optional<qint32> m_pid;
    QList<Track> m_queue;
    mutable int m_index = 0;
    mutable State m_state = State::stopped;
    // Position at m_since; it grows with the clock while playing.
    mutable double m_position = 0;
    mutable TimePoint m_since;
    std::optional<ScriptResult> m_fault;
    double m_answerDelay = 0;
    int m_answered = 0;
    mutable std::mutex m_hangLock;
    std::condition_variable m_recovered;
    bool m_hung = false;
    int m_hungAnswers = 0;
};

} // namespace brevito
