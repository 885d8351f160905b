// Files dropped onto the game list, and the shortcuts among them.
//
// Goals: one desktop entry read as a shortcut (from a file in the page cache, its
// program looked up on PATH) in at most 20 us, as one Windows shortcut is; a Windows
// shortcut inside a Wine prefix, its names mapped to the prefix's files, likewise; a
// drop of 100 program files onto a shown category of 10,000 games, end to end with
// the save of its list file, the re-read of the catalogue and the category shown
// again, in at most 1 s.
#include "support/BenchHost.h"

#include "catalogue/GameClasses.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListDrop.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/ShellLauncher.h"
#include "platform/Shortcut.h"

// The fixture writer of the tests; it needs Qt Core only.
#include "../tests/support/ShortcutFixtures.cpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

void writeOrDie(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A desktop entry as Steam writes one for each installed game, with a few translations
// as distributions add them. Its program "steam" is named bare and is looked up on PATH.
void BM_ResolveDesktopEntry(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Half-Life.desktop"_s);
    writeOrDie(path, "[Desktop Entry]\n"
                     "Name=Half-Life\n"
                     "Name[de]=Half-Life (Deutsch)\n"
                     "Name[fr]=Half-Life (Fran\xc3\xa7"
                     "ais)\n"
                     "Comment=Play this game on Steam\n"
                     "Comment[de]=Dieses Spiel auf Steam spielen\n"
                     "Exec=steam steam://rungameid/70 --args \"-novid\" %U\n"
                     "Icon=steam_icon_70\n"
                     "Terminal=false\n"
                     "Type=Application\n"
                     "Categories=Game;\n");
    for (auto _ : state) {
        TLinkInfoW info;
        QString title;
        ResolveShortcut(path, info, title);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_ResolveDesktopEntry)->Unit(benchmark::kMicrosecond);

// A typical Windows shortcut on the public desktop of a Wine prefix, three of its names
// mapped to the prefix's files.
void BM_ResolveShortcutInWinePrefix(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(u"prefix"_s);
    writeOrDie(prefix + u"/drive_c/Games/Foo/foo.exe"_s, "MZ");
    writeOrDie(prefix + u"/drive_c/Games/Foo/foo.ico"_s, "ico");
    QDir().mkpath(prefix + u"/dosdevices"_s);
    QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s);
    const QString path = prefix + u"/drive_c/users/Public/Desktop/Foo.lnk"_s;
    writeOrDie(path, ShortcutFixtures::shortcutFile(ShortcutFixtures::typicalShortcut()));
    for (auto _ : state) {
        TLinkInfoW info;
        ResolveShortcut(path, info);
        if (!info.Path.startsWith(prefix))
            state.SkipWithError("the target was not mapped");
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_ResolveShortcutInWinePrefix)->Unit(benchmark::kMicrosecond);

class NullLauncher : public ShellLauncher
{
public:
    Result execute(const Request &) override { return {true, {}}; }
};

// The main window over a root of one game and the category "Big" of `games` games,
// with Big shown and its first row selected; 100 program files dropped onto it.
void BM_Drop100Files(benchmark::State &state)
{
    const int games = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    {
        TRootList root(u"RootList"_s, QString(), programDir + u"Kelvaro.ini"_s);
        root.Add(std::make_unique<TGame>(u"Moria"_s, u"C:\\Games\\Moria\\moria.exe"_s,
                                         u"C:\\Games\\Moria\\"_s, QString(), QString()));
        auto big = std::make_unique<TGameList>(u"Big"_s, QString(), u"Big.ini"_s);
        for (int i = 0; i < games; ++i) {
            const QString folder = u"D:\\Games\\Series %1\\Game %2\\"_s.arg(i / 100).arg(i);
            big->Add(std::make_unique<TGame>(u"Game %1"_s.arg(i, 5, 10, QChar(u'0')),
                                             folder + u"game.exe"_s, folder, u"-window"_s,
                                             folder + u"game.exe,0"_s));
        }
        root.Add(std::move(big));
        root.SaveAll(programDir);
    }
    const QByteArray bigFile = [&] {
        QFile file(programDir + u"Big.ini"_s);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QStringList files;
    for (int i = 0; i < 100; ++i) {
        files.append(QDir::toNativeSeparators(dir.filePath(u"drop/game%1.exe"_s.arg(i))));
        writeOrDie(files.last(), "MZ");
    }

    SilentPrompter prompter;
    NullLauncher launcher;
    TKVMainForm form(prompter, launcher, TKVMainForm::Setup{programDir, std::nullopt});
    form.resize(400, 600);
    form.show();
    for (auto _ : state) {
        state.PauseTiming();
        writeOrDie(programDir + u"Big.ini"_s, bigFile);
        form.readGameLists();
        form.GameCatToolbar->click(1);
        form.GameListView->selectRow(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();

        form.TakeDroppedFiles(files);
        // Drawn as the user sees it.
        form.repaint();
    }
    if (form.GameListView->model()->rowCount() != games + 100 || prompter.messages > 0)
        state.SkipWithError("the drop did not add the games");
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_Drop100Files)
    ->ArgName("games")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
