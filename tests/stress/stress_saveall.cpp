// Kills whole-catalogue saves at random moments and checks the whole catalogue after
// each kill and the next start.
//
// A child process applies a changed working copy of a catalogue of 10,000 games in
// 500 categories (or a smaller one of the same shape) over and over through the Edit
// Gamelists dialog's Apply (the working copy assigned into the root, then SaveAll),
// switching between two versions that differ in every list file: games renamed, moved
// between categories, a category emptied (its file goes), one added (its file comes).
// The parent kills it with SIGKILL after a random delay, checks that every list file
// is whole (exactly its content of one version or the other) and notes whether the
// kill came while the save put its files in place (its commit journal stands). Then it
// starts as Kelvaro does (the catalogue read while holding the locks, which completes
// a committed save and removes the temporaries of one that was not) and reads the
// whole catalogue through the program's own reader: every game must be there exactly
// once, and the catalogue must be one version as a whole, never a mix of the two.
// Nothing but the list files may stand beside them afterwards.
//
// With --direct the child calls Assign and SaveAll itself instead of the dialog.
//
//   stress_saveall [--kills N] [--games N] [--seed N] [--dir PATH] [--direct]

#include "catalogue/CatalogueIO.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/GameClasses.h"
#include "editors/KVEditUnit.h"
#include "platform/CommitJournal.h"
#include "platform/KelvaroError.h"
#include "platform/SafeFiles.h"

#include "support/CatalogueFixtures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One category for every 20 games, in a tree two levels deep: 10,000 games make 20
// top-level categories of 24 categories each, 500 in all.
struct Shape
{
    int top;
    int sub; // in each top-level category
};

Shape shapeFor(int games)
{
    const int categories = std::max(games / 20, 4);
    const int top = std::max(categories / 25, 2);
    return {top, std::max(categories / top - 1, 1)};
}

void print(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

std::unique_ptr<TGame> game(int number, bool second)
{
    const QString name = u"Game %1"_s.arg(number, 5, 10, QLatin1Char('0'));
    // The second version renames every fifth game.
    return std::make_unique<TGame>(second && number % 5 == 0 ? name + u" (renamed)"_s : name,
                                   u"C:\\Games\\%1\\game.exe"_s.arg(number),
                                   u"C:\\Games\\%1\\"_s.arg(number), u"-window"_s,
                                   u"C:\\Games\\%1\\game.exe,0"_s.arg(number));
}

// One of the two versions of the catalogue. Category list files are named relatively,
// beside the root list file.
void buildVersion(TRootList &root, int games, bool second)
{
    root.Clear();
    const Shape shape = shapeFor(games);
    std::vector<TGameList *> lists; // the sub-categories, which hold most games
    for (int t = 0; t < shape.top; ++t) {
        auto top = std::make_unique<TGameList>(u"Top %1"_s.arg(t), u"DEFAULTCATICON"_s,
                                               u"top%1.ini"_s.arg(t));
        for (int s = 0; s < shape.sub; ++s) {
            auto sub = std::make_unique<TGameList>(u"Sub %1"_s.arg(s), QString(),
                                                   u"top%1-sub%2.ini"_s.arg(t).arg(s));
            lists.push_back(sub.get());
            top->Add(std::move(sub));
        }
        root.Add(std::move(top));
    }
    // The first version has a category that the second one empties, the second one a
    // category the first one lacks.
    auto vanishing = std::make_unique<TGameList>(u"Vanishing"_s, QString(), u"vanishing.ini"_s);
    auto added = std::make_unique<TGameList>(u"Added"_s, QString(), u"added.ini"_s);
    for (int i = 0; i < games; ++i) {
        const size_t home = size_t(i) % lists.size();
        // The second version moves every seventh game into the next category.
        const size_t list = second && i % 7 == 0 ? (home + 1) % lists.size() : home;
        if (i % 97 == 0)
            (second ? added : vanishing)->Add(game(i, second));
        else
            lists[list]->Add(game(i, second));
    }
    root.Add(std::move(vanishing));
    if (second)
        root.Add(std::move(added));
    // Every list changes: the top-level categories get a game of their own.
    for (int t = 0; t < shape.top; ++t) {
        auto *top = static_cast<TGameList *>(root.Items(t));
        top->Insert(game(1000000 + t, second), 0);
        top->Items(0)->Name += second ? u" 2"_s : u" 1"_s;
    }
}

// The child: applies the two versions in turn until it is killed.
int runChild(const QString &dir, const QString &lockPath, int games, bool direct)
{
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    lock.tryLock(5000);
    // Start-up as Kelvaro's: the catalogue is read, leftovers removed under the lock.
    FakeCatalogueHost host(dir);
    host.instanceLockHeld = lock.isLocked();
    ReadGameLists(host);
    if (host.terminateCount > 0) {
        print(u"error "_s + host.fakePrompter.records.value(0).text);
        return 2;
    }
    TRootList versions[2] = {{u"RootList"_s, QString(), QString()},
                             {u"RootList"_s, QString(), QString()}};
    buildVersion(versions[0], games, false);
    buildVersion(versions[1], games, true);
    // As the dialog's working copy is, a copy of the root: its list file included.
    for (TRootList &version : versions)
        version.FileName = host.dir + u"Kelvaro.ini"_s;
    TRootList &root = host.root;
    const LeftoverTemporaries leftovers =
        lock.isLocked() ? LeftoverTemporaries::Remove : LeftoverTemporaries::Keep;

    // Apply's read-back writes nothing; the child leaves it out, so that the kills fall
    // on the saves.
    TKVEditForm::Services services;
    services.catalogue = &host;
    services.readGameLists = [] {};
    TKVEditForm dialog(host.fakePrompter, services);
    print(u"ready"_s);
    for (int round = 0;; ++round) {
        QElapsedTimer timer;
        timer.start();
        try {
            if (direct) {
                root.Assign(versions[round % 2]);
                const std::unique_ptr<CatalogueLock> saving = LockCatalogueForSave(host);
                root.SaveAll(host.dir, leftovers);
            } else {
                // What the user's edits left in the working copy, then "Apply".
                dialog.WorkingList->Assign(versions[round % 2]);
                dialog.ApplyButtonClick();
            }
        } catch (const KelvaroError &error) {
            // Ending on its own tells the parent that a save failed.
            print(u"error "_s + error.message());
            return 2;
        }
        print(u"saved %1"_s.arg(timer.elapsed()));
    }
}

// The list files of both versions, by name: the content each version gives them
// (none: the version has no such file).
struct Expected
{
    std::optional<QByteArray> first;
    std::optional<QByteArray> second;
};

QHash<QString, Expected> expectedFiles(int games)
{
    QHash<QString, Expected> files;
    for (bool second : {false, true}) {
        QTemporaryDir scratch;
        TRootList root(u"RootList"_s, QString(), scratch.filePath(u"Kelvaro.ini"_s));
        buildVersion(root, games, second);
        root.SaveAll(scratch.path() + u'/');
        for (const QString &name : QDir(scratch.path()).entryList(QDir::Files)) {
            Expected &expected = files[name];
            (second ? expected.second : expected.first) =
                CatalogueFixtures::readFile(scratch.filePath(name));
        }
    }
    return files;
}

// The catalogue as the reader gives it, as text: every entry with all its fields, each
// category followed by its entries in braces.
void describeTree(const TGameList &list, QString &out, int &games)
{
    for (const auto &entry : list.Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get())) {
            out += u"C|"_s + category->Name + u'|' + category->IconLocation + u'|' +
                   category->FileName + u"{\n"_s;
            describeTree(*category, out, games);
            out += u"}\n"_s;
        } else {
            const auto &game = static_cast<const TGame &>(*entry);
            out += u"G|"_s + game.Name + u'|' + game.FileName + u'|' + game.GamePath + u'|' +
                   game.GameParams + u'|' + game.IconLocation + u'\n';
            ++games;
        }
    }
}

struct Tree
{
    QString text;
    int games = 0;
};

Tree describeTree(const TGameList &root)
{
    Tree tree;
    describeTree(root, tree.text, tree.games);
    return tree;
}

// Both versions as the reader reads them back from files a save wrote.
std::array<Tree, 2> expectedTrees(int games)
{
    std::array<Tree, 2> trees;
    for (bool second : {false, true}) {
        QTemporaryDir scratch;
        TRootList root(u"RootList"_s, QString(), scratch.filePath(u"Kelvaro.ini"_s));
        buildVersion(root, games, second);
        root.SaveAll(scratch.path() + u'/');
        TRootList read(u"RootList"_s, QString(), scratch.filePath(u"Kelvaro.ini"_s));
        ReadListFile(read, 0, scratch.path() + u'/');
        trees[second ? 1 : 0] = describeTree(read);
    }
    return trees;
}

struct Totals
{
    int kills = 0;
    qint64 filesChecked = 0;
    qint64 firstContent = 0;
    qint64 secondContent = 0;
    qint64 absent = 0;
    int mixedRounds = 0;     // kills that left files of both versions
    int committedRounds = 0; // kills that left a commit journal
    int roundsWithLeftovers = 0;
    qint64 leftovers = 0;
    int wholeFirst = 0; // starts that read the whole first version
    int wholeSecond = 0;
    qint64 gamesRead = 0;
    // Temporaries of a list file the catalogue read did not name, kept until a save
    // names it again.
    qint64 unnamedLeftovers = 0;
    QStringList failures;
};

// What a start after the kill makes of the directory: the catalogue as Kelvaro reads
// it at start-up (completing or undoing the killed save, removing its temporaries),
// which must be one version as a whole; then nothing may stand beside the list files.
void checkAfterStart(const QString &dir, const QHash<QString, Expected> &expected,
                     const std::array<Tree, 2> &trees, Totals &totals)
{
    const auto fail = [&](const QString &what) {
        totals.failures.append(u"kill %1, next start: %2"_s.arg(totals.kills).arg(what));
    };
    FakeCatalogueHost host(dir);
    host.instanceLockHeld = true;
    ReadGameLists(host);
    if (host.terminateCount > 0) {
        fail(u"the catalogue does not read: "_s + host.fakePrompter.records.value(0).text);
        return;
    }
    const Tree read = describeTree(host.root);
    totals.gamesRead += read.games;
    if (read.text == trees[0].text) {
        ++totals.wholeFirst;
    } else if (read.text == trees[1].text) {
        ++totals.wholeSecond;
    } else {
        // How far it is from each: games missing or there twice.
        QHash<QString, int> counts;
        for (const QString &line : read.text.split(u'\n')) {
            if (line.startsWith(u"G|"))
                ++counts[line.section(u'|', 1, 1)];
        }
        const int twice =
            int(std::count_if(counts.cbegin(), counts.cend(), [](int count) { return count > 1; }));
        fail(u"the catalogue is neither version as a whole: %1 games read (%2 or %3 "
             u"expected), %4 of them more than once"_s.arg(read.games)
                 .arg(trees[0].games)
                 .arg(trees[1].games)
                 .arg(twice));
    }
    // The list files the catalogue read names: their leftovers are gone now. A
    // temporary of a file it no longer names goes with the next save that names it.
    QSet<QString> named = {u"Kelvaro.ini"_s};
    const auto collect = [&](const auto &self, const TGameList &list) -> void {
        for (const auto &entry : list.Entries) {
            if (const auto *category = dynamic_cast<const TGameList *>(entry.get())) {
                named.insert(category->FileName);
                self(self, *category);
            }
        }
    };
    collect(collect, host.root);
    for (const QString &name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
        if (expected.contains(name))
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0 && expected.contains(name.first(dot)) && !named.contains(name.first(dot)) &&
            SafeFiles::isTemporaryName(name, name.first(dot)))
            ++totals.unnamedLeftovers;
        else
            fail(u"left beside the list files: "_s + name);
    }
}

// Checks the directory right after a kill: every list file whole, nothing but the
// writer's temporaries, its journal and its lock beside them.
void checkAfterKill(const QString &dir, const QHash<QString, Expected> &expected, Totals &totals)
{
    const auto fail = [&](const QString &what) {
        totals.failures.append(u"kill %1: %2"_s.arg(totals.kills).arg(what));
    };
    bool sawFirst = false;
    bool sawSecond = false;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString path = QDir(dir).filePath(it.key());
        std::optional<QByteArray> actual;
        if (QFile::exists(path))
            actual = CatalogueFixtures::readFile(path);
        ++totals.filesChecked;
        const bool first = actual == it->first;
        const bool second = actual == it->second;
        if (!first && !second) {
            fail(it.key() +
                 u" holds neither version (%1 bytes)"_s.arg(actual ? actual->size() : -1));
        } else if (!actual) {
            ++totals.absent;
        } else if (first != second) {
            ++(first ? totals.firstContent : totals.secondContent);
            // A file only one version names (the other leaves it as it was) shows no mix.
            if (it->first && it->second)
                (first ? sawFirst : sawSecond) = true;
        }
    }
    if (sawFirst && sawSecond)
        ++totals.mixedRounds;

    QSet<QString> leftovers;
    for (const QString &name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot)) {
        if (expected.contains(name))
            continue;
        if (name == u"Kelvaro.ini.journal"_s) {
            ++totals.committedRounds; // killed while it put the files in place
            continue;
        }
        if (name == u"Kelvaro.ini.lock"_s || name == u"Kelvaro.ini.lock.rmlock"_s)
            continue; // the killed save's lock, which the next taker finds stale
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot > 0 && expected.contains(name.first(dot)) &&
            SafeFiles::isTemporaryName(name, name.first(dot)))
            leftovers.insert(name);
        else
            fail(u"a stray file: "_s + name);
    }
    if (!leftovers.isEmpty())
        ++totals.roundsWithLeftovers;
    totals.leftovers += leftovers.size();
}

// A child that is killed after `delayMs` from its "ready"; the durations of the saves
// it reported go to `saveMs`. False when it could not be started or failed.
bool runAndKill(const QStringList &childArguments, int delayMs, QList<int> &saveMs,
                QString &problem)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), childArguments);
    if (!child.waitForStarted(30000)) {
        problem = u"the child did not start"_s;
        return false;
    }
    QByteArray pending;
    bool ready = false;
    QElapsedTimer sinceReady;
    const auto readLines = [&] {
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line == "ready") {
                ready = true;
                sinceReady.start();
            } else if (line.startsWith("saved ")) {
                saveMs.append(line.mid(6).toInt());
            } else if (line.startsWith("error ")) {
                problem = QString::fromUtf8(line);
            }
        }
    };
    while (!ready) {
        if (!child.waitForReadyRead(60000) || child.state() != QProcess::Running) {
            readLines();
            if (!ready) {
                problem = problem.isEmpty() ? u"the child ended before it was ready"_s : problem;
                child.kill();
                child.waitForFinished();
                return false;
            }
        }
        readLines();
    }
    while (sinceReady.elapsed() < delayMs && child.state() == QProcess::Running) {
        child.waitForReadyRead(std::max<int>(1, delayMs - int(sinceReady.elapsed())));
        readLines();
    }
    child.kill(); // SIGKILL
    child.waitForFinished();
    readLines();
    if (child.exitStatus() != QProcess::CrashExit) {
        problem = u"the child ended on its own (exit code %1)"_s.arg(child.exitCode());
        return false;
    }
    return true;
}

int runParent(int kills, int games, quint32 seed, QString directory, bool direct)
{
    QTemporaryDir temporary;
    if (directory.isEmpty())
        directory = temporary.path();
    const QString dir = QDir(directory).filePath(u"catalogue"_s);
    const QString lockPath = QDir(directory).filePath(u"lock/Kelvaro.lock"_s);
    QDir().mkpath(dir);
    QDir().mkpath(QDir(directory).filePath(u"lock"_s));
    QStringList childArguments = {u"--child"_s, dir,          u"--lock"_s,
                                  lockPath,     u"--games"_s, QString::number(games)};
    if (direct)
        childArguments.append(u"--direct"_s);
    print(direct ? u"Saving with Assign and SaveAll"_s
                 : u"Saving through the Edit Gamelists dialog's Apply"_s);
    print(u"Catalogue of %1 games in %2 categories, in %3"_s.arg(games)
              .arg(shapeFor(games).top * (1 + shapeFor(games).sub) + 2)
              .arg(dir));
    const QHash<QString, Expected> expected = expectedFiles(games);
    const std::array<Tree, 2> trees = expectedTrees(games);
    print(u"%1 list files; seed %2"_s.arg(expected.size()).arg(seed));

    // How long one save takes here: a child saves a few times first.
    QList<int> saveMs;
    QString problem;
    QElapsedTimer calibration;
    calibration.start();
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), childArguments);
        child.waitForStarted(30000);
        QByteArray output;
        while (output.count("saved ") < 4 && child.waitForReadyRead(120000))
            output += child.readAllStandardOutput();
        child.kill();
        child.waitForFinished();
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("saved "))
                saveMs.append(line.mid(6).toInt());
        }
    }
    if (saveMs.size() < 2) {
        print(u"FAILED: the child did not save"_s);
        return 1;
    }
    std::sort(saveMs.begin(), saveMs.end());
    const int typicalMs = std::max(1, saveMs[saveMs.size() / 2]);
    // Kills fall anywhere in the first save, and sometimes in a later one.
    const int maxDelayMs = 3 * typicalMs;
    print(
        u"A save takes about %1 ms; kills come 0 to %2 ms after the child is ready"_s.arg(typicalMs)
            .arg(maxDelayMs));

    QRandomGenerator random(seed);
    Totals totals;
    QList<int> allSaves;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int k = 0; k < kills; ++k) {
        QList<int> saves;
        if (!runAndKill(childArguments, random.bounded(maxDelayMs + 1), saves, problem)) {
            totals.failures.append(u"kill %1: %2"_s.arg(k).arg(problem));
            break;
        }
        allSaves += saves;
        ++totals.kills;
        checkAfterKill(dir, expected, totals);
        checkAfterStart(dir, expected, trees, totals);
        if ((k + 1) % 100 == 0)
            print(u"%1 kills, %2 failures so far"_s.arg(k + 1).arg(totals.failures.size()));
    }

    // Once more as Kelvaro starts: every leftover goes, and saves complete (the second
    // version first, which names every list file, so that its save sweeps them all).
    FakeCatalogueHost host(dir);
    host.instanceLockHeld = true;
    ReadGameLists(host);
    for (const bool second : {true, false}) {
        TRootList last(u"RootList"_s, QString(), QString());
        buildVersion(last, games, second);
        host.root.Assign(last);
        host.root.FileName = host.dir + u"Kelvaro.ini"_s;
        host.root.SaveAll(host.dir, LeftoverTemporaries::Remove);
    }
    // A category the saved version lacks keeps its file, as a removed category does.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        const auto it = expected.constFind(name);
        if (it == expected.cend())
            totals.failures.append(u"after the last save: a stray file "_s + name);
        else if (CatalogueFixtures::readFile(QDir(dir).filePath(name)) !=
                 (it->first ? it->first : it->second))
            totals.failures.append(u"after the last save: "_s + name + u" is wrong"_s);
    }

    const int completedSaves = int(allSaves.size());
    print(u"%1 kills in %2 s; %3 saves completed between them"_s.arg(totals.kills)
              .arg(elapsed.elapsed() / 1000)
              .arg(completedSaves));
    print(u"%1 list files checked: %2 of the first version, %3 of the second, %4 absent in "
          u"both or that version"_s.arg(totals.filesChecked)
              .arg(totals.firstContent)
              .arg(totals.secondContent)
              .arg(totals.absent));
    print(u"%1 kills came after the commit record was written (%2 left files of both "
          u"versions on the disk)"_s.arg(totals.committedRounds)
              .arg(totals.mixedRounds));
    print(u"%1 starts read the whole first version, %2 the whole second one (%3 and %4 games); "
          u"%5 games read in all"_s.arg(totals.wholeFirst)
              .arg(totals.wholeSecond)
              .arg(trees[0].games)
              .arg(trees[1].games)
              .arg(totals.gamesRead));
    print(u"%1 kills left temporaries (%2 in all); after the next starts %3 stood beside a "
          u"list file the catalogue no longer names (none may stand beside one it names)"_s
              .arg(totals.roundsWithLeftovers)
              .arg(totals.leftovers)
              .arg(totals.unnamedLeftovers));
    if (!totals.failures.isEmpty()) {
        for (const QString &failure :
             totals.failures.first(std::min<qsizetype>(20, totals.failures.size())))
            print(u"FAILED: "_s + failure);
        print(u"%1 failures"_s.arg(totals.failures.size()));
        return 1;
    }
    print(u"PASSED: every list file was whole, and every start read the old or the new "
          u"catalogue as a whole, every game exactly once"_s);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The child runs the Edit Gamelists dialog, which needs no screen. Without a runtime
    // directory Qt would warn about it at every one of the thousand starts.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{u"kills"_s, u"How many kills."_s, u"n"_s, u"1000"_s},
                       {u"games"_s, u"Games in the catalogue."_s, u"n"_s, u"10000"_s},
                       {u"seed"_s, u"Seed of the kill delays."_s, u"n"_s, u"1"_s},
                       {u"dir"_s, u"Where to work (default: a temporary directory)."_s, u"path"_s},
                       {u"direct"_s, u"Save with Assign and SaveAll, not through the dialog."_s},
                       {u"child"_s, u"Run as the child, saving into this directory."_s, u"dir"_s},
                       {u"lock"_s, u"The child's lock file."_s, u"path"_s}});
    parser.process(app);
    const int games = parser.value(u"games"_s).toInt();
    const bool direct = parser.isSet(u"direct"_s);
    if (parser.isSet(u"child"_s))
        return runChild(parser.value(u"child"_s), parser.value(u"lock"_s), games, direct);
    return runParent(parser.value(u"kills"_s).toInt(), games, parser.value(u"seed"_s).toUInt(),
                     parser.value(u"dir"_s), direct);
}
