// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/linux/JsonFileDefaults.h"

#include "core/log/Log.h"
#include "platform/linux/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace brevito {

namespace {

// No preferences file is anywhere near this large.
constexpr qint64 largestFile = 1024 * 1024;

// JSON has no infinity or NaN; such doubles are kept as {"double": "inf"}.
const auto nonFiniteKey = u"double"_s;

// Keeps settings in memory and mirrors them to one JSON file. The constructor runs load() once,
// which fills m_values, or sets an unusable file aside and leaves them empty. The file is not read
// again, so the next save() overwrites edits made to it from outside. store() and erase() change
// m_values under m_lock and rewrite the whole file before releasing it. toJson() and fromJson()
// mirror each other, so a value comes back with the type it had.
QJsonValue toJson(const DefaultsValue &value)
{
    if (const auto *text = std::get_if<QString>(&value))
        return *text;
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag;
    const double number = std::get<double>(value);
    if (std::isfinite(number))
        return number;
    return QJsonObject{{nonFiniteKey, std::isnan(number) ? u"nan"_s : number > 0 ? u"inf"_s : u"-inf"_s}};
}

// Negative infinity, for example, is saved as {"double": "-inf"} and recognised here by that text.
// An object without the key yields an empty text, matches none of the three and gives nullopt, as
// do arrays and null.
std::optional<DefaultsValue> fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::String: return json.toString();
    case QJsonValue::Bool: return json.toBool();
    case QJsonValue::Double: return json.toDouble();
    case QJsonValue::Object: {
        const QString text = json.toObject().value(nonFiniteKey).toString();
        if (text == u"inf")
            return std::numeric_limits<double>::infinity();
        if (text == u"-inf")
            return -std::numeric_limits<double>::infinity();
        if (text == u"nan")
            return std::numeric_limits<double>::quiet_NaN();
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

} // namespace

JsonFileDefaults::JsonFileDefaults(QString filePath) : m_filePath(std::move(filePath)) { load(); }

QString JsonFileDefaults::standardPath() { return XdgPaths::configHome() % u"/brevito/defaults.json"_s; }

void JsonFileDefaults::load()
{
    // Without blocking on a FIFO, and reading only what a regular file of
    // preferences can hold, so that no link to a device stalls the start.
    const int fd = ::open(QFile::encodeName(m_filePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is the normal first start: nothing is logged or moved, and the store is
        // simply empty.
        if (errno != ENOENT)
            setAside(u"it cannot be read ("_s % QString::fromLocal8Bit(std::strerror(errno)) % u")"_s);
        return;
    }
    struct stat status { };
    // Asks the open descriptor rather than the path, so the checks hold for the very file that is
    // read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return setAside(u"it is not a regular file"_s);
    }
    if (status.st_size > largestFile) {
        ::close(fd);
        return setAside(u"it is larger than "_s % QString::number(largestFile) % u" bytes"_s);
    }
    QFile file;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return setAside(u"it cannot be read ("_s % file.errorString() % u")"_s);
    }
    QJsonParseError error;
    // The file may have grown since fstat, so the read has its own bound of 1048577 bytes.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(largestFile + 1), &error);
    file.close();
    if (error.error != QJsonParseError::NoError)
        return setAside(u"it is not valid JSON ("_s % error.errorString() % u" at offset "_s
                        % QString::number(error.offset) % u")"_s);
    if (!document.isObject())
        return setAside(u"it does not hold a JSON object"_s);
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One unsupported value does not cost the others: it is skipped, and the next save()
        // leaves it out of the file.
        if (auto value = fromJson(it.value()))
            m_values.insert(it.key(), *value);
        else
            Log::app().error(u"ignored the defaults value \""_s % it.key() % u"\" in "_s % m_filePath
                             % u": unsupported type"_s);
    }
}

void JsonFileDefaults::setAside(const QString &reason)
{
    QString aside = m_filePath % u".corrupt"_s;
    // Earlier copies are kept: if .corrupt and .corrupt.1 exist, this one becomes .corrupt.2.
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = m_filePath % u".corrupt."_s % QString::number(n);
    if (QFile::rename(m_filePath, aside))
        Log::app().error(u"started with empty defaults: "_s % m_filePath % u" was set aside as "_s % aside
                         % u" because "_s % reason);
    else
        Log::app().error(u"started with empty defaults: "_s % m_filePath % u" could not be set aside, because "_s
                         % reason);
}

std::optional<DefaultsValue> JsonFileDefaults::stored(const QString &key) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

void JsonFileDefaults::store(const QString &key, const DefaultsValue &value)
{
    std::lock_guard guard(m_lock);
    // Memory changes first and stays changed if saving fails, so the new value holds for this run.
    // save() takes no lock itself; m_lock is not recursive and is already held here.
    m_values.insert(key, value);
    save();
}

void JsonFileDefaults::erase(const QString &key)
{
    std::lock_guard guard(m_lock);
    // Erasing an absent key leaves the file untouched.
    if (m_values.remove(key))
        save();
}

void JsonFileDefaults::save() const
{
    QJsonObject object;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        object.insert(it.key(), toJson(it.value()));

    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Written beside the file, for the user alone (it holds their own status
    // text), then renamed over it: rename(2) replaces a link at the path
    // instead of writing where the link points, as QSaveFile would.
    QTemporaryFile file(m_filePath % u".XXXXXX"_s);
    // The order matters: flush() hands Qt's buffer to the kernel and fsync() forces it to disk,
    // both before the rename, so that a crash cannot leave the path naming a file whose contents
    // were never written. The first step to fail skips the rest, and the old file stays in place.
    const bool written = file.open() && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(QJsonDocument(object).toJson()) >= 0 && file.flush() && ::fsync(file.handle()) == 0;
    if (!written) {
        Log::app().error(u"could not save the defaults to "_s % m_filePath % u": "_s % file.errorString());
        return;
    }
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_filePath).constData()) != 0) {
        Log::app().error(u"could not save the defaults to "_s % m_filePath % u": "_s
                         % QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Reached once the temporary name has become the real file. The early returns above leave
    // auto-removal on, so a failed save cleans up after itself.
    file.setAutoRemove(false);
}

} // namespace brevito
