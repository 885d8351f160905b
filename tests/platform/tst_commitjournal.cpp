/*
 * Checks the journal that makes a save of several files all-or-nothing: a list of steps, each a
 * rename of a temporary onto its target or, with an empty temporary, a removal of the target.
 * format and parse must agree, and any cut or altered record must parse as incomplete. rollForward
 * finishes a complete record, undoes an incomplete one by deleting its temporaries, and deletes
 * the journal. SafeFiles::Replacement must write the journal before it moves anything. Each case
 * builds its files in a Folder and writes journals holding absolute paths inside it.
 */
#include "platform/CommitJournal.h"
#include "platform/SafeFiles.h"

#include "support/CatalogueFixtures.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using CommitJournal::Step;

// QTest data columns need a registered metatype, so the step vector is declared here for
// formatAndParseAgree_data.
Q_DECLARE_METATYPE(std::vector<CommitJournal::Step>)

namespace {

// A folder of small files for the journal to work on.
struct Folder
{
    // Removed with everything in it when the Folder goes out of scope, so each test starts from an
    // empty directory.
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }
    // True only if every file was written; std::all_of stops at the first failure, leaving later
    // files unwritten, and an empty list gives true.
    bool write(std::initializer_list<std::pair<QString, QByteArray>> files) const
    {
        return std::all_of(files.begin(), files.end(), [this](const auto &file) {
            return writeFile(path(file.first), file.second);
        });
    }
    QByteArray read(const QString &name) const { return readFile(path(name)); }
    // Plain files only, sorted by name, so a leftover temporary or journal file shows up in
    // comparisons while directories such as sub do not.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

class TestCommitJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatAndParseAgree_data();
    void formatAndParseAgree();
    void cutOrChangedJournalIsIncomplete();
    void rollForwardCompletesACommittedSave();
    void rollForwardUndoesAnUncommittedSave();
    void rollForwardTakesOnlyStepsOfTheWriter();
    void replacementWithJournalPutsEverythingInPlace();
    void unwritableJournalChangesNoFile();
};

void TestCommitJournal::formatAndParseAgree_data()
{
    QTest::addColumn<std::vector<Step>>("steps");
    // Even with no steps the record has a heading and an end line, so its bytes hold two line
    // breaks.
    QTest::newRow("none") << std::vector<Step>{};
    // A step is {temporary, target}; an empty temporary marks the target for removal.
    QTest::newRow("renames and a removal")
        << std::vector<Step>{{u"/c/Kelvaro.ini.q7RxAe"_s, u"/c/Kelvaro.ini"_s},
                             {QString(), u"/c/Empty.ini"_s},
                             {u"/c/sub/Cat.ini.Ab3dEf"_s, u"/c/sub/Cat.ini"_s}};
    // Blanks, line breaks, percent signs and letters beyond ASCII cannot split a line.
    QTest::newRow("awkward names") << std::vector<Step>{
        {u"/c/a b\nc%41.ini.Ab3dEf"_s, u"/c/a b\nc%41.ini"_s},
        {QString(), u"/c/rename x y.ini"_s},
        {u"C:\\Spiele\\Ärger – 2.ini.Ab3dEf"_s, u"C:\\Spiele\\Ärger – 2.ini"_s},
        {QString(), u"/c/\U0001F3AE end \r.ini"_s}};
}

void TestCommitJournal::formatAndParseAgree()
{
    QFETCH(std::vector<Step>, steps);
    // The awkward row has four steps and must give exactly six line breaks although one name holds
    // a raw newline, so format has to encode it; parse must then give back equal steps, empty
    // temporaries included.
    const QByteArray bytes = CommitJournal::format(steps);
    const CommitJournal::Parsed parsed = CommitJournal::parse(bytes);
    QVERIFY(parsed.complete);
    QVERIFY(parsed.steps == steps);
    // One line per step between the heading and the end.
    QCOMPARE(bytes.count('\n'), qsizetype(steps.size()) + 2);
}

void TestCommitJournal::cutOrChangedJournalIsIncomplete()
{
    const std::vector<Step> steps = {{u"/c/A.ini.Ab3dEf"_s, u"/c/A.ini"_s},
                                     {u"/c/B.ini.Ab3dEf"_s, u"/c/B.ini"_s},
                                     {QString(), u"/c/C.ini"_s}};
    const QByteArray bytes = CommitJournal::format(steps);
    // A kill while the journal was written leaves any beginning of it.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        // Every prefix, from the empty one at length 0 to one byte short, must be incomplete, and
        // the steps it yields must be the first ones written, never a step that was not.
        const CommitJournal::Parsed parsed = CommitJournal::parse(bytes.first(length));
        QVERIFY2(!parsed.complete, qPrintable(u"cut at %1"_s.arg(length)));
        QVERIFY(parsed.steps.size() <= steps.size());
        QVERIFY(std::equal(parsed.steps.begin(), parsed.steps.end(), steps.begin()));
    }
    // Any byte changed, or one more at the end: not what was written.
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        QByteArray changed = bytes;
        // Flipping the lowest bit of each byte in turn, bytes inside names included, must make the
        // whole record fail.
        changed[at] = char(changed[at] ^ 0x01);
        QVERIFY2(!CommitJournal::parse(changed).complete, qPrintable(u"byte %1"_s.arg(at)));
    }
    // An extra line break after the end also counts as not complete, while the untouched bytes
    // still pass.
    QVERIFY(!CommitJournal::parse(bytes + "\n").complete);
    QVERIFY(CommitJournal::parse(bytes).complete);
}

void TestCommitJournal::rollForwardCompletesACommittedSave()
{
    Folder f;
    QVERIFY(f.dir.isValid());
    // Killed after the first rename: A and C still old, B new already.
    QVERIFY(f.write({{u"A.ini"_s, "old A"},
                     {u"A.ini.Ab3dEf"_s, "new A"},
                     {u"B.ini"_s, "new B"},
                     {u"C.ini"_s, "old C"},
                     {u"C.ini.Xy7zzz"_s, "new C"},
                     {u"Gone.ini"_s, "emptied"}}));
    const QString journal = f.path(u"Kelvaro.ini.journal"_s);
    // B's journalled temporary B.ini.Qq1qqq does not exist, as after its rename, so rollForward
    // must pass over it; the record is whole, so the save counts as committed.
    QVERIFY(
        writeFile(journal, CommitJournal::format({{f.path(u"B.ini.Qq1qqq"_s), f.path(u"B.ini"_s)},
                                                  {f.path(u"A.ini.Ab3dEf"_s), f.path(u"A.ini"_s)},
                                                  {f.path(u"C.ini.Xy7zzz"_s), f.path(u"C.ini"_s)},
                                                  {QString(), f.path(u"Gone.ini"_s)}})));

    const CommitJournal::Recovery recovery = CommitJournal::rollForward(journal);
    QVERIFY(recovery.found);
    QVERIFY(recovery.committed);
    // Two renames (A and C, not the missing B temporary) and one removal (Gone.ini).
    QCOMPARE(recovery.renamed, 2);
    QCOMPARE(recovery.removed, 1);
    QCOMPARE(f.read(u"A.ini"_s), QByteArray("new A"));
    QCOMPARE(f.read(u"B.ini"_s), QByteArray("new B"));
    QCOMPARE(f.read(u"C.ini"_s), QByteArray("new C"));
    // No temporary, no Gone.ini and no journal remain.
    QCOMPARE(f.files(), (QStringList{u"A.ini"_s, u"B.ini"_s, u"C.ini"_s}));
    // Nothing left to do a second time.
    QVERIFY(!CommitJournal::rollForward(journal).found);
}

void TestCommitJournal::rollForwardUndoesAnUncommittedSave()
{
    Folder f;
    QVERIFY(f.dir.isValid());
    QVERIFY(f.write({{u"A.ini"_s, "old A"},
                     {u"A.ini.Ab3dEf"_s, "new A"},
                     {u"B.ini"_s, "old B"},
                     {u"B.ini.Qq1qqq"_s, "new B"}}));
    // The record ends with a removal of B.ini, which must not happen once the record is cut.
    const QByteArray whole = CommitJournal::format({{f.path(u"A.ini.Ab3dEf"_s), f.path(u"A.ini"_s)},
                                                    {f.path(u"B.ini.Qq1qqq"_s), f.path(u"B.ini"_s)},
                                                    {QString(), f.path(u"B.ini"_s)}});
    // Cut off in the last line: both renames were written, the record is not whole.
    const QString journal = f.path(u"Kelvaro.ini.journal"_s);
    QVERIFY(writeFile(journal, whole.first(whole.size() - 10)));

    const CommitJournal::Recovery recovery = CommitJournal::rollForward(journal);
    QVERIFY(recovery.found);
    QVERIFY(!recovery.committed);
    // discarded counts the two deleted temporaries; the targets keep their old contents and the
    // journal is gone too, as the file list shows.
    QCOMPARE(recovery.discarded, 2);
    QCOMPARE(recovery.renamed + recovery.removed, 0);
    QCOMPARE(f.read(u"A.ini"_s), QByteArray("old A"));
    QCOMPARE(f.read(u"B.ini"_s), QByteArray("old B"));
    QCOMPARE(f.files(), (QStringList{u"A.ini"_s, u"B.ini"_s}));
}

void TestCommitJournal::rollForwardTakesOnlyStepsOfTheWriter()
{
    Folder f;
    QVERIFY(f.dir.isValid());
    QVERIFY(QDir(f.dir.path()).mkdir(u"sub"_s));
    QVERIFY(f.write({{u"A.ini"_s, "A"},
                     {u"notes.txt"_s, "notes"},
                     {u"sub/A.ini.Ab3dEf"_s, "elsewhere"},
                     {u"A.ini.backup"_s, "backup"}}));
    // Renames of what is no temporary of the target: another name, another folder, a
    // name a person gives a copy.
    const QString journal = f.path(u"Kelvaro.ini.journal"_s);
    QVERIFY(writeFile(journal,
                      CommitJournal::format({{f.path(u"notes.txt"_s), f.path(u"A.ini"_s)},
                                             {f.path(u"sub/A.ini.Ab3dEf"_s), f.path(u"A.ini"_s)},
                                             {f.path(u"A.ini.backup"_s), f.path(u"A.ini"_s)}})));
    const CommitJournal::Recovery recovery = CommitJournal::rollForward(journal);
    // The record is whole, so it counts as committed, yet none of the three sources is renamed
    // onto A.ini and each keeps its contents.
    QVERIFY(recovery.committed);
    QCOMPARE(recovery.renamed, 0);
    QCOMPARE(f.read(u"A.ini"_s), QByteArray("A"));
    QCOMPARE(f.read(u"notes.txt"_s), QByteArray("notes"));
    QCOMPARE(f.read(u"sub/A.ini.Ab3dEf"_s), QByteArray("elsewhere"));
    QCOMPARE(f.read(u"A.ini.backup"_s), QByteArray("backup"));
    // The journal is deleted even when no step was carried out.
    QVERIFY(!QFile::exists(journal));
}

void TestCommitJournal::replacementWithJournalPutsEverythingInPlace()
{
    Folder f;
    QVERIFY(f.dir.isValid());
    QVERIFY(f.write({{u"A.ini"_s, "old A"}, {u"Gone.ini"_s, "old"}}));
    // With a journal set, commit records the staged renames and the removal before carrying them
    // out; B.ini did not exist before and is created.
    SafeFiles::Replacement replacement;
    replacement.setJournal(f.path(u"Kelvaro.ini.journal"_s));
    QVERIFY(replacement.stage(f.path(u"A.ini"_s), "new A"));
    QVERIFY(replacement.stage(f.path(u"B.ini"_s), "new B"));
    replacement.stageRemoval(f.path(u"Gone.ini"_s));
    // This test expects -1 from a commit that put every staged file in place.
    QCOMPARE(replacement.commit(), qsizetype(-1));
    QCOMPARE(f.read(u"A.ini"_s), QByteArray("new A"));
    QCOMPARE(f.read(u"B.ini"_s), QByteArray("new B"));
    QCOMPARE(f.files(), (QStringList{u"A.ini"_s, u"B.ini"_s}));
}

void TestCommitJournal::unwritableJournalChangesNoFile()
{
    Folder f;
    QVERIFY(f.dir.isValid());
    QVERIFY(f.write({{u"A.ini"_s, "old A"}, {u"B.ini"_s, "old B"}}));
    // A directory stands where the journal goes.
    QVERIFY(QDir(f.dir.path()).mkdir(u"Kelvaro.ini.journal"_s));
    SafeFiles::Replacement replacement;
    replacement.setJournal(f.path(u"Kelvaro.ini.journal"_s));
    QVERIFY(replacement.stage(f.path(u"A.ini"_s), "new A"));
    QVERIFY(replacement.stage(f.path(u"B.ini"_s), "new B"));
    // A directory cannot be replaced by the journal file, so commit reports JournalFailed before
    // any rename: both targets keep their old contents and no staged temporary stays in the
    // folder.
    QCOMPARE(replacement.commit(), SafeFiles::Replacement::JournalFailed);
    QCOMPARE(f.read(u"A.ini"_s), QByteArray("old A"));
    QCOMPARE(f.read(u"B.ini"_s), QByteArray("old B"));
    QCOMPARE(f.files(), (QStringList{u"A.ini"_s, u"B.ini"_s}));
}

KELVARO_TEST_MAIN(TestCommitJournal)
#include "tst_commitjournal.moc"
