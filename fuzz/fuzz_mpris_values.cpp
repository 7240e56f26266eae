// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Whatever a program that took a player's bus name answers to GetAll, over a
// real private bus: the input is a recipe for the values of the reply.
#include "core/common/Error.h"
#include "core/spotify/SpotifyLocalSource.h"
#include "fuzz/FuzzSupport.h"
#include "platform/linux/MprisPlayerChoice.h"
#include "platform/linux/MprisScriptHost.h"
#include "platform/linux/ProcProcessTable.h"
#include "platform/linux/XdgWorkspace.h"
#include "tests/support/HostileMprisPlayer.h"
#include "tests/support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>

using namespace brevito;

namespace {

// Turns an input into what a player answers to GetAll, then runs the player status script against
// it. Recipe spends the input on nested values, HostileMprisPlayer serves them on the private bus,
// and a script result of kind value goes on to SpotifyLocalSource::parse. The application and the
// bus are built once and serve later inputs too, so the answer is set anew before each run.
const QString playerName = QStringLiteral("org.mpris.MediaPlayer2.fuzz");
const QStringList keys{QStringLiteral("PlaybackStatus"), QStringLiteral("Metadata"),     QStringLiteral("Position"),
                       QStringLiteral("xesam:title"),    QStringLiteral("xesam:artist"), QStringLiteral("xesam:album"),
                       QStringLiteral("mpris:trackid"),  QStringLiteral("mpris:length")};

// Reads the recipe one byte at a time; an exhausted recipe reads zeros.
class Recipe {
public:
    explicit Recipe(QByteArray bytes) : m_bytes(std::move(bytes)) { }
    quint8 next() { return m_at < m_bytes.size() ? quint8(m_bytes[m_at++]) : 0; }
    QString text()
    {
        const int length = next() % 24;
        QString text;
        // Each character takes two bytes: one is its low byte, and a multiple of 3 in the other
        // lifts it to U+2000..U+20FF, where invisible and direction marks live (0x0E becomes
        // U+200E).
        for (int i = 0; i < length; ++i)
            text += QChar(char16_t(next() | (next() % 3 == 0 ? 0x2000 : 0)));
        return text;
    }
    QVariant value(int depth)
    {
        // Past depth 3 only the first seven cases remain, none of which nests, so a recipe full of
        // sevens still ends. An exhausted recipe takes case 0 and gives an empty text.
        switch (next() % (depth > 3 ? 7 : 11)) {
        case 0: return text();
        case 1: return QStringLiteral("Playing");
        case 2: return int(next()) - 128;
        case 3: return qlonglong(next()) << (next() % 60);
        // The divisor runs from 1 to 256, never zero, and even 255 * 1e300 is finite.
        case 4: return double(next()) / (next() + 1) * (next() % 2 ? 1e300 : 1);
        case 5: return QStringList{text(), text()};
        case 6: return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/t/") + QString::number(next())));
        case 7: return QVariant::fromValue(QDBusVariant(value(depth + 1)));
        case 8: return map(depth + 1);
        case 9: return QVariant::fromValue(QList<int>{next(), next()});
        default: return QVariant::fromValue(QDBusSignature(QStringLiteral("a{sv}")));
        }
    }
    QVariantMap map(int depth)
    {
        QVariantMap entries;
        for (int count = next() % 6; count > 0; --count)
            entries.insert(next() % 4 ? keys[next() % keys.size()] : text(), value(depth));
        return entries;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// Members are built from top to bottom and destroyed in reverse; the order matters because later
// ones are made from earlier ones.
struct Bus {
    PrivateSessionBus bus;
    ProcProcessTable processes;
    XdgWorkspace workspace{processes, std::nullopt};
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    HostileMprisPlayer player{bus.address(), playerName};
    MprisPlayerChoice players{client, playerName, 2000};
    MprisScriptHost host{players, workspace, 2000};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // QCoreApplication refers to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz_mpris_values";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static fuzz::SilentLog log;
    static Bus bus;
    fuzz::require(bus.bus.isUp() && bus.player.isOnBus());

    Recipe recipe(fuzz::bytes(data, size));
    // A first byte divisible by 8 answers with a bare value of some type instead of a map.
    bus.player.answer(recipe.next() % 8 ? QVariant(recipe.map(0)) : recipe.value(0));
    const ScriptResult result = bus.host.run(SpotifyLocalSource::scriptSource());
    if (result.kind == ScriptResult::Kind::value) {
        try {
            SpotifyLocalSource::parse(result.stringValue);
        } catch (const Error &) { }
    }
    return 0;
}
