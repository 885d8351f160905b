// The Edit Gamelists dialog on large catalogues: showing it, Apply after one name
// changed, one drag-and-drop move.
//
// Goals, for 10,000 games in 500 categories and for 100,000 games:
//   showing (the working copy made with Assign, the tree filled, the dialog drawn)
//   in at most 100 ms and 1 s;
//   Apply with one name changed (Assign into the catalogue, SaveAll, ReadGameLists) in
//   at most 100 ms and 1 s, writing only the one list file that changed;
//   one drag-and-drop move of a game into another category in at most 5 ms.
#include "support/BenchHost.h"
#include "support/CatalogueGenerator.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "editors/KVEditUnit.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Dialog
{
    explicit Dialog(const QString &dir) : host(dir)
    {
        TKVEditForm::Services services;
        services.catalogue = &host;
        form = std::make_unique<TKVEditForm>(host.silent, services);
    }

    BenchHost host;
    std::unique_ptr<TKVEditForm> form;
};

// The first game node below the top level's first category that holds games.
QModelIndex firstGameIn(const TCatalogueTreeModel &tree, const QModelIndex &parent, int skip = 0)
{
    for (int row = 0; row < tree.rowCount(parent); ++row) {
        const QModelIndex node = tree.index(row, 0, parent);
        if (!tree.category(node)) {
            if (skip-- == 0)
                return node;
            continue;
        }
        if (QModelIndex found = firstGameIn(tree, node, skip); found.isValid())
            return found;
    }
    return {};
}

// Every list file's modification time.
std::map<QString, QDateTime> stamps(const QString &dir)
{
    std::map<QString, QDateTime> result;
    for (const QFileInfo &file : QDir(dir).entryInfoList({u"*.ini"_s}, QDir::Files))
        result[file.fileName()] = file.lastModified();
    return result;
}

// Showing: the working copy made, the tree filled and drawn; then closed again.
void BM_EditFormShow(benchmark::State &state)
{
    const int games = int(state.range(0));
    BenchCatalogue &c = CatalogueIn500Categories(games);
    Dialog d(c.dir.path());
    ReadGameLists(d.host);
    if (d.host.failed) {
        state.SkipWithError("the catalogue could not be read");
        return;
    }
    for (auto _ : state) {
        d.form->show();
        DrainEvents();
        d.form->repaint();
        state.PauseTiming();
        d.form->close();
        DrainEvents();
        state.ResumeTiming();
    }
    state.counters["categories"] = c.generated.categories;
    if (d.form->treeModel().nodeCount() != games + c.generated.categories ||
        d.host.silent.messages != 0)
        state.SkipWithError("the tree does not show the catalogue");
}
BENCHMARK(BM_EditFormShow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Apply after one game's name changed (alternating between two names, so that each
// Apply has a change to write).
void BM_EditFormApplyOneName(benchmark::State &state)
{
    const int games = int(state.range(0));
    BenchCatalogue &c = CatalogueIn500Categories(games);
    Dialog d(c.dir.path());
    ReadGameLists(d.host);
    d.form->show();
    DrainEvents();
    TKVEditForm &f = *d.form;
    auto rename = [&f](int n) {
        const QModelIndex game = firstGameIn(f.treeModel(), QModelIndex());
        f.EditGamesTreeView->selectNode(game);
        f.NameEdit->setText(n % 2 ? u"Renamed game A"_s : u"Renamed game B"_s);
    };

    // Once untimed: which list files an Apply writes.
    rename(1);
    f.ApplyButtonClick();
    const auto before = stamps(c.dir.path());
    QThread::msleep(20);
    rename(0);
    f.ApplyButtonClick();
    const auto after = stamps(c.dir.path());
    int written = 0;
    for (const auto &[name, time] : after)
        written += before.count(name) == 0 || before.at(name) != time;
    state.counters["files_written"] = written;
    state.counters["list_files"] = double(after.size());

    int n = 1;
    for (auto _ : state) {
        state.PauseTiming();
        rename(n++);
        state.ResumeTiming();
        f.ApplyButtonClick();
    }
    if (d.host.silent.messages != 0 || d.host.failed || written != 1)
        state.SkipWithError("Apply did not write exactly the changed list file");
}
BENCHMARK(BM_EditFormApplyOneName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One drop of a game onto a game of another category, and the tree laid out again;
// the game goes back and forth between the two.
void BM_EditFormDragDrop(benchmark::State &state)
{
    const int games = int(state.range(0));
    BenchCatalogue &c = CatalogueIn500Categories(games);
    Dialog d(c.dir.path());
    ReadGameLists(d.host);
    d.form->show();
    DrainEvents();
    TKVEditForm &f = *d.form;
    TCatalogueTreeModel &tree = f.treeModel();
    // Two games in different categories, both categories expanded.
    QPersistentModelIndex first = firstGameIn(tree, QModelIndex());
    QPersistentModelIndex second = firstGameIn(tree, QModelIndex(), games / 500 + 5);
    if (!first.isValid() || !second.isValid() || first.parent() == second.parent()) {
        state.SkipWithError("no two categories with games");
        return;
    }
    f.EditGamesTreeView->expand(first.parent());
    f.EditGamesTreeView->expand(second.parent());
    DrainEvents();
    const QPersistentModelIndex moved = first;
    QPersistentModelIndex there = second;
    QPersistentModelIndex back = tree.index(first.row() + 1, 0, first.parent());

    for (auto _ : state) {
        f.EditGamesTreeView->selectNode(moved);
        f.EditGamesTreeViewDragDrop(moved, there);
        DrainEvents();
        std::swap(there, back);
    }
    if (tree.nodeCount() != games + c.generated.categories || d.host.silent.messages != 0)
        state.SkipWithError("the tree lost nodes");
}
BENCHMARK(BM_EditFormDragDrop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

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
