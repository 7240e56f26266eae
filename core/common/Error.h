// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace brevito {

// Base of every typed failure. Callers catch the concrete type and switch on
// its case; the description is only ever shown to the user or logged.
class Error : public std::exception {
public:
    explicit Error(QString description) : m_description(std::move(description)), m_what(m_description.toUtf8()) { }

    const QString &errorDescription() const { return m_description; }
    // The description as a log line may quote it: failures that carry the
    // user's status text shorten that text here.
    virtual QString logDescription() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

// The user-facing description of any failure: a typed error's own, else what
// the exception says.
inline QString describe(const std::exception &error)
{
    if (const auto *described = dynamic_cast<const Error *>(&error))
        return described->errorDescription();
    return QString::fromUtf8(error.what());
}

} // namespace brevito
