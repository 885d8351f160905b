// The Settings dialog: opening it (its controls filled from the settings) and "OK"
// (the settings written, read back and applied to the main window, the window drawn),
// while the main window shows a list of 10,000 or 100,000 games.
//
// Goals: opening at most 20 ms; "OK" at most 50 ms with 10,000 games and at most 500 ms
// with 100,000 games shown, in each view mode. "OK" changes the icons' arrangement each
// time, so that the list is laid out anew. The settings live in a real settings file.
#include "catalogue/GameClasses.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/Prompter.h"
#include "platform/ShellLauncher.h"
#include "settings/KVSettingsUnit.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTable.h"

#include <QApplication>
#include <QRadioButton>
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

QImage picture(int side, int hue)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv(hue % 360, 180, 220));
    return image;
}

// The main window showing a root list of `games` games in the view mode, and the
// Settings dialog wired to it as the program wires it.
struct Program
{
    Program(int games, int viewMode) : store(dir.filePath(u"Kelvaro/Settings.conf"_s))
    {
        std::unique_ptr<SettingsKey> key = store.open();
        KelvaroSettings values = DefaultSettings();
        values.DefaultListMode = viewMode;
        WriteSettings(key.get(), values);
        key->close();

        TKVMainForm::Setup setup(QDir::toNativeSeparators(dir.path() + u'/'), std::nullopt);
        setup.settings = &store;
        setup.notificationAreaAvailable = [] { return true; };
        form = std::make_unique<TKVMainForm>(prompter, *launcher, std::move(setup));

        const QImage small = picture(16, 40);
        const QImage large = picture(32, 200);
        for (int n = 0; n < games; ++n) {
            auto game =
                std::make_unique<TGame>(u"Game number %1 of the catalogue"_s.arg(n),
                                        u"C:\\Games\\Game%1\\game.exe"_s.arg(n),
                                        u"C:\\Games\\Game%1\\"_s.arg(n), QString(), QString());
            game->SmallIcon.setImage(small);
            game->LargeIcon.setImage(large);
            form->RootList->Add(std::move(game));
        }
        form->RebuildCategoryBar();
        form->show();

        TKVSettingsForm::Services services;
        services.settings = &form->Settings;
        services.saveSettings = [this] { form->SaveSettings(); };
        services.loadSettings = [this] { form->LoadSettings(); };
        services.mainWindowIcon = form->windowIcon();
        services.iconBaseDirectory = form->ProgramDir;
        dialog = std::make_unique<TKVSettingsForm>(prompter, std::move(services));
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
        form->repaint();
    }

    QTemporaryDir dir;
    SettingsFileStore store;
    SilentPrompter prompter;
    std::unique_ptr<ShellLauncher> launcher = CreateShellLauncher();
    std::unique_ptr<TKVMainForm> form;
    std::unique_ptr<TKVSettingsForm> dialog;
};

void BM_OpenSettings(benchmark::State &state)
{
    Program program(1000, 1);
    for (auto _ : state) {
        program.dialog->show();
        QCoreApplication::processEvents();
        program.dialog->hide();
    }
    if (program.prompter.messages != 0)
        state.SkipWithError("the dialog reported an error");
}
BENCHMARK(BM_OpenSettings)->Unit(benchmark::kMillisecond);

// Arguments: the number of games shown, the view mode.
void BM_SettingsOk(benchmark::State &state)
{
    Program program(int(state.range(0)), int(state.range(1)));
    int arrangement = 0;
    for (auto _ : state) {
        program.dialog->show();
        arrangement ^= 1;
        (arrangement ? program.dialog->ColumnsRadio : program.dialog->RowsRadio)->setChecked(true);
        program.dialog->OKButtonClick();
        program.settle();
    }
    if (program.prompter.messages != 0 || program.form->Settings.ListIconViewStyle != arrangement ||
        program.dialog->isVisible())
        state.SkipWithError("the settings were not applied");
}
BENCHMARK(BM_SettingsOk)
    ->ArgNames({"games", "mode"})
    ->ArgsProduct({{10000, 100000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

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
