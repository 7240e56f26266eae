// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/SelectorSelfTestReport.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Sorts the selectors a self-test did not find into failures and warnings, and prints the whole
// report as text. A missing entry lands in exactly one of the two lists, depending on whether it
// is optional, and the order of entries is kept.
QList<SelectorSelfTestReport::Entry> SelectorSelfTestReport::failures() const
{
    QList<Entry> result;
    for (const Entry &entry : entries) {
        if (!entry.found && !entry.optional)
            result.append(entry);
    }
    return result;
}

QList<SelectorSelfTestReport::Entry> SelectorSelfTestReport::warnings() const
{
    QList<Entry> result;
    for (const Entry &entry : entries) {
        if (!entry.found && entry.optional)
            result.append(entry);
    }
    return result;
}

QString SelectorSelfTestReport::summary() const
{
    QStringList lines{u"Teams selector self-test \u2014 version "_s % teamsVersion.value_or(u"unknown"_s)};
    for (const Entry &entry : entries) {
        // Being found is tested first, so an optional selector that was found reads PASS.
        const QString status = entry.found ? u"PASS"_s : entry.optional ? u"WARN"_s : u"FAIL"_s;
        lines.append(u"  ["_s % status % u"] "_s % entry.selector % u" ("_s % entry.stage % u") \u2014 "_s
                     % entry.description);
    }
    // Warnings do not count: one WARN and one FAIL give "1 required selector(s) missing", and a
    // lone WARN still passes.
    const auto missing = failures().size();
    lines.append(missing == 0 ? u"RESULT: passed"_s
                              : u"RESULT: "_s % QString::number(missing) % u" required selector(s) missing"_s);
    return lines.join(u'\n');
}

} // namespace brevito
