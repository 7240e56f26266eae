#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace brevito {

// The keys of an XDG desktop entry's [Desktop Entry] group.
class DesktopEntry {
public:
    static std::optional<DesktopEntry> load(const QString &path);

    std::optional<QString> value(const QString &key) const;
    // The Exec line as a program and its arguments, field codes removed;
    // empty when there is none.
    QStringList command() const;

private:
    QHash<QString, QString> m_values;
};

} // namespace brevito
