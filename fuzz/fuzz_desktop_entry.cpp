// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// Desktop entries of other programs, and the Exec line written for any path:
// that one must read back as exactly the path.
#include "fuzz/FuzzSupport.h"
#include "platform/linux/DesktopEntry.h"

using namespace brevito;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::InputFile input;
    const QByteArray contents = fuzz::bytes(data, size);
    if (const auto entry = DesktopEntry::load(input.write(contents, QStringLiteral("other.desktop"))))
        entry->command();

    const QString program = QString::fromUtf8(contents).remove(QChar(0));
    const QString written = QStringLiteral("[Desktop Entry]\nExec=") + DesktopEntry::execValue({program}) + u'\n';
    const auto entry = DesktopEntry::load(input.write(written.toUtf8(), QStringLiteral("ours.desktop")));
    fuzz::require(entry && entry->command() == QStringList{program});
    return 0;
}
