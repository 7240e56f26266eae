// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/DesktopEntry.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// Characters that need a backslash inside a quoted Exec argument.
const QString escapedInQuotes = u"\"`$\\"_s;

QString unescaped(QStringView value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text.append(value[i]);
            continue;
        }
        switch (value[++i].unicode()) {
        case u's': text.append(u' '); break;
        case u'n': text.append(u'\n'); break;
        case u't': text.append(u'\t'); break;
        case u'r': text.append(u'\r'); break;
        case u'\\': text.append(u'\\'); break;
        default: text.append(u'\\').append(value[i]); break;
        }
    }
    return text;
}

// Always quoted, so that no character of it is reserved.
QString quotedArgument(const QString &argument)
{
    const QString text = QString(argument).replace(u"%"_s, u"%%"_s);
    QString quoted = u"\""_s;
    for (const QChar c : text) {
        if (escapedInQuotes.contains(c))
            quoted.append(u'\\');
        quoted.append(c);
    }
    return quoted + u'"';
}

} // namespace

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
            entry.m_values.insert(line.left(equals).trimmed(), unescaped(QStringView(line).mid(equals + 1).trimmed()));
    }
    return entry;
}

std::optional<QString> DesktopEntry::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QStringList> DesktopEntry::splitExec(const QString &exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size() && escapedInQuotes.contains(exec[i + 1]))
                current.append(exec[++i]);
            else
                current.append(c);
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                arguments.append(std::exchange(current, {}));
            inArgument = false;
        } else {
            inArgument = true;
            if (c == u'"')
                quoted = true;
            else
                current.append(c);
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QStringList DesktopEntry::command() const
{
    const auto arguments = splitExec(value(u"Exec"_s).value_or(QString()));
    if (!arguments)
        return {};
    // Field codes stand for files, URLs and icons; opening the application passes none.
    QStringList command;
    for (const QString &argument : *arguments) {
        if (argument.size() == 2 && argument.startsWith(u'%') && argument != u"%%")
            continue;
        QString text;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%' || i + 1 == argument.size())
                text.append(argument[i]);
            else if (argument[++i] == u'%')
                text.append(u'%');
        }
        command.append(text);
    }
    return command;
}

QString DesktopEntry::execValue(const QStringList &arguments)
{
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted.append(quotedArgument(argument));
    return escaped(quoted.join(u' '));
}

QString DesktopEntry::escaped(const QString &value)
{
    QString text;
    text.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        switch (value[i].unicode()) {
        case u'\\': text.append(u"\\\\"_s); break;
        case u'\n': text.append(u"\\n"_s); break;
        case u'\t': text.append(u"\\t"_s); break;
        case u'\r': text.append(u"\\r"_s); break;
        case u' ':
            // A leading blank would be trimmed as the file is read.
            text.append(i == 0 ? u"\\s"_s : u" "_s);
            break;
        default: text.append(value[i]); break;
        }
    }
    return text;
}

} // namespace brevito
