// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/XdgWorkspace.h"

#include "core/log/Log.h"
#include "core/platform/ProcessTable.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "core/teams/TeamsProcesses.h"
#include "platform/linux/DesktopEntry.h"

#include <QStandardPaths>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Finds a fixed list of applications on a Linux desktop, starts them and reports when they come
// and go. The list ties each bundle identifier to executable names, matched against the process
// table, and to desktop entry names, looked up on disk. The file URL found by that lookup is what
// the version query and the opening of an application take as input. The constructor records what
// is already running, and each scan compares a fresh list with that record, signals the
// differences and replaces it.
const QList<XdgWorkspace::KnownApplication> &XdgWorkspace::knownApplications()
{
    static const QList<KnownApplication> known{
        {SpotifyLocalSource::bundleIdentifier(),
         {u"spotify"_s},
         {u"spotify.desktop"_s, u"com.spotify.Client.desktop"_s, u"spotify_spotify.desktop"_s}},
        {TeamsProcesses::bundleIdentifier(),
         {u"teams-for-linux"_s, u"teams"_s},
         {u"teams-for-linux.desktop"_s, u"com.github.IsmaelMartinez.teams_for_linux.desktop"_s, u"teams.desktop"_s}},
    };
    return known;
}

XdgWorkspace::XdgWorkspace(ProcessTable &processes, std::optional<int> scanIntervalMs, QObject *parent)
    : XdgWorkspace(processes, knownApplications(), scanIntervalMs, parent)
{ }

XdgWorkspace::XdgWorkspace(ProcessTable &processes, QList<KnownApplication> applications,
                           std::optional<int> scanIntervalMs, QObject *parent)
    : Workspace(parent), m_urls(QDBusConnection::sessionBus()), m_processes(processes),
      m_applications(std::move(applications))
{
    // Seeding the record here keeps applications that were already running from being announced as
    // launched by the first scan.
    for (const KnownApplication &application : std::as_const(m_applications))
        m_lastSeen += runningApplications(application.bundleIdentifier);
    connect(&m_scan, &QTimer::timeout, this, &XdgWorkspace::scanNow);
    // This tests whether an interval was given, not its value: 0 still starts the timer, which
    // then fires on each pass of the event loop.
    if (scanIntervalMs)
        m_scan.start(*scanIntervalMs);
}

// Gives one entry for each matching process, so an application that runs several processes under
// the same executable name appears several times. An identifier outside the known list gives an
// empty list.
QList<RunningApplication> XdgWorkspace::runningApplications(const QString &bundleIdentifier)
{
    const auto known = std::find_if(m_applications.cbegin(), m_applications.cend(),
                                    [&](const KnownApplication &a) { return a.bundleIdentifier == bundleIdentifier; });
    if (known == m_applications.cend())
        return {};
    // Looked up once, since it is the same for each process; without a desktop entry the processes
    // are still listed, with no URL.
    const auto url = urlForApplication(bundleIdentifier);
    QList<RunningApplication> running;
    for (const qint32 pid : m_processes.allProcessIds()) {
        const auto path = m_processes.executablePath(pid);
        // The bare file name must match exactly: /usr/bin/spotify counts as "spotify",
        // /usr/bin/spotify-launcher does not. Processes whose path can't be told are skipped.
        if (path && known->executableNames.contains(QFileInfo(*path).fileName()))
            running.append({pid, bundleIdentifier, url});
    }
    return running;
}

QStringList XdgWorkspace::applicationDirectories()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

std::optional<QUrl> XdgWorkspace::urlForApplication(const QString &bundleIdentifier)
{
    for (const KnownApplication &application : std::as_const(m_applications)) {
        if (application.bundleIdentifier != bundleIdentifier)
            continue;
        // Directories form the outer loop, so their priority beats the order of the entry names: a
        // teams.desktop in the user's own folder wins over a teams-for-linux.desktop in a system
        // folder.
        for (const QString &directory : applicationDirectories()) {
            for (const QString &id : application.desktopEntryIds) {
                const QString path = directory + u'/' + id;
                if (QFileInfo(path).isFile())
                    return QUrl::fromLocalFile(path);
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> XdgWorkspace::bundleShortVersionString(const QUrl &bundleURL)
{
    const auto entry = DesktopEntry::load(bundleURL.toLocalFile());
    return entry ? entry->value(u"X-AppVersion"_s) : std::nullopt;
}

void XdgWorkspace::openApplication(const QUrl &url, const OpenConfiguration &,
                                   std::function<void(std::optional<QString>)> completion)
{
    // Whether the window comes to the front is the application's own choice on Linux.
    const auto entry = DesktopEntry::load(url.toLocalFile());
    // A missing entry and one without a command both end up as an empty list, so one check covers
    // them and constFirst() below has an element to return.
    const QStringList command = entry ? entry->command() : QStringList();
    if (command.isEmpty()) {
        completion(u"no application to start at %1"_s.arg(url.toString()));
        return;
    }
    // The process is detached, so it outlives this program; success means only that it was
    // started. On each path completion runs once, before this method returns.
    if (!QProcess::startDetached(command.constFirst(), command.mid(1))) {
        completion(u"could not start %1"_s.arg(command.constFirst()));
        return;
    }
    completion(std::nullopt);
}

bool XdgWorkspace::openURL(const QUrl &url) { return m_urls.open(url); }

void XdgWorkspace::scanNow()
{
    QList<RunningApplication> now;
    for (const KnownApplication &application : std::as_const(m_applications))
        now += runningApplications(application.bundleIdentifier);
    const auto samePid = [](const RunningApplication &a, const RunningApplication &b) { return a.pid == b.pid; };
    // Entries are matched by pid alone, so a desktop entry installed or removed between scans
    // doesn't look like a launch or a quit.
    for (const RunningApplication &application : now) {
        if (std::none_of(m_lastSeen.cbegin(), m_lastSeen.cend(),
                         [&](const auto &seen) { return samePid(seen, application); }))
            Q_EMIT applicationLaunched(application);
    }
    for (const RunningApplication &application : m_lastSeen) {
        if (std::none_of(now.cbegin(), now.cend(), [&](const auto &seen) { return samePid(seen, application); }))
            Q_EMIT applicationTerminated(application);
    }
    // Replaced only after both loops, which need the old list. With pids 10 and 11 before and 11
    // and 12 now, 12 is announced as launched and 10 as terminated.
    m_lastSeen = now;
}

} // namespace brevito
