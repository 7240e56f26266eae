// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevito {

// The keys of an XDG desktop entry's [Desktop Entry] group, read and written
// by the Desktop Entry rules: string escapes first ("\s", "\n", "\t", "\r",
// "\\"), then the quoting of the Exec key.
class DesktopEntry {
public:
    static std::optional<DesktopEntry> load(const QString &path);

    // A value as the file holds it, its string escapes undone.
    std::optional<QString> value(const QString &key) const;
    // The Exec line as a program and its arguments, field codes removed;
    // empty when there is none or it does not parse.
    QStringList command() const;

    // The Exec value, as the file must hold it, that runs exactly these arguments.
    static QString execValue(const QStringList &arguments);
    // The value as the file must hold it: backslashes and line breaks escaped.
    static QString escaped(const QString &value);
    // Exec quoting undone: the arguments, "%%" still doubled; nothing when
    // a quote is left open.
    static std::optional<QStringList> splitExec(const QString &exec);

private:
    QHash<QString, QString> m_values;
};

} // namespace brevito
