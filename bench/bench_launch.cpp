// Starting the selected game: StartButtonClick on the user-interface thread, from the
// selected row to the request handed over.
//
// Goal: at most 5 ms per start with the platform's launcher starting /bin/true, the
// same for a category of 10 games as for one of 10,000 (the handler's own time must
// not grow with the shown category; the "handler" runs measure it without a process).
// The run with 100,000 games shows that the size of the program in memory does not
// matter either: starting a program does not copy it.
#include "catalogue/GameClasses.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/Prompter.h"
#include "platform/ShellLauncher.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

class SilentPrompter : public Prompter
{
public:
    void message(QObject *, const QString &, const QString &, Icon) override {}
    bool question(QObject *, const QString &, const QString &) override { return true; }
    void showError(const QString &) override {}
    QString openFile(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFile(QObject *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    std::optional<QColor> chooseColor(QObject *, const QColor &) override { return {}; }
};

// Takes the request and starts nothing: the handler's own share of a start.
class NullLauncher : public ShellLauncher
{
public:
    Result execute(const Request &request) override
    {
        benchmark::DoNotOptimize(request.parameters->size());
        return {true, {}};
    }
};

// The main window showing a root list of `games` games, each starting /bin/true, with
// the middle row selected and extra parameters typed.
void runStarts(benchmark::State &state, ShellLauncher &launcher)
{
    const int games = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    SilentPrompter prompter;
    TKVMainForm form(prompter, launcher, TKVMainForm::Setup{dir.path() + u'/', std::nullopt});
    for (int i = 0; i < games; ++i) {
        form.RootList->Add(std::make_unique<TGame>(u"Game %1"_s.arg(i), u"/bin/true"_s, dir.path(),
                                                   u"-window -level %1"_s.arg(i), QString()));
    }
    form.RebuildCategoryBar();
    form.GameParametersEdit->setText(u"-skill 4 \"player one\""_s);
    if (!form.GameListView->selectRow(games / 2)) {
        state.SkipWithError("no row to select");
        return;
    }
    for (auto _ : state)
        form.StartButtonClick();
    state.SetItemsProcessed(state.iterations());
}

void BM_StartButtonClick(benchmark::State &state)
{
    const std::unique_ptr<ShellLauncher> launcher = CreateShellLauncher();
    runStarts(state, *launcher);
}
BENCHMARK(BM_StartButtonClick)
    ->ArgName("games")
    ->Arg(10)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_StartButtonClickHandler(benchmark::State &state)
{
    NullLauncher launcher;
    runStarts(state, launcher);
}
BENCHMARK(BM_StartButtonClickHandler)
    ->ArgName("games")
    ->Arg(10)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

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
