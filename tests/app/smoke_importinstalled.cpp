// `kelvaro --import-installed`: the real program on a home, a program directory and a
// runtime directory of its own.
#include "importers/InstalledGameFixtures.h"
#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

// Each test starts the real program as a child process, with every directory it reads or writes
// inside one temporary directory.
class SmokeImportInstalled : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void importsAndImportsAgain();
    void unknownSource();
    void refusedWhileKelvaroRuns();
    void failedSaveChangesNothing();

private:
    // Code stays -1 when the child timed out or did not exit normally, so a crash never passes as
    // a success.
    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };
    // A negative fileSizeLimit leaves the child's file sizes unlimited.
    Run run(const QStringList &arguments, qint64 fileSizeLimit = -1);
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SmokeImportInstalled::init()
{
    // QtTest runs init before every test function, so each test gets an empty program directory
    // and a freshly written home.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(u"program"_s));
    QVERIFY(QDir(m_dir->path()).mkpath(u"runtime"_s));
    QVERIFY(QDir(m_dir->path()).mkpath(u"share"_s));
    // Owner-only access, as an XDG runtime directory must have.
    QFile::setPermissions(path(u"runtime"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The counts match the found counts the tests expect: Steam 4, Lutris 2, Heroic 2, Desktop
    // Entries 3, Wine 1.
    QVERIFY(InstalledGameFixtures::writeHome(path(u"home"_s), {4, 2, 2, 3, 1}));
}

SmokeImportInstalled::Run SmokeImportInstalled::run(const QStringList &arguments,
                                                    qint64 fileSizeLimit)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"KELVARO_PROGRAM_DIR"_s, path(u"program"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, path(u"runtime"_s));
    env.insert(u"HOME"_s, path(u"home"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, path(u"home/.config"_s));
    env.insert(u"XDG_DATA_HOME"_s, path(u"home/.local/share"_s));
    env.insert(u"XDG_DATA_DIRS"_s, path(u"share"_s));
    // No Wine prefix of the machine's own takes part in the import.
    env.remove(u"WINEPREFIX"_s);
    env.remove(u"DISPLAY"_s); // no window, and no display needed
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    QProcess kelvaro;
    kelvaro.setProcessEnvironment(env);
    if (fileSizeLimit >= 0) {
        // A full disk: no file of the child grows past the limit.
        kelvaro.setChildProcessModifier([fileSizeLimit] {
            // Ignored, so that a write past the limit fails with an error the program can report,
            // instead of the signal killing it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    kelvaro.start(QStringLiteral(KELVARO_EXECUTABLE), arguments);
    Run result;
    // After two minutes the child is killed and the result keeps code -1 and empty output.
    if (!kelvaro.waitForFinished(120000)) {
        kelvaro.kill();
        kelvaro.waitForFinished();
        return result;
    }
    result.code = kelvaro.exitStatus() == QProcess::NormalExit ? kelvaro.exitCode() : -1;
    result.out = QString::fromLocal8Bit(kelvaro.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(kelvaro.readAllStandardError());
    return result;
}

void SmokeImportInstalled::importsAndImportsAgain()
{
    Run first = run({u"--import-installed"_s});
    QVERIFY2(first.code == 0, qPrintable(first.err));
    // Sources are reported in this order, while the catalogue below lists Wine before Desktop
    // Entries.
    QCOMPARE(first.out, u"Steam: 4 found, 4 added\nLutris: 2 found, 2 added\n"
                        u"Heroic: 2 found, 2 added\nDesktop Entries: 3 found, 3 added\n"
                        u"Wine: 1 found, 1 added\n"_s);
    TRootList root(u"RootList"_s, QString(), path(u"program/Kelvaro.ini"_s));
    ReadListFile(root, 0, path(u"program/"_s));
    QCOMPARE(CatalogueFixtures::describe(root),
             u"Steam[Steam Game 0, Steam Game 1, Steam Game 2, Steam Game 3], "
             u"Lutris[Lutris Game 0, Lutris Game 1], Heroic[Epic Game 0, GOG Game 1], "
             u"Wine[Game 0], Desktop Entries[Desktop Game 0, Desktop Game 1, Desktop Game 2]"_s);
    // Kept byte for byte, to prove that the second run leaves the file untouched.
    const QByteArray before = CatalogueFixtures::readFile(path(u"program/Kelvaro.ini"_s));

    // Again, for two sources: nothing new.
    Run again = run({u"--import-installed=Steam,wine"_s});
    QCOMPARE(again.code, 0);
    QCOMPARE(again.out, u"Steam: 4 found, 0 added\nWine: 1 found, 0 added\n"_s);
    QCOMPARE(CatalogueFixtures::readFile(path(u"program/Kelvaro.ini"_s)), before);
}

void SmokeImportInstalled::unknownSource()
{
    // A known source listed beside an unknown one is not imported either: exit code 2 and no list
    // file.
    const Run result = run({u"--import-installed=steam,origin"_s});
    QCOMPARE(result.code, 2);
    QVERIFY2(result.err.contains(u"\"origin\" is no source"_s), qPrintable(result.err));
    QVERIFY(!QFileInfo::exists(path(u"program/Kelvaro.ini"_s)));
}

void SmokeImportInstalled::refusedWhileKelvaroRuns()
{
    // The lock file in the runtime directory is taken as a running Kelvaro would take it;
    // tryLock(0) does not wait.
    QLockFile running(path(u"runtime/Kelvaro.lock"_s));
    QVERIFY(running.tryLock(0));
    const Run result = run({u"--import-installed"_s});
    QCOMPARE(result.code, 1);
    QVERIFY2(result.err.contains(u"Kelvaro is already running."_s), qPrintable(result.err));
    QVERIFY(result.out.isEmpty());
    QVERIFY(!QFileInfo::exists(path(u"program/Kelvaro.ini"_s)));
}

void SmokeImportInstalled::failedSaveChangesNothing()
{
    const QString rootFile = path(u"program/Kelvaro.ini"_s);
    // An existing catalogue with one game, which the failed import must leave as it was.
    QVERIFY(CatalogueFixtures::writeListFile(rootFile,
                                             CatalogueFixtures::gameSection(u"Zork"_s, u"z"_s)));
    const QByteArray before = CatalogueFixtures::readFile(rootFile);
    // Only 64 bytes more than the file holds now, too little for the imported games, so the save
    // fails.
    const Run result = run({u"--import-installed"_s}, before.size() + 64);
    QCOMPARE(result.code, 1);
    QVERIFY2(result.err.contains(u"Unable to write to"_s), qPrintable(result.err));
    QVERIFY2(result.err.contains(u"no list file was changed"_s), qPrintable(result.err));
    QCOMPARE(CatalogueFixtures::readFile(rootFile), before);
    // No temporary or partial file is left behind beside the list file.
    QCOMPARE(QDir(path(u"program"_s)).entryList(QDir::Files), QStringList{u"Kelvaro.ini"_s});
}

KELVARO_TEST_MAIN(SmokeImportInstalled)
#include "smoke_importinstalled.moc"
