// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/PasteMenuItem.h"

#include <QRegularExpression>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brevito::PasteMenuItem {

std::optional<qsizetype> pick(const QStringList &labels)
{
    for (qsizetype index = 0; index < labels.size(); ++index) {
        const QString label = labels.at(index).trimmed();
        if (label.startsWith(u"Paste", Qt::CaseInsensitive) && !label.startsWith(u"Paste as", Qt::CaseInsensitive))
            return index;
    }
    // One modifier and V: Ctrl+Shift+V pastes without formatting, which a plain text field does anyway.
    static const QRegularExpression plainPasteKey(u"\\s[^\\s+]+\\+V$"_s);
    for (qsizetype index = 0; index < labels.size(); ++index) {
        if (plainPasteKey.match(labels.at(index).trimmed()).hasMatch())
            return index;
    }
    // A menu that names its items and names none Paste is not the field's: any item of it (Reload,
    // Print) would do harm. Only a menu without names is taken at the Paste item's place.
    const bool named =
        std::any_of(labels.cbegin(), labels.cend(), [](const QString &label) { return !label.trimmed().isEmpty(); });
    if (!named && labels.size() >= 3)
        return 2;
    return std::nullopt;
}

} // namespace brevito::PasteMenuItem
