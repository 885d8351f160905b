// The Add Entry dialog: showing it over a large catalogue, and "Add" on a large list.
//
// Goals: showing the dialog (everything its showing does, up to the tree filled and
// drawn; the open-file dialog it opens is answered at once) over 10,000 games in 500
// categories in at most 100 ms, over 100,000 games in at most 1 s; "Add" of a game to a
// list of 10,000 games, with the list's save, the re-read of the catalogue and the
// tree filled again, in at most 150 ms.
#include "support/BenchHost.h"
#include "support/CatalogueGenerator.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "editors/KVAddUnit.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The catalogue's host as the main window is one, with the dialog's tree refilled by
// every rebuild while it is visible.
class Host : public CatalogueHost
{
public:
    explicit Host(const QString &dir)
        : m_dir(dir + u'/'), m_root(u"RootList"_s, QString(), m_dir + u"Kelvaro.ini"_s)
    {
        m_form.setObjectName(u"KVMainForm"_s);
        silent.answer = true;
    }
    TRootList &rootList() override { return m_root; }
    QString programDir() const override { return m_dir; }
    int autoSort() const override { return 0; }
    Prompter &prompter() override { return silent; }
    QObject *mainForm() override { return &m_form; }
    QObject *addForm() override { return addFormWindow; }
    void rebuildCategoryBar() override
    {
        if (addFormWindow && addFormWindow->isVisible())
            addFormWindow->ReInitTreeView();
    }
    void terminateApplication() override { failed = true; }

    SilentPrompter silent;
    TKVAddForm *addFormWindow = nullptr;
    bool failed = false;

private:
    QString m_dir;
    TRootList m_root;
    QObject m_form;
};

struct Dialog
{
    explicit Dialog(const QString &dir) : host(dir)
    {
        TKVAddForm::Services services;
        services.catalogue = &host;
        services.readGameLists = [this] { ReadGameLists(host); };
        form = std::make_unique<TKVAddForm>(host.silent, services);
        host.addFormWindow = form.get();
    }
    ~Dialog() { host.addFormWindow = nullptr; }

    Host host;
    std::unique_ptr<TKVAddForm> form;
};

// Showing the dialog: fields emptied, colours, the tree filled, "Game", the open-file
// dialog (answered with cancel at once), the dialog drawn; then hidden again.
void BM_AddFormShow(benchmark::State &state)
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
        d.form->hide();
        DrainEvents();
        state.ResumeTiming();
    }
    state.counters["categories"] = c.generated.categories;
    if (d.form->treeModel().nodeCount() != games + c.generated.categories ||
        d.host.silent.messages != 0)
        state.SkipWithError("the tree does not show the catalogue");
}
BENCHMARK(BM_AddFormShow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The fill alone, without a view.
void BM_FillTreeFromList(benchmark::State &state)
{
    const int games = int(state.range(0));
    BenchCatalogue &c = CatalogueIn500Categories(games);
    Host host(c.dir.path());
    ReadGameLists(host);
    TCatalogueTreeModel model;
    for (auto _ : state) {
        model.FillTreeFromList(host.rootList());
        benchmark::DoNotOptimize(model.nodeCount());
    }
    if (model.nodeCount() != games + c.generated.categories)
        state.SkipWithError("the tree does not show the catalogue");
}
BENCHMARK(BM_FillTreeFromList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// "Add" below the middle game of a root list of 10,000 games: the game inserted, the
// list file written, the catalogue read again, the tree filled again and the node
// selected again. The list grows by one game per iteration.
void BM_AddButtonClick10k(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        TRootList root(u"RootList"_s, QString(), dir.filePath(u"Kelvaro.ini"_s));
        for (int i = 0; i < 10000; ++i) {
            const QString folder = u"C:\\Games\\Game %1\\"_s.arg(i, 5, 10, QLatin1Char('0'));
            root.Add(std::make_unique<TGame>(u"Game %1"_s.arg(i, 5, 10, QLatin1Char('0')),
                                             folder + u"game.exe"_s, folder, u"-window"_s,
                                             folder + u"game.exe,0"_s));
        }
        root.Save(dir.path() + u'/');
    }
    Dialog d(dir.path());
    ReadGameLists(d.host);
    d.form->show();
    DrainEvents();
    QTreeView *tree = d.form->AddGamesTreeView;
    const QModelIndex middle = d.form->treeModel().index(5000, 0);
    tree->selectionModel()->setCurrentIndex(middle, QItemSelectionModel::ClearAndSelect);

    int n = 0;
    for (auto _ : state) {
        d.form->FileEdit->setText(u"C:\\Games\\New %1\\new.exe"_s.arg(n));
        d.form->NameEdit->setText(u"New game %1"_s.arg(n));
        ++n;
        d.form->AddButtonClick();
        d.form->repaint();
    }
    const TGameList &root = d.host.rootList();
    if (root.Count() != 10000 + n || d.host.silent.messages != 0 ||
        tree->selectionModel()->selectedIndexes().value(0).data().toString() != u"Game 05000"_s)
        state.SkipWithError("the games were not added as expected");
}
BENCHMARK(BM_AddButtonClick10k)->Unit(benchmark::kMillisecond);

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
