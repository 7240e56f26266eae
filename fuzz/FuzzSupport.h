// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/log/Log.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace brevito::fuzz {

// Log lines would drown the fuzzer's own output; each line is still built.
class SilentLog : public LogBackend {
public:
    SilentLog() { Log::setBackend(this); }
    void write(const QString &, const QString &, Level, const QString &) override { }
    void writeStandardError(const QByteArray &) override { }
};

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken promise of the code under test: libFuzzer keeps the input.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A file holding the input, alone in a folder of the fuzzer's own.
class InputFile {
public:
    QString write(const QByteArray &contents, const QString &name)
    {
        QDir folder(m_folder.path());
        for (const QString &left : folder.entryList(QDir::Files | QDir::Hidden))
            folder.remove(left);
        const QString path = m_folder.filePath(name);
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
        return path;
    }

private:
    QTemporaryDir m_folder;
};

} // namespace brevito::fuzz
