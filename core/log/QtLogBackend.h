// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/LogBackend.h"

#include <QLoggingCategory>
#include <map>
#include <memory>
#include <mutex>

namespace brevito {

// Hands each line to Qt's logging under the category "<subsystem>.<category>",
// so QT_LOGGING_RULES filters it and Qt routes it to the journal or stderr.
class QtLogBackend : public LogBackend {
public:
    void write(const QString &subsystem, const QString &category, Level level, const QString &text) override;
    void writeStandardError(const QByteArray &line) override;
    bool logReachesStandardError() const override { return true; }

private:
    struct Category {
        explicit Category(QByteArray categoryName) : name(std::move(categoryName)), category(name.constData()) { }
        const QByteArray name; // QLoggingCategory keeps only the pointer
        QLoggingCategory category;
    };

    const QLoggingCategory &categoryFor(const QString &subsystem, const QString &category);

    std::mutex m_lock;
    std::map<QString, std::unique_ptr<Category>> m_categories;
};

} // namespace brevito
