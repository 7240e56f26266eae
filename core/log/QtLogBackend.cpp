// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/log/QtLogBackend.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

const QLoggingCategory &QtLogBackend::categoryFor(const QString &subsystem, const QString &category)
{
    const QString name = subsystem % u'.' % category;
    // The lock covers both the lookup and the first insertion. Entries are never removed and each
    // sits behind its own pointer, so the returned reference stays valid after the lock is
    // released.
    std::lock_guard guard(m_lock);
    auto &entry = m_categories[name];
    if (!entry)
        entry = std::make_unique<Category>(name.toUtf8());
    return entry->category;
}

void QtLogBackend::write(const QString &subsystem, const QString &category, Level level, const QString &text)
{
    const QLoggingCategory &target = categoryFor(subsystem, category);
    // This logger gets only the category's name and does no filtering, so the enabled checks below
    // are what apply the rules. The "%s" format keeps percent signs in the text from being read as
    // directives.
    QMessageLogger logger(nullptr, 0, nullptr, target.categoryName());
    if (level == Level::info) {
        if (target.isInfoEnabled())
            logger.info("%s", qUtf8Printable(text));
    } else if (target.isCriticalEnabled()) {
        logger.critical("%s", qUtf8Printable(text));
    }
}

void QtLogBackend::writeStandardError(const QByteArray &line)
{
    // stderr is unbuffered: one fwrite is one write.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace brevito
