// The settings and the notification-area menu of the main window.
//
// Goals: LoadSettings with its apply steps at most 5 ms; SaveSettings at most 5 ms;
// opening the notification-area menu on a catalogue of 10,000 games in 500
// categories at most 50 ms, for its top level and for a submenu of 1,000 games. The
// settings live in a real settings file; the menus are drawn on each opening.
#include "catalogue/GameClasses.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/Prompter.h"
#include "platform/ShellLauncher.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTable.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

class SilentPrompter : public Prompter
{
public:
    int messages = 0;
    void message(QObject *, const QString &, const QString &, Icon) override { ++messages; }
    bool question(QObject *, const QString &, const QString &) override { return true; }
    void showError(const QString &) override { ++messages; }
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

// The main window on a settings file of its own that holds every setting.
struct Program
{
    Program() : store(dir.filePath(u"Kelvaro/Settings.conf"_s))
    {
        std::unique_ptr<SettingsKey> key = store.open();
        KelvaroSettings values = DefaultSettings();
        values.DefaultListMode = 2;
        values.ListColor = TColors::rgb(0x40, 0x80, 0xC0);
        WriteSettings(key.get(), values);
        key->close();

        TKVMainForm::Setup setup(QDir::toNativeSeparators(dir.path() + u'/'), std::nullopt);
        setup.settings = &store;
        setup.notificationAreaAvailable = [] { return true; };
        form = std::make_unique<TKVMainForm>(prompter, *launcher, std::move(setup));
        form->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    SettingsFileStore store;
    SilentPrompter prompter;
    std::unique_ptr<ShellLauncher> launcher = CreateShellLauncher();
    std::unique_ptr<TKVMainForm> form;
};

QImage picture(int side, int hue)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv(hue % 360, 180, 220));
    return image;
}

void giveIcon(TGameEntry &entry, int n)
{
    static const QImage small = picture(16, 40);
    static const QImage other = picture(16, 200);
    entry.SmallIcon.setImage(n % 2 ? small : other);
    entry.LargeIcon.setImage(picture(32, n));
}

// 10,000 games in 500 top-level categories; the first category holds 1,000 of them.
void fillCatalogue(TRootList &root)
{
    int counter = 0;
    for (int c = 0; c < 500; ++c) {
        auto category = std::make_unique<TGameList>(u"Category %1"_s.arg(c), QString(),
                                                    u"Category%1.ini"_s.arg(c));
        giveIcon(*category, c);
        const int games = c == 0 ? 1000 : (9000 / 499 + (c <= 9000 % 499 ? 1 : 0));
        for (int g = 0; g < games; ++g) {
            auto game = std::make_unique<TGame>(u"Game number %1 of the catalogue"_s.arg(counter),
                                                u"C:\\Games\\Game%1\\game.exe"_s.arg(counter),
                                                u"C:\\Games\\Game%1\\"_s.arg(counter), QString(),
                                                QString());
            giveIcon(*game, counter++);
            category->Add(std::move(game));
        }
        root.Add(std::move(category));
    }
}

void openAndDraw(QMenu &menu, const QPoint &at)
{
    menu.popup(at);
    QCoreApplication::processEvents();
    menu.repaint();
}

void BM_LoadSettings(benchmark::State &state)
{
    Program program;
    for (auto _ : state)
        program.form->LoadSettings();
    if (program.prompter.messages != 0 || program.form->Settings.DefaultListMode != 2)
        state.SkipWithError("the settings were not read");
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);

// Argument 0: the values are those stored (the file is left alone); 1: one value
// changes each time (the file is replaced).
void BM_SaveSettings(benchmark::State &state)
{
    Program program;
    const bool change = state.range(0) != 0;
    for (auto _ : state) {
        if (change)
            program.form->Settings.AutoSort ^= 1;
        program.form->SaveSettings();
    }
    if (program.prompter.messages != 0)
        state.SkipWithError("the settings were not written");
}
BENCHMARK(BM_SaveSettings)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first opening after the catalogue was read (its items laid out anew), then
// drawn. Argument 1: opened again, nothing changed since.
void BM_TrayMenuTopLevel(benchmark::State &state)
{
    Program program;
    fillCatalogue(*program.form->RootList);
    program.form->RebuildCategoryBar();
    QMenu &menu = *program.form->TrayMenu;
    const bool again = state.range(0) != 0;
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            program.form->RebuildCategoryBar();
            state.ResumeTiming();
        }
        openAndDraw(menu, QPoint(900, 700));
        menu.hide();
    }
    if (menu.actions().size() != 507)
        state.SkipWithError("the menu does not hold the catalogue");
}
BENCHMARK(BM_TrayMenuTopLevel)->ArgName("again")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The submenu of the category of 1,000 games, opened for the first time: its items
// are made, laid out and drawn.
void BM_TraySubmenu1000(benchmark::State &state)
{
    Program program;
    fillCatalogue(*program.form->RootList);
    qsizetype items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        program.form->RebuildCategoryBar();
        QMenu *submenu = program.form->TrayMenu->actions().first()->menu();
        state.ResumeTiming();
        openAndDraw(*submenu, QPoint(300, 20));
        items = submenu->actions().size();
        submenu->hide();
    }
    if (items != 1000)
        state.SkipWithError("the submenu does not hold the category");
}
BENCHMARK(BM_TraySubmenu1000)->Unit(benchmark::kMillisecond);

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
