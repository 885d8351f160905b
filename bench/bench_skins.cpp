// Switching the skin of the whole program: the six windows as the program creates
// them, the main window showing a category of 1,000 games and the Add Entry dialog
// open beside it. Each switch ends with the windows laid out and drawn again.
//
// Goal: at most 100 ms per switch.
#include "app/Startup.h"
#include "editors/KVAddUnit.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/Prompter.h"
#include "platform/ShellLauncher.h"
#include "settings/SkinSwitcher.h"
#include "widgets/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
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

class SilentLauncher : public ShellLauncher
{
public:
    Result execute(const Request &) override { return {true, {}}; }
};

// The root list holds a few games and ten categories; "Category 0" holds 1,000 games.
void writeCatalogue(const QString &dir)
{
    const auto write = [&](const QString &name, const QString &text) {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
    };
    QString root;
    for (int i = 0; i < 5; ++i)
        root += u"[Game %1]\r\nType=Game\r\nGameFile=C:\\Games\\game%1.exe\r\n"_s.arg(i);
    for (int c = 0; c < 10; ++c) {
        root += u"[Category %1]\r\nType=Category\r\nCategoryIcon=DEFAULTCATICON\r\n"
                "CategoryFile=Category%1.ini\r\n"_s.arg(c);
        QString games;
        for (int i = 0; i < (c == 0 ? 1000 : 20); ++i)
            games += u"[Game %1 of category %2]\r\nType=Game\r\nGameFile=C:\\Games\\game%1.exe\r\n"
                     "GameParams=-window\r\n"_s.arg(i)
                         .arg(c);
        write(u"Category%1.ini"_s.arg(c), games);
    }
    write(u"Kelvaro.ini"_s, root);
}

struct Program
{
    Program()
    {
        writeCatalogue(dir.path());
        StartupOptions options;
        options.programDir = dir.path() + u'/';
        options.exitApplication = [](int) {};
        program = std::make_unique<KelvaroProgram>(prompter, launcher, options);
        program->start();
        TKVMainForm &main = *program->mainForm();
        main.GameCatToolbar->click(1);
        program->addForm()->show();
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        program->mainForm()->repaint();
        program->addForm()->repaint();
    }

    QTemporaryDir dir;
    SilentPrompter prompter;
    SilentLauncher launcher;
    std::unique_ptr<KelvaroProgram> program;
};

Program *program = nullptr;

// A switch as the "&Skin" submenu makes it: through the main window's skin switcher.
// Argument 1: through every skin in turn, "Default" (the platform's own style) among
// them; 0: back and forth between two skins over the same style.
void BM_SwitchSkin(benchmark::State &state)
{
    TKVMainForm &main = *program->program->mainForm();
    const QStringList names = state.range(0) ? TSkinSwitcher::registeredNames()
                                             : QStringList{u"Office2003"_s, u"NexosX"_s};
    qsizetype next = 0;
    for (auto _ : state) {
        next = (next + 1) % names.size();
        main.KVSkin->setSkin(names[next]);
        program->settle();
    }
    if (AppliedSkin() != names[next])
        state.SkipWithError("the skin was not applied");
    if (main.GameListView->model()->rowCount() != 1000)
        state.SkipWithError("the category of 1,000 games was not shown");
    main.KVSkin->setSkin(u"Default"_s);
}
BENCHMARK(BM_SwitchSkin)->ArgName("all")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    program = new Program;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete program;
    return 0;
}
