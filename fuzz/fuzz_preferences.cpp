// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
// A preferences file as a user, another program or a disk error may leave it.
#include "core/settings/AppSettings.h"
#include "fuzz/FuzzSupport.h"
#include "platform/linux/JsonFileDefaults.h"

#include <cmath>

using namespace brevito;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::SilentLog log;
    static fuzz::InputFile input;
    const QString path = input.write(fuzz::bytes(data, size), QStringLiteral("defaults.json"));
    JsonFileDefaults defaults(path);
    const AppSettings settings(defaults);
    for (const double seconds : {settings.pollInterval(), settings.debounce(), settings.pauseGrace()})
        fuzz::require(std::isfinite(seconds) && seconds >= 0);
    fuzz::require(settings.pollInterval() > 0);
    return 0;
}
