// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/XdgAutostartLoginItem.h"

#include "core/log/AppIdentity.h"
#include "core/platform/Workspace.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

QString autostartFolder() { return XdgPaths::configHome() + u"/autostart"_s; }

// Names both the autostart entry and the installed desktop entry that isSupported looks for, so a
// change here affects both.
QString entryName() { return AppIdentity::bundleIdentifier() + u".desktop"_s; }

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(Workspace &workspace, QString program)
    : m_workspace(workspace), m_program(std::move(program))
{ }

QString XdgAutostartLoginItem::entryPath() { return autostartFolder() + u"/"_s + entryName(); }

bool XdgAutostartLoginItem::isSupported() const
{
    // Installed as <prefix>/bin/brevito with <prefix>/share/applications/io.brevito.Brevito.desktop.
    const QFileInfo program(m_program);
    // For /usr/bin/brevito the folder is named bin and the entry is sought in
    // /usr/bin/../share/applications. A program started from a folder with another name is not
    // supported, whatever lies beside it.
    return program.absoluteDir().dirName() == u"bin"_s
        && QFileInfo::exists(program.absolutePath() + u"/../share/applications/"_s + entryName());
}

LoginItemRegistry::Status XdgAutostartLoginItem::status() const
{
    const auto entry = DesktopEntry::load(entryPath());
    if (!entry)
        return Status::notRegistered;
    // A missing key compares as an empty string and so matches neither value below: an entry
    // without these keys counts as not hidden. Case is ignored, so "True" hides an entry as "true"
    // does.
    const auto says = [&](const QString &key, const QString &value) {
        return entry->value(key).value_or(QString()).compare(value, Qt::CaseInsensitive) == 0;
    };
    // GNOME's own switch turns an entry off without hiding it.
    const bool hidden = says(u"Hidden"_s, u"true"_s) || says(u"X-GNOME-Autostart-enabled"_s, u"false"_s);
    const QStringList command = entry->command();
    // Canonical paths resolve symbolic links, so an entry that starts this program through a link
    // still counts as its own, while one that starts another copy does not.
    const bool ours = !command.isEmpty()
        && QFileInfo(command.first()).canonicalFilePath() == QFileInfo(m_program).canonicalFilePath();
    return !hidden && ours ? Status::enabled : Status::notRegistered;
}

std::optional<QString> XdgAutostartLoginItem::registerItem()
{
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(autostartFolder()))
        return u"The autostart folder "_s + autostartFolder() + u" could not be created."_s;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure on the way
    // leaves an earlier entry as it was. The whole entry is replaced, which also drops a Hidden
    // key or a GNOME switch that had turned it off.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write((u"[Desktop Entry]\nType=Application\nName=Brevito\n"
                u"Comment=Shows what you are listening to as your Teams status\n"
                u"Exec="_s
                + DesktopEntry::execValue({m_program}) + u"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n"_s)
                   .toUtf8());
    // A failed write above makes commit fail too, so this one check covers both.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::unregisterItem()
{
    QFile entry(entryPath());
    // An entry that is already gone counts as success, so unregistering twice does no harm.
    if (!entry.exists() || entry.remove())
        return std::nullopt;
    return entry.errorString();
}

void XdgAutostartLoginItem::openSettings() { m_workspace.openURL(QUrl::fromLocalFile(autostartFolder())); }

} // namespace brevito
