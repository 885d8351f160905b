// Catalogues written on Windows, read here: names with backslashes, in upper case and
// with drive letters, whose games are installed in a Wine prefix.
//
// Goal: reading a catalogue of 100,000 games written on Windows takes at most 1.5
// times as long as reading the same catalogue written with this system's paths
// (compare BM_ReadPrefixCatalogue/1/100000 with /0/100000). BM_ResolveEveryGame adds
// what drawing every game's icon and showing every game's status would resolve: the
// program, the working directory and the icon file of each game, through the one
// caching resolver of a read.
//
// Goal: no name takes long to resolve, however many parts it has: a name of 150,000
// parts (BM_ResolveLongName/150000) and the longest name that is followed at all, of
// 16,000 parts that lead nowhere (/16000), each resolve in under 10 ms.
#include "support/BenchHost.h"
#include "support/PrefixCatalogueGenerator.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "catalogue/PathHelpers.h"
#include "platform/PathResolver.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxGames = 100000;

// The prefix with every game's program, shared by all catalogues of the run.
struct Prefix
{
    QTemporaryDir dir;
    QString path;
};

Prefix &prefix()
{
    static Prefix p = [] {
        Prefix made;
        made.path = made.dir.path() + u"/prefix"_s;
        GeneratePrefixGames(made.path, MaxGames);
        // The resolver finds drive C through WINEPREFIX.
        qputenv("WINEPREFIX", made.path.toLocal8Bit());
        return made;
    }();
    return p;
}

struct Catalogue
{
    QTemporaryDir dir;
    PrefixCatalogue catalogue;
};

Catalogue &catalogue(NameForm form, int games)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Catalogue>> catalogues;
    auto &slot = catalogues[{int(form), games}];
    if (!slot) {
        slot = std::make_unique<Catalogue>();
        slot->catalogue = GeneratePrefixCatalogue(slot->dir.path(), prefix().path, games, form);
    }
    return *slot;
}

NameForm formOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? NameForm::ThisSystem : NameForm::Windows;
}

int countGames(const TGameList &list)
{
    int count = 0;
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get()))
            count += countGames(*category);
        else
            ++count;
    }
    return count;
}

void BM_ReadPrefixCatalogue(benchmark::State &state)
{
    const int games = int(state.range(1));
    Catalogue &c = catalogue(formOf(state), games);
    BenchHost host(c.dir.path());
    ReadGameLists(host); // once outside the timing, as at start-up
    for (auto _ : state) {
        ReadGameLists(host);
        benchmark::DoNotOptimize(host.rootList().Count());
    }
    if (host.failed || countGames(host.rootList()) != games) {
        state.SkipWithError("the catalogue was not read whole");
        return;
    }
    state.SetItemsProcessed(state.iterations() * games);
    state.counters["list_files"] = c.catalogue.listFiles;
}

// Resolves the program, the working directory and the icon file of every game below
// the list; returns how many of them were found.
int resolveGames(PathResolver &resolver, const TGameList &list)
{
    int found = 0;
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get())) {
            found += resolveGames(resolver, *category);
            continue;
        }
        const auto &game = static_cast<const TGame &>(*entry);
        QString iconFile = game.IconLocation;
        ParseIconLocation(iconFile);
        const QString &icon = iconFile;
        for (const QString *name : {&game.FileName, &game.GamePath, &icon})
            found += resolver.existingPath(*name, list.ListDir).isEmpty() ? 0 : 1;
    }
    return found;
}

void BM_ResolveEveryGame(benchmark::State &state)
{
    const int games = int(state.range(1));
    Catalogue &c = catalogue(formOf(state), games);
    BenchHost host(c.dir.path());
    ReadGameLists(host);
    int found = 0;
    for (auto _ : state) {
        // One read's resolver: it learns the directories afresh.
        PathResolver resolver;
        resolver.setCaching(true);
        found = resolveGames(resolver, host.rootList());
        benchmark::DoNotOptimize(found);
    }
    if (found != 3 * games) {
        state.SkipWithError("not every name was found");
        return;
    }
    state.SetItemsProcessed(state.iterations() * games);
}

// One name resolved afresh, as the status box does for the selected game.
void BM_ResolveOneUncached(benchmark::State &state)
{
    Catalogue &c = catalogue(formOf(state), 1000);
    BenchHost host(c.dir.path());
    ReadGameLists(host);
    const TGameList &list = host.rootList();
    const auto &game = static_cast<const TGame &>(*list.Items(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolveStoredPath(game.FileName, list.ListDir));
    if (ResolveStoredPath(game.FileName, list.ListDir).isEmpty())
        state.SkipWithError("not found");
}

// A name of many parts ("x\\x\\...\\x"), of which no directory has the first: read as
// Windows would read it, for a file to be written.
void BM_ResolveLongName(benchmark::State &state)
{
    const qsizetype parts = state.range(0);
    const QString name = u"x\\"_s.repeated(parts - 1) + u"x"_s;
    QTemporaryDir dir;
    PathResolver resolver;
    for (auto _ : state)
        benchmark::DoNotOptimize(resolver.targetPath(name, dir.path()));
}

} // namespace

BENCHMARK(BM_ResolveLongName)->Arg(16000)->Arg(150000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPrefixCatalogue)
    ->ArgNames({"windows", "games"})
    ->ArgsProduct({{0, 1}, {10000, MaxGames}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveEveryGame)
    ->ArgNames({"windows", "games"})
    ->ArgsProduct({{0, 1}, {10000, MaxGames}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveOneUncached)
    ->ArgNames({"windows"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
