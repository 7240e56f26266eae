#include "platform/linux/DesktopEntry.h"

#include <QFile>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

std::optional<DesktopEntry> DesktopEntry::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inMainGroup && equals > 0)
            entry.m_values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entry;
}

std::optional<QString> DesktopEntry::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
}

QStringList DesktopEntry::command() const
{
    QStringList arguments = QProcess::splitCommand(value(u"Exec"_s).value_or(QString()));
    // Field codes stand for files, URLs and icons; opening the application passes none.
    QStringList command;
    for (QString &argument : arguments) {
        if (argument.size() == 2 && argument.startsWith(u'%') && argument != u"%%")
            continue;
        command.append(argument.replace(u"%%"_s, u"%"_s));
    }
    return command;
}

} // namespace brevito
