// Importing the games other launchers installed.
//
// Goals: a scan of a home with 1,000 Steam apps in 3 libraries, 500 Lutris games, 500
// Heroic games, 1,000 desktop entries of games and 200 Wine shortcuts in under 300 ms
// in total, the first source's results in the window's thread within 100 ms of the
// start; the import of 1,000 games into a catalogue of 10,000, with the save of the
// list files, in under 500 ms.
#include "support/BenchHost.h"
#include "support/CatalogueGenerator.h"

#include "importers/GameImport.h"
#include "importers/InstalledGamesScan.h"
#include "importers/SourceReaders.h"

// The fixture writers of the tests; they need Qt Core and Qt Sql only.
#include "../tests/importers/InstalledGameFixtures.cpp"
#include "../tests/support/ShortcutFixtures.cpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

const QList<GameSource> Everything{GameSource::Steam, GameSource::Lutris, GameSource::Heroic,
                                   GameSource::DesktopEntries, GameSource::Wine};

// The home the issue names, written once for the whole run.
const QString &fixtureHome()
{
    static QTemporaryDir dir;
    static const QString home = [] {
        const QString path = dir.filePath(u"home"_s);
        if (!InstalledGameFixtures::writeHome(path, {1000, 500, 500, 1000, 200}))
            qFatal("cannot write the fixture home");
        return path;
    }();
    return home;
}

void BM_ScanFixtureHome(benchmark::State &state)
{
    const ScanPlaces places = ScanPlaces::underHome(fixtureHome());
    qsizetype games = 0;
    for (auto _ : state) {
        const QList<SourceScan> scans = ScanSources(Everything, places);
        games = 0;
        for (const SourceScan &scan : scans)
            games += scan.games.size();
        benchmark::DoNotOptimize(games);
    }
    if (games != 3200)
        state.SkipWithError("not every game was found");
    state.counters["games"] = double(games);
}
BENCHMARK(BM_ScanFixtureHome)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One source read on its own, to see where the time goes.
void BM_ScanOneSource(benchmark::State &state)
{
    const ScanPlaces places = ScanPlaces::underHome(fixtureHome());
    const GameSource source = GameSource(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSourceGames(source, places));
    state.SetLabel(SourceName(source).toStdString());
}
BENCHMARK(BM_ScanOneSource)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// From the start of the scan to the first source's games in the window's thread.
void BM_FirstResults(benchmark::State &state)
{
    const ScanPlaces places = ScanPlaces::underHome(fixtureHome());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        InstalledGamesScan scan(places, Everything);
        QEventLoop loop;
        qint64 first = -1;
        QObject::connect(&scan, &InstalledGamesScan::sourceRead, &loop,
                         [&](const SourceScan &, int, int) {
                             if (first < 0)
                                 first = timer.nsecsElapsed();
                             loop.quit();
                         });
        scan.start();
        loop.exec();
        state.SetIterationTime(double(first) / 1e9);
        scan.cancel();
    }
}
BENCHMARK(BM_FirstResults)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// 1,000 games of four sources into a catalogue of 10,000 games in 50 categories,
// with the one save of every list file that changes.
void BM_Import1000Into10000(benchmark::State &state)
{
    QList<InstalledGame> games;
    for (int i = 0; i < 1000; ++i) {
        InstalledGame game;
        game.source = GameSource(i % 4);
        game.name = u"Imported Game %1"_s.arg(i);
        game.fileName = u"steam://rungameid/%1"_s.arg(100000 + i);
        game.iconLocation = game.fileName + u",0"_s;
        games.append(game);
    }
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        GenerateCatalogue(dir.path(), 10000);
        BenchHost host(dir.path());
        ListReader().read(host.rootList(), 0, host.programDir());
        state.ResumeTiming();
        const ImportOutcome outcome = ImportGames(host, games, {});
        state.PauseTiming();
        if (!outcome.saved)
            state.SkipWithError(qPrintable(outcome.error));
        added = outcome.total();
        state.ResumeTiming();
    }
    if (added != 1000)
        state.SkipWithError("not every game was added");
}
BENCHMARK(BM_Import1000Into10000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
