// What the one-window-per-database check adds to a start: taking the lock beside the
// database and opening the local socket, as the first window does (target: 5 ms at most).
#include "app/single_instance.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void firstStartClaim(benchmark::State &state)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmora.sqlite"));
    for (auto _ : state) {
        velmora::SingleInstance instance(path);
        benchmark::DoNotOptimize(instance.claim(std::chrono::milliseconds(0)));
    }
}
BENCHMARK(firstStartClaim)->Unit(benchmark::kMillisecond);

} // namespace
