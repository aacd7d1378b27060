// `velmora-cli report --all` over 1,000 fully filled sheets, timed from outside the process as
// a user meets it: start, loading, every report rendered and written, exit.
#include "sheet_databases.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

void BM_ReportAll(benchmark::State &state)
{
    const QString database = bench::filledDatabase(int(state.range(0)));
    for (auto _ : state) {
        QTemporaryDir out;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(VELMORA_CLI),
            { QStringLiteral("report"), QStringLiteral("--all"), out.path(), QStringLiteral("--logo"),
                QStringLiteral(VELMORA_LOGO), QStringLiteral("--db"), database });
        if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
            state.SkipWithError("velmora-cli report --all failed");
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReportAll)
    ->Arg(1000)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
