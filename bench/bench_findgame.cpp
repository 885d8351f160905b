// Finding a game anywhere in the catalogue (the Find Game window).
//
// Goals, on a catalogue of 100,000 games in 5,000 categories: each keystroke's search
// in at most 16 ms (one frame at 60 Hz), the window's included (its result list filled
// again); opening the window in at most 50 ms, drawn, also the first opening after the
// catalogue changed, which folds and indexes every game. The catalogue is built in
// memory.
#include "catalogue/GameClasses.h"
#include "catalogue/GameSearch.h"
#include "dialogs/KVFindUnit.h"
#include "support/BenchHost.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace Qt::StringLiterals;

constexpr std::array Adjectives{u"Crimson", u"Silent", u"Broken",    u"Eternal",  u"Frozen",
                                u"Hidden",  u"Iron",   u"Lost",      u"Légendes", u"Neon",
                                u"Savage",  u"Über",   u"Shattered", u"Solar",    u"Wild",
                                u"Mañana",  u"Ørsted", u"Straße"};
constexpr std::array Nouns{u"Frontier",   u"Legends", u"Empire",  u"Odyssey", u"Kingdom",
                           u"Protocol",   u"Horizon", u"Dungeon", u"Racer",   u"Tactics",
                           u"Chronicles", u"Siege",   u"Voyage",  u"Café",    u"Pokémon"};
constexpr std::array Genres{u"Action",       u"Adventure", u"Arcade",     u"Puzzle", u"Racing",
                            u"Role-Playing", u"Shooter",   u"Simulation", u"Sports", u"Strategy"};

std::unique_ptr<TGame> makeGame(int number)
{
    const QString title = u"%1 %2 %3"_s
                              .arg(QStringView(Adjectives[number % Adjectives.size()]),
                                   QStringView(Nouns[(number / 7) % Nouns.size()]))
                              .arg(number, 6, 10, QLatin1Char('0'));
    QString exe = title.toLower();
    exe.remove(u' ');
    const QString dir = u"C:\\Games\\Publisher\\"_s + title + u'\\';
    return std::make_unique<TGame>(title, dir + u"Bin\\"_s + exe + u".exe"_s, dir, QString(),
                                   QString());
}

// 50 top-level categories of 20 games and 99 sub-categories of 20 games each: 5,000
// categories, 100,000 games.
std::unique_ptr<TRootList> makeCatalogue()
{
    auto root = std::make_unique<TRootList>(u"RootList"_s, QString(), u"Kelvaro.ini"_s);
    int number = 0;
    for (int t = 0; t < 50; ++t) {
        const QString topName =
            u"%1 %2"_s.arg(QStringView(Genres[t % Genres.size()])).arg(t + 1, 2, 10, QChar(u'0'));
        auto top = std::make_unique<TGameList>(topName, QString(), topName + u".ini"_s);
        for (int g = 0; g < 20; ++g)
            top->Add(makeGame(number++));
        for (int s = 0; s < 99; ++s) {
            const QString subName = u"%1 - Part %2"_s.arg(topName).arg(s + 1);
            auto sub = std::make_unique<TGameList>(subName, QString(), subName + u".ini"_s);
            for (int g = 0; g < 20; ++g)
                sub->Add(makeGame(number++));
            top->Add(std::move(sub));
        }
        root->Add(std::move(top));
    }
    return root;
}

TRootList &catalogue()
{
    static const std::unique_ptr<TRootList> root = makeCatalogue();
    return *root;
}

// What opening the window costs the index: every game's name, category path and file
// name folded, the games put in the order of their names.
void BM_BuildIndex(benchmark::State &state)
{
    TRootList &root = catalogue();
    GameSearchIndex index;
    for (auto _ : state) {
        index.build(root);
        benchmark::DoNotOptimize(index.size());
    }
    if (index.size() != 100000)
        state.SkipWithError("the catalogue was not indexed");
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);

// Folding names for the index: plain ASCII, and with accents.
void BM_FoldName(benchmark::State &state)
{
    const QString name =
        state.range(0) ? u"Légendes Pokémon 004211"_s : u"Crimson Frontier 004211"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(FoldForSearch(name).size());
}
BENCHMARK(BM_FoldName)->ArgName("accents")->Arg(0)->Arg(1);

// What is typed, one text per keystroke: the first letter (nearly every game
// matches), a letter found nowhere, a word of a category, two words, an accent.
const std::array<QString, 6> Typed{u"e"_s,        u"q"_s,         u"part 7"_s,
                                   u"legendes"_s, u"cafe 0421"_s, u"pokemon 09"_s};

// A keystroke as the first one after the field was emptied: the whole index searched.
void BM_SearchKeystroke(benchmark::State &state)
{
    GameSearchIndex index;
    index.build(catalogue());
    const QString &text = Typed[size_t(state.range(0))];
    size_t found = 0;
    for (auto _ : state) {
        index.search(QString());
        found = index.search(text).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(u"\"%1\": %2 found"_s.arg(text).arg(found).toStdString());
    if (index.size() != 100000)
        state.SkipWithError("the catalogue was not indexed");
}
BENCHMARK(BM_SearchKeystroke)->DenseRange(0, int(Typed.size()) - 1)->Unit(benchmark::kMillisecond);

// A name typed letter by letter: each search but the first looks only at what the one
// before found. The time is that of the whole name; the counter gives one keystroke.
void BM_SearchTypingAName(benchmark::State &state)
{
    GameSearchIndex index;
    index.build(catalogue());
    const QString name = u"silent odyssey 004"_s;
    for (auto _ : state) {
        index.search(QString());
        for (qsizetype length = 1; length <= name.size(); ++length)
            benchmark::DoNotOptimize(index.search(QStringView(name).first(length)).size());
    }
    state.counters["keystroke_ms"] =
        benchmark::Counter(double(state.iterations()) * double(name.size()) / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchTypingAName)->Unit(benchmark::kMillisecond);

struct FindWindow
{
    FindWindow()
    {
        prompter.answer = true;
        TKVFindForm::Services services;
        services.catalogue = &catalogue();
        window = std::make_unique<TKVFindForm>(prompter, std::move(services));
    }
    SilentPrompter prompter;
    std::unique_ptr<TKVFindForm> window;
};

// A keystroke in the window: the search and the result list filled again, drawn.
void BM_FindWindowKeystroke(benchmark::State &state)
{
    FindWindow find;
    find.window->FindGameOpen();
    QApplication::processEvents();
    const QString &text = Typed[size_t(state.range(0))];
    for (auto _ : state) {
        state.PauseTiming();
        find.window->FindGameEdit->clear();
        QApplication::processEvents();
        state.ResumeTiming();
        find.window->FindGameEdit->setText(text);
        QApplication::processEvents();
    }
    state.SetLabel(u"\"%1\": %2 found"_s.arg(text).arg(find.window->resultCount()).toStdString());
}
BENCHMARK(BM_FindWindowKeystroke)
    ->DenseRange(0, int(Typed.size()) - 1)
    ->Unit(benchmark::kMillisecond);

// Opening the window, drawn, with the text kept from the last opening searched ("e",
// which nearly every game matches). Argument 1: the first opening after the catalogue
// changed, which folds and indexes every game; 0: an opening with the index kept.
void BM_FindWindowOpen(benchmark::State &state)
{
    const bool first = state.range(0) != 0;
    FindWindow find;
    find.window->FindGameOpen();
    find.window->FindGameEdit->setText(Typed[0]);
    find.window->hide();
    QApplication::processEvents();
    int found = 0;
    for (auto _ : state) {
        find.window->FindGameOpen();
        QApplication::processEvents();
        state.PauseTiming();
        found = find.window->resultCount();
        find.window->hide();
        if (first)
            find.window->catalogueReleased();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(u"%1 found"_s.arg(found).toStdString());
}
BENCHMARK(BM_FindWindowOpen)->ArgName("first")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
