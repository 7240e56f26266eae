// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QRandomGenerator>
#include <QtGlobal>

namespace brevito {

// What a soak run is asked for: its seed (BRV_SOAK_SEED, else a fresh one), its
// length in ticks (BRV_SOAK_TICKS) and the real time it may take (BRV_SOAK_BUDGET_MS).
struct SoakRun {
    quint32 seed;
    int ticks;
    int budgetMs;

    static SoakRun fromEnvironment(int defaultTicks = 10000)
    {
        return {qEnvironmentVariableIsSet("BRV_SOAK_SEED") ? qgetenv("BRV_SOAK_SEED").toUInt()
                                                           : QRandomGenerator::system()->generate(),
                qEnvironmentVariableIsSet("BRV_SOAK_TICKS") ? qEnvironmentVariableIntValue("BRV_SOAK_TICKS")
                                                            : defaultTicks,
                qEnvironmentVariableIsSet("BRV_SOAK_BUDGET_MS") ? qEnvironmentVariableIntValue("BRV_SOAK_BUDGET_MS")
                                                                : 55000};
    }
};

} // namespace brevito
