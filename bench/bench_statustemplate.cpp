// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/presence/StatusTemplate.h"

#include <benchmark/benchmark.h>

using namespace brevito;
using namespace Qt::Literals::StringLiterals;

namespace {

void defaultTemplateMasked(benchmark::State &state)
{
    const StatusTemplate statusTemplate;
    const TrackPresence presence{u"Go Your Own Way"_s, {u"Fleetwood Mac"_s}, u"Rumours"_s, true, u"id"_s};
    for (auto _ : state)
        benchmark::DoNotOptimize(statusTemplate.render(presence, 280, true));
}
BENCHMARK(defaultTemplateMasked);

// The album pushes the text over the limit: rendered twice, then cut.
void albumOverflowingTheLimit(benchmark::State &state)
{
    const StatusTemplate statusTemplate(u"\u266A {track} by {artists} \u2014 {album}"_s);
    const TrackPresence presence{
        QString(200, u't'), {u"First Artist"_s, u"Second Artist"_s, u"Third Artist"_s}, QString(120, u'a'), true, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(statusTemplate.render(presence, 280, true));
}
BENCHMARK(albumOverflowingTheLimit);

// A title made of 32,000 regional indicators after an emoji: linear, not quadratic.
void longRunOfRegionalIndicators(benchmark::State &state)
{
    const StatusTemplate statusTemplate;
    QString title = u"\U0001F3A7"_s;
    for (int i = 0; i < 32'000; ++i)
        title += QChar::fromUcs4(0x1F1E6 + i % 26);
    const TrackPresence presence{title, {u"Artist"_s}, {}, true, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(statusTemplate.render(presence, 280, false));
}
BENCHMARK(longRunOfRegionalIndicators);

} // namespace

BENCHMARK_MAIN();
