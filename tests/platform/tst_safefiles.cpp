#include "platform/SafeFiles.h"

#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using SafeFiles::Kind;
using SafeFiles::OpenResult;

Q_DECLARE_METATYPE(SafeFiles::Kind)
Q_DECLARE_METATYPE(CatalogueFixtures::SpecialFile)

namespace {

QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Sets the file's modification time far into the past, so that any write shows.
bool ageFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                            QFileDevice::FileModificationTime);
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

} // namespace

class TestSafeFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openRegularRefusesOtherKinds_data();
    void openRegularRefusesOtherKinds();
    void openRegularReadsRegularFiles();
    void temporaryNames_data();
    void temporaryNames();
    void leftoversAreRemovedAndLookAlikesSurvive();
    void replacementPutsEverythingInPlace();
    void failedStageLeavesEveryFileAsItWas_data();
    void failedStageLeavesEveryFileAsItWas();
    void droppedReplacementRemovesItsTemporaries();
    void replacementKeepsPermissionsAndLinks();
};

void TestSafeFiles::openRegularRefusesOtherKinds_data()
{
    QTest::addColumn<SpecialFile>("special");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("named pipe") << SpecialFile::Fifo << Kind::Pipe;
    QTest::newRow("socket") << SpecialFile::Socket << Kind::Socket;
    QTest::newRow("device behind a link") << SpecialFile::Device << Kind::Device;
}

void TestSafeFiles::openRegularRefusesOtherKinds()
{
    QFETCH(SpecialFile, special);
    QFETCH(Kind, kind);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.ini"_s);
    if (!makeSpecialFile(path, special))
        QSKIP("this system cannot make such a file");

    // A pipe without a writer would block an ordinary open for good.
    QElapsedTimer timer;
    timer.start();
    QFile file;
    Kind found = Kind::Regular;
    QCOMPARE(SafeFiles::openRegular(file, path, &found), OpenResult::NotRegular);
    QCOMPARE(found, kind);
    QVERIFY(!file.isOpen());
    QVERIFY(timer.elapsed() < 5000);

    // Writers leave it alone as well.
    QVERIFY(!SafeFiles::Replacement::replace(path, "new"));
    QVERIFY(QFileInfo::exists(path) && !QFileInfo(path).isFile());
    QCOMPARE(entriesOf(dir.path()), QStringList{u"list.ini"_s});
}

void TestSafeFiles::openRegularReadsRegularFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.ini"_s);
    QVERIFY(writeFile(path, "[S]\r\n"));

    QFile file;
    Kind kind = Kind::Missing;
    QCOMPARE(SafeFiles::openRegular(file, path, &kind), OpenResult::Opened);
    QCOMPARE(kind, Kind::Regular);
    QCOMPARE(file.readAll(), "[S]\r\n"_ba);
    file.close();

    // Through a link, too.
    QVERIFY(QFile::link(path, dir.filePath(u"link.ini"_s)));
    QCOMPARE(SafeFiles::openRegular(file, dir.filePath(u"link.ini"_s)), OpenResult::Opened);
    file.close();

    QCOMPARE(SafeFiles::openRegular(file, dir.filePath(u"missing.ini"_s), &kind),
             OpenResult::Missing);
    QCOMPARE(SafeFiles::openRegular(file, dir.filePath(u"no/such/dir.ini"_s), &kind),
             OpenResult::Missing);
    QCOMPARE(SafeFiles::openRegular(file, dir.path(), &kind), OpenResult::NotRegular);
    QCOMPARE(kind, Kind::Directory);
}

void TestSafeFiles::temporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");

    QTest::newRow("ours") << u"Kelvaro.ini.q7RxAe"_s << true;
    QTest::newRow("ours, digits first") << u"Kelvaro.ini.09Az00"_s << true;
    QTest::newRow("no digit") << u"Kelvaro.ini.abcXYZ"_s << false;
    QTest::newRow("no capital") << u"Kelvaro.ini.abc12f"_s << false;
    QTest::newRow("no small letter") << u"Kelvaro.ini.BAK001"_s << false;
    QTest::newRow("a word") << u"Kelvaro.ini.backup"_s << false;
    QTest::newRow("a capitalised word") << u"Kelvaro.ini.Backup"_s << false;
    QTest::newRow("five characters") << u"Kelvaro.ini.q7RxA"_s << false;
    QTest::newRow("seven characters") << u"Kelvaro.ini.q7RxAeb"_s << false;
    QTest::newRow("no dot") << u"Kelvaro.iniXq7RxAe"_s << false;
    QTest::newRow("another separator") << u"Kelvaro.ini-q7RxAe"_s << false;
    QTest::newRow("a character beyond ASCII") << u"Kelvaro.ini.q7RxA\u00E9"_s << false;
    QTest::newRow("a blank") << u"Kelvaro.ini.q7R Ae"_s << false;
    QTest::newRow("another list's") << u"Other.ini.q7RxAe"_s << false;
    QTest::newRow("the list file itself") << u"Kelvaro.ini"_s << false;
}

void TestSafeFiles::temporaryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, temporary);
    QCOMPARE(SafeFiles::isTemporaryName(name, u"Kelvaro.ini"_s), temporary);
}

void TestSafeFiles::leftoversAreRemovedAndLookAlikesSurvive()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(u"Kelvaro.ini"_s);
    const QString category = dir.filePath(u"sub/Shooters.ini"_s);
    QVERIFY(writeFile(root, "[A]\r\n"));
    QVERIFY(writeFile(category, "[B]\r\n"));
    // A list file named through a link: its temporaries stand beside the link's target.
    QVERIFY(writeFile(dir.filePath(u"real/Linked.ini"_s), "[C]\r\n"));
    QVERIFY(QFile::link(dir.filePath(u"real/Linked.ini"_s), dir.filePath(u"sub/Linked.ini"_s)));

    const QStringList leftovers = {u"Kelvaro.ini.aB3dEf"_s, u"Kelvaro.ini.9zZzzz"_s,
                                   u"sub/Shooters.ini.QW3rTY"_s, u"real/Linked.ini.uv0xYz"_s};
    for (const QString &name : leftovers)
        QVERIFY(writeFile(dir.filePath(name), "leftover"));
    const QStringList lookAlikes = {
        u"Kelvaro.ini.backup"_s,  u"Kelvaro.ini.Backup"_s,    u"Kelvaro.ini.BAK001"_s,
        u"Kelvaro.ini.aBcDeF"_s,  u"Kelvaro.ini.aB3dE"_s,     u"Kelvaro.ini.aB3dEfg"_s,
        u"Kelvaro.ini~.aB3dEf"_s, u"Other.ini.aB3dEf"_s,      u"sub/Kelvaro.ini.aB3dEf"_s,
        u"Shooters.ini.aB3dEf"_s, u"sub/Linked.ini.aB3dEf"_s, u"real/Shooters.ini.aB3dEf"_s};
    for (const QString &name : lookAlikes)
        QVERIFY(writeFile(dir.filePath(name), "keep"));
    // Named like leftovers, but not regular files: never touched.
    QVERIFY(QDir(dir.path()).mkpath(u"Kelvaro.ini.d1rDir/inside"_s));
    QVERIFY(writeFile(dir.filePath(u"elsewhere.txt"_s), "target"));
    QVERIFY(QFile::link(dir.filePath(u"elsewhere.txt"_s), dir.filePath(u"Kelvaro.ini.l1nkKk"_s)));

    const QStringList before = entriesOf(dir.path());
    QCOMPARE(SafeFiles::removeLeftoverTemporaries(
                 {root, category, dir.filePath(u"sub/Linked.ini"_s),
                  dir.filePath(u"sub/../Kelvaro.ini"_s)}), // one directory, named twice
             leftovers.size());

    for (const QString &name : leftovers)
        QVERIFY2(!QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    for (const QString &name : lookAlikes)
        QCOMPARE(readFile(dir.filePath(name)), "keep"_ba);
    QVERIFY(QFileInfo(dir.filePath(u"Kelvaro.ini.d1rDir/inside"_s)).isDir());
    QVERIFY(QFileInfo(dir.filePath(u"Kelvaro.ini.l1nkKk"_s)).isSymLink());
    QCOMPARE(readFile(dir.filePath(u"elsewhere.txt"_s)), "target"_ba);
    QStringList expected = before;
    expected.removeAll(u"Kelvaro.ini.aB3dEf"_s);
    expected.removeAll(u"Kelvaro.ini.9zZzzz"_s);
    QCOMPARE(entriesOf(dir.path()), expected);
    QCOMPARE(readFile(root), "[A]\r\n"_ba);
    QCOMPARE(readFile(category), "[B]\r\n"_ba);
}

void TestSafeFiles::replacementPutsEverythingInPlace()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString changed = dir.filePath(u"changed.ini"_s);
    const QString unchanged = dir.filePath(u"unchanged.ini"_s);
    const QString created = dir.filePath(u"sub/created.ini"_s);
    const QString removed = dir.filePath(u"removed.ini"_s);
    QVERIFY(writeFile(changed, "old"));
    QVERIFY(writeFile(unchanged, "same"));
    QVERIFY(writeFile(removed, "gone"));
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    QVERIFY(ageFile(unchanged));
    const QDateTime unchangedTime = modified(unchanged);

    SafeFiles::Replacement replacement;
    QVERIFY(replacement.stage(changed, "new"));
    QVERIFY(replacement.stage(unchanged, "same"));
    QVERIFY(replacement.stage(created, "created"));
    replacement.stageRemoval(removed);
    replacement.stageRemoval(dir.filePath(u"never there.ini"_s));
    // Nothing is in place before the commit; the temporaries stand beside their files.
    QCOMPARE(readFile(changed), "old"_ba);
    QVERIFY(!QFileInfo::exists(created));
    QCOMPARE(entriesOf(dir.path()).size(), 5); // 3 files, sub, the temporary of changed.ini
    QCOMPARE(entriesOf(dir.filePath(u"sub"_s)).size(), 1);

    QCOMPARE(replacement.commit(), -1);
    QCOMPARE(readFile(changed), "new"_ba);
    QCOMPARE(readFile(created), "created"_ba);
    QVERIFY(!QFileInfo::exists(removed));
    QCOMPARE(readFile(unchanged), "same"_ba);
    QCOMPARE(modified(unchanged), unchangedTime);
    QCOMPARE(entriesOf(dir.path()), (QStringList{u"changed.ini"_s, u"sub"_s, u"unchanged.ini"_s}));
    QCOMPARE(entriesOf(dir.filePath(u"sub"_s)), QStringList{u"created.ini"_s});
}

void TestSafeFiles::failedStageLeavesEveryFileAsItWas_data()
{
    QTest::addColumn<int>("failing");
    for (int k = 0; k < 4; ++k)
        QTest::addRow("file %d fails", k) << k;
}

void TestSafeFiles::failedStageLeavesEveryFileAsItWas()
{
    QFETCH(int, failing);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths.append(dir.filePath(u"list%1.ini"_s.arg(i)));
        QVERIFY(writeFile(paths.last(), "old " + QByteArray::number(i)));
    }
    // A directory in the failing file's place cannot be replaced by a file.
    QVERIFY(QFile::remove(paths[failing]));
    QVERIFY(QDir().mkdir(paths[failing]));

    SafeFiles::Replacement replacement;
    for (int i = 0; i < 4; ++i) {
        const bool staged = replacement.stage(paths[i], "new " + QByteArray::number(i));
        QCOMPARE(staged, i != failing);
        if (!staged) {
            QCOMPARE(replacement.failedCall(), failing);
            break;
        }
    }
    replacement.discard();
    for (int i = 0; i < 4; ++i) {
        if (i != failing)
            QCOMPARE(readFile(paths[i]), "old " + QByteArray::number(i));
    }
    QVERIFY(QFileInfo(paths[failing]).isDir());
    QCOMPARE(entriesOf(dir.path()).size(), 4); // no temporary left
}

void TestSafeFiles::droppedReplacementRemovesItsTemporaries()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"list.ini"_s);
    QVERIFY(writeFile(path, "old"));
    {
        SafeFiles::Replacement replacement;
        QVERIFY(replacement.stage(path, "new"));
        QVERIFY(replacement.stage(dir.filePath(u"other.ini"_s), "other"));
        QCOMPARE(entriesOf(dir.path()).size(), 3);
    }
    QCOMPARE(entriesOf(dir.path()), QStringList{u"list.ini"_s});
    QCOMPARE(readFile(path), "old"_ba);
}

void TestSafeFiles::replacementKeepsPermissionsAndLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"real/list.ini"_s);
    const QString link = dir.filePath(u"list.ini"_s);
    QVERIFY(writeFile(target, "old"));
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(target, permissions));
    QVERIFY(QFile::link(target, link));

    QVERIFY(SafeFiles::Replacement::replace(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), "new"_ba);
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(target) & mode, permissions);
    QCOMPARE(entriesOf(dir.filePath(u"real"_s)), QStringList{u"list.ini"_s});
}

KELVARO_TEST_MAIN(TestSafeFiles)
#include "tst_safefiles.moc"
