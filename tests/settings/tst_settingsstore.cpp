/*
 * Checks the 22-setting table and the stores that hold it. ReadSettings and WriteSettings go
 * through a SettingsKey obtained from a store's open(). FakeSettingsBackend keeps lines and a log
 * of calls in memory, so the table tests can see the order of each read and write and where a
 * failure stops them. SettingsFileStore is tested against real files in temporary directories. A
 * key's writes reach the file only when close() is called, so each file test writes, closes, and
 * then opens a new key to read back what is on disk.
 */
#include "settings/MemorySettingsStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsTable.h"
#include "support/CatalogueFixtures.h"
#include "support/FakeSettingsBackend.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Registers SpecialFile with the meta-type system so onlyRegularFilesAreRead_data can use it as a
// QTest data column.
Q_DECLARE_METATYPE(CatalogueFixtures::SpecialFile)

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;

namespace {

// The 22 default lines in the exact order WriteSettings emits them for DefaultSettings(). Several
// tests compare whole line lists against this, so the order matters, and fileIsReadable relies on
// index 7 being ListColor.
const QStringList DefaultLines{
    u"StartMode=0"_s,
    u"DisableCMSGS=0"_s,
    u"MinToTray=0"_s,
    u"MinTrayQuit=0"_s,
    u"SaveWindowPos=1"_s,
    u"AutoSort=0"_s,
    u"DefaultListMode=1"_s,
    u"ListColor=clWindow"_s,
    u"ListTextColor=clWindowText"_s,
    u"SavedTop=100"_s,
    u"SavedLeft=100"_s,
    u"SavedHeight=471"_s,
    u"SavedWidth=265"_s,
    u"SavedState=0"_s,
    u"NameColumnWidth=100"_s,
    u"FileColumnWidth=200"_s,
    u"ParameterColumnWidth=200"_s,
    u"ListIconViewStyle=0"_s,
    u"ListIconWrapText=1"_s,
    u"KVSkin=Default"_s,
    u"ATray=0"_s,
    u"TrayIconFile="_s,
};

// Keeps the text before the first '=' of each line, so "KVSkin=Default" gives "KVSkin". A line
// without '=' is kept whole.
QStringList namesOf(const QStringList &lines)
{
    QStringList names;
    for (const QString &line : lines)
        names.append(line.section(u'=', 0, 0));
    return names;
}

// Returns the inode number of path, or 0 when stat fails. The tests use a changed inode to tell a
// file that was replaced apart from one left in place.
quint64 inodeOf(const QString &path)
{
    // Zero-initialised so no member holds garbage if stat fails.
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

} // namespace

// The table of the 22 settings, reading and writing them, and the settings file.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The table
    void defaultsAreWrittenInOrder();
    void readsEveryValue();
    // Each *_data slot fills QTest rows, and the test slot with the same name runs once per row.
    void missingValue_data();
    void missingValue();
    void valueOfAnotherKind_data();
    void valueOfAnotherKind();
    void malformedTextStopsTheReading();
    void skinIsHandedOverBeforeTheRest();
    void noKeyFailsAtOnce();
    void placementWrittenOnlyWhenSaved_data();
    void placementWrittenOnlyWhenSaved();
    void writingStopsAtTheFirstFailure();

    // The settings file
    void fileRoundTrip_data();
    void fileRoundTrip();
    void fileIsReadable();
    void handWrittenFile_data();
    void handWrittenFile();
    void otherLinesSurviveAWrite();
    void byteOrderMarks_data();
    void byteOrderMarks();
    void unchangedFileIsLeftAlone();
    void missingDirectoryIsCreated();
    void unreadableStoreCannotBeOpened();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void tooLargeFileReadsAsAnError();
    void longValuesAreCut_data();
    void longValuesAreCut();
    void failedReplacementKeepsTheOldFile();
    void memoryStoreHoldsTheDefaults();
};

// ---- The table ----

void TestSettingsStore::defaultsAreWrittenInOrder()
{
    FakeSettingsBackend store;
    std::unique_ptr<SettingsKey> key = store.open();
    // With a fresh fake store every write succeeds, so WriteSettings must report success.
    QVERIFY(WriteSettings(key.get(), DefaultSettings()));
    QCOMPARE(namesOf(store.lines()), namesOf(DefaultLines));
    // writtenNames records every write call, including one that fails. This check shows that each
    // of the 22 names is written once, in table order, with nothing extra.
    QCOMPARE(store.writtenNames(), namesOf(DefaultLines));
    QCOMPARE(store.lines(), DefaultLines);
}

void TestSettingsStore::readsEveryValue()
{
    FakeSettingsBackend store;
    const QStringList stored{
        u"StartMode=2"_s,
        u"DisableCMSGS=1"_s,
        u"MinToTray=1"_s,
        u"MinTrayQuit=1"_s,
        u"SaveWindowPos=0"_s,
        u"AutoSort=1"_s,
        u"DefaultListMode=2"_s,
        u"ListColor=clBlack"_s,
        u"ListTextColor=$00C08040"_s,
        u"SavedTop=-20"_s,
        u"SavedLeft=40"_s,
        u"SavedHeight=600"_s,
        u"SavedWidth=500"_s,
        u"SavedState=2"_s,
        u"NameColumnWidth=11"_s,
        u"FileColumnWidth=22"_s,
        u"ParameterColumnWidth=33"_s,
        u"ListIconViewStyle=1"_s,
        u"ListIconWrapText=0"_s,
        u"KVSkin=nexos2"_s,
        u"ATray=1"_s,
        u"TrayIconFile=C:\\icons\\set.dll,3"_s,
    };
    // section(u'=', 1) keeps everything after the first '=', so the comma in TrayIconFile's value
    // survives.
    for (const QString &line : stored)
        store.setText(line.section(u'=', 0, 0), line.section(u'=', 1));

    // Starting from the defaults means a field that was not read keeps its default and then
    // differs from expected.
    KelvaroSettings values = DefaultSettings();
    QString skin;
    std::unique_ptr<SettingsKey> key = store.open();
    // The third argument receives the skin name during the read. It is captured here to check the
    // value handed over.
    QVERIFY(ReadSettings(key.get(), values, [&](const QString &name) { skin = name; }));
    QCOMPARE(skin, u"nexos2"_s);

    KelvaroSettings expected;
    expected.StartMode = 2;
    expected.DisableCMSGS = 1;
    expected.MinToTray = 1;
    expected.MinTrayQuit = 1;
    expected.SaveWindowPos = 0;
    expected.AutoSort = 1;
    expected.DefaultListMode = 2;
    // A named colour constant is turned into its RGB value; clBlack becomes 0,0,0.
    expected.ListColor = TColors::rgb(0, 0, 0);
    // "$00C08040" holds blue in the high byte and red in the low byte, so 0x40 is red, 0x80 green
    // and 0xC0 blue.
    expected.ListTextColor = TColors::rgb(0x40, 0x80, 0xC0);
    expected.SavedTop = -20;
    expected.SavedLeft = 40;
    expected.SavedHeight = 600;
    expected.SavedWidth = 500;
    expected.SavedState = 2;
    expected.NameColumnWidth = 11;
    expected.FileColumnWidth = 22;
    expected.ParameterColumnWidth = 33;
    expected.ListIconViewStyle = 1;
    expected.ListIconWrapText = 0;
    expected.KVSkin = u"nexos2"_s;
    expected.ATray = 1;
    expected.TrayIconFile = u"C:\\icons\\set.dll,3"_s;
    QVERIFY(values == expected);

    // Written back, each value in its own form.
    FakeSettingsBackend copy;
    std::unique_ptr<SettingsKey> out = copy.open();
    QVERIFY(WriteSettings(out.get(), values));
    QStringList expectedLines = stored;
    expectedLines.replace(SkinRow, u"KVSkin=nexos2"_s);
    // Removing at the same index repeatedly works because each removal moves the next placement
    // line into that index. The loop therefore drops the whole placement block, which is not
    // written while SaveWindowPos is 0.
    for (int row = FirstPlacementRow; row <= LastPlacementRow; ++row)
        expectedLines.removeAt(FirstPlacementRow); // SaveWindowPos is 0
    QCOMPARE(copy.lines(), expectedLines);
}

void TestSettingsStore::missingValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("read");
    // Adds one row per table entry, named 1-based with the setting's name, for example "1
    // StartMode".
    for (int row = 0; row < SettingCount; ++row) {
        const QString name = SettingsTable()[size_t(row)].name.toString();
        // Only the skin's name and the notification-area picture may be missing.
        const bool allowed = row == SkinRow || row == TrayIconFileRow;
        QTest::addRow("%d %s", row + 1, qPrintable(name)) << row << allowed;
    }
}

void TestSettingsStore::missingValue()
{
    QFETCH(int, row);
    QFETCH(bool, read);
    FakeSettingsBackend store;
    // Fills every value with its default. KVSkin and TrayIconFile are then set to non-empty text,
    // so a missing value can be told apart from an empty one.
    store.fillDefaults();
    store.setText(u"KVSkin"_s, u"Roma"_s);
    store.setText(u"TrayIconFile"_s, u"tray.ico"_s);
    const QString name = SettingsTable()[size_t(row)].name.toString();
    // Only the row's own setting is absent. Every earlier value is present, so reading reaches it.
    store.remove(name);

    KelvaroSettings values;
    QStringList skins;
    std::unique_ptr<SettingsKey> key = store.open();
    // ReadSettings must succeed exactly when the missing value is one of the two allowed.
    QCOMPARE(ReadSettings(key.get(), values, [&](const QString &skin) { skins.append(skin); }),
             read);
    if (row == SkinRow)
        QCOMPARE(skins, QStringList{QString()}); // handed over empty: no skin changes
    if (row == TrayIconFileRow)
        QCOMPARE(values.TrayIconFile, QString());
    if (!read) // nothing after the missing value is read
        QCOMPARE(store.log.last(), u"read "_s + name);
}

void TestSettingsStore::valueOfAnotherKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("read");
    using K = FakeSettingsBackend::Kind;
    // Expandable text is accepted as text. A number or binary value in place of text, a colour,
    // the skin or the picture makes the read fail.
    QTest::newRow("expandable text reads as text") << u"StartMode"_s << int(K::ExpandText) << true;
    QTest::newRow("number") << u"StartMode"_s << int(K::Number) << false;
    QTest::newRow("binary colour") << u"ListColor"_s << int(K::Binary) << false;
    QTest::newRow("number skin") << u"KVSkin"_s << int(K::Number) << false;
    QTest::newRow("binary picture") << u"TrayIconFile"_s << int(K::Binary) << false;
}

void TestSettingsStore::valueOfAnotherKind()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, read);
    FakeSettingsBackend store;
    store.fillDefaults();
    // Stores the same text again under another kind, so only the kind differs from a normal store.
    store.setText(name, store.text(name), FakeSettingsBackend::Kind(kind));
    KelvaroSettings values;
    std::unique_ptr<SettingsKey> key = store.open();
    QCOMPARE(ReadSettings(key.get(), values, {}), read);
}

void TestSettingsStore::malformedTextStopsTheReading()
{
    FakeSettingsBackend store;
    store.fillDefaults();
    store.setText(u"MinTrayQuit"_s, u"on"_s);
    // MinToTray comes before the faulty value and is set to 1, which differs from its default.
    // SaveWindowPos comes after it and is set to 0, while values holds the default 1.
    store.setText(u"MinToTray"_s, u"1"_s);
    store.setText(u"SaveWindowPos"_s, u"0"_s);
    KelvaroSettings values = DefaultSettings();
    std::unique_ptr<SettingsKey> key = store.open();
    QVERIFY(!ReadSettings(key.get(), values, {}));
    // Read and stored up to the faulty value; nothing after it.
    QCOMPARE(values.MinToTray, 1);
    QCOMPARE(values.MinTrayQuit, 0);
    QCOMPARE(values.SaveWindowPos, 1);
    QCOMPARE(store.log.last(), u"read MinTrayQuit"_s);

    // An integer setting that holds 2 reads well: it only counts as off.
    store.setText(u"MinTrayQuit"_s, u"2"_s);
    store.setText(u"DisableCMSGS"_s, u"2"_s);
    QVERIFY(ReadSettings(key.get(), values, {}));
    // 2 is stored as read and not clamped to 0 or 1.
    QCOMPARE(values.DisableCMSGS, 2);
}

void TestSettingsStore::skinIsHandedOverBeforeTheRest()
{
    FakeSettingsBackend store;
    store.fillDefaults();
    store.setText(u"KVSkin"_s, u"Dream"_s);
    // ATray comes after KVSkin in the table, and "yes" makes it fail. This shows whether the skin
    // is handed over before the failure.
    store.setText(u"ATray"_s, u"yes"_s);
    QStringList order;
    KelvaroSettings values;
    std::unique_ptr<SettingsKey> key = store.open();
    // After clearing the log, its last entry inside the callback is the read that happened just
    // before the hand-over.
    store.log.clear();
    QVERIFY(!ReadSettings(key.get(), values, [&](const QString &skin) {
        order.append(u"skin "_s + skin + u" after "_s + store.log.last());
    }));
    // The skin is handed over exactly once, right after KVSkin is read and before reading later
    // fails at ATray.
    QCOMPARE(order, QStringList{u"skin Dream after read KVSkin"_s});
    QCOMPARE(store.log.last(), u"read ATray"_s);
}

void TestSettingsStore::noKeyFailsAtOnce()
{
    KelvaroSettings values;
    // A null key fails both reading and writing without touching any store.
    QVERIFY(!ReadSettings(nullptr, values, {}));
    QVERIFY(!WriteSettings(nullptr, DefaultSettings()));

    FakeSettingsBackend store;
    store.failOpen = true;
    // failOpen makes open() return no key at all.
    QCOMPARE(store.open(), nullptr);
}

void TestSettingsStore::placementWrittenOnlyWhenSaved_data()
{
    QTest::addColumn<int>("saveWindowPos");
    QTest::addColumn<bool>("written");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("0") << 0 << false;
    // Only 1 turns placement saving on. Any other value, here 2, counts as off.
    QTest::newRow("2 counts as off") << 2 << false;
}

void TestSettingsStore::placementWrittenOnlyWhenSaved()
{
    QFETCH(int, saveWindowPos);
    QFETCH(bool, written);
    FakeSettingsBackend store;
    store.fillDefaults();
    KelvaroSettings values = DefaultSettings();
    values.SaveWindowPos = saveWindowPos;
    // 7 differs from the stored default 100, so the stored text shows whether SavedTop was
    // written.
    values.SavedTop = 7;
    std::unique_ptr<SettingsKey> key = store.open();
    store.log.clear();
    QVERIFY(WriteSettings(key.get(), values));
    QCOMPARE(store.writtenNames().contains(u"SavedTop"_s), written);
    // 22 writes when placement is saved, and 17 when the five placement values are skipped.
    QCOMPARE(store.writtenNames().size(), written ? 22 : 17);
    QCOMPARE(store.text(u"SavedTop"_s), written ? u"7"_s : u"100"_s);
}

void TestSettingsStore::writingStopsAtTheFirstFailure()
{
    FakeSettingsBackend store;
    // The third write, which is MinToTray in table order, fails.
    store.failWriteAt = 3; // MinToTray
    KelvaroSettings values = DefaultSettings();
    values.StartMode = 1;
    values.MinToTray = 2;
    std::unique_ptr<SettingsKey> key = store.open();
    QVERIFY(!WriteSettings(key.get(), values));
    // Only the first two values were stored. StartMode carries the changed 1.
    QCOMPARE(store.lines(), (QStringList{u"StartMode=1"_s, u"DisableCMSGS=0"_s}));
    // Three write attempts, counting the failed one, and none after it.
    QCOMPARE(store.writtenNames().size(), 3);
}

// ---- The settings file ----

void TestSettingsStore::fileRoundTrip_data()
{
    // Each value must come back exactly as written, even when it holds characters that INI-style
    // files often treat as syntax: commas, backslash escapes, '@' markup, comment marks, '=',
    // brackets, quotes, padding, line breaks and non-ASCII text.
    QTest::addColumn<QString>("value");
    QTest::newRow("icon location with a comma") << u"C:\\icons\\set.dll,3"_s;
    QTest::newRow("list-like") << u"a, b ,c"_s;
    QTest::newRow("backslashes") << u"\\\\server\\share\\"_s;
    QTest::newRow("escapes as text") << u"\\n\\r\\\"\\"_s;
    QTest::newRow("at sign markup") << u"@Variant(\\0\\0\\0\\x7f)"_s;
    QTest::newRow("at sign alone") << u"@"_s;
    QTest::newRow("semicolon") << u"x;y"_s;
    QTest::newRow("leading semicolon") << u";not a comment"_s;
    QTest::newRow("hash") << u"#not a comment"_s;
    QTest::newRow("equals signs") << u"a=b=c"_s;
    QTest::newRow("section-like") << u"[Settings]"_s;
    QTest::newRow("double quotes inside") << u"say \"hi\""_s;
    QTest::newRow("wrapped in double quotes") << u"\"C:\\Program Files\\x.ico\""_s;
    QTest::newRow("one double quote") << u"\""_s;
    QTest::newRow("two double quotes") << u"\"\""_s;
    QTest::newRow("single quotes") << u"'x'"_s;
    QTest::newRow("blanks at the ends") << u"  padded\t"_s;
    QTest::newRow("blank only") << u" "_s;
    QTest::newRow("non-ASCII") << u"C:\\Spiele\\Über\\ゲーム 🎮.ico"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("line feed") << u"two\nlines"_s;
    QTest::newRow("carriage return and line feed") << u"a\r\nb\r"_s;
    QTest::newRow("Latin-1 range") << u"caf\u00e9 \u00ff"_s;
}

void TestSettingsStore::fileRoundTrip()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The Kelvaro directory does not exist yet. open() creates it, as missingDirectoryIsCreated
    // checks.
    SettingsFileStore store(dir.filePath(u"Kelvaro/Settings.conf"_s));
    {
        std::unique_ptr<SettingsKey> key = store.open();
        QVERIFY(key);
        QVERIFY(key->write(u"TrayIconFile"_s, value));
        QVERIFY(key->write(u"KVSkin"_s, u"Dream"_s));
        // close() is what stores the written values in the file.
        QVERIFY(key->close());
    }
    // A new key reads from the file on disk and not from the first key's memory.
    std::unique_ptr<SettingsKey> key = store.open();
    QVERIFY(key);
    const SettingsValue read = key->read(u"TrayIconFile"_s);
    // Even an empty value reads back as Text and not as Missing.
    QCOMPARE(read.kind, SettingsValue::Kind::Text);
    QCOMPARE(read.text, value);
    QCOMPARE(key->read(u"KVSkin"_s).text, u"Dream"_s);
    // Every value stays on its own line.
    QCOMPARE(readFile(store.location()).count('\n'), 2);
}

void TestSettingsStore::fileIsReadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsFileStore store(dir.filePath(u"Settings.conf"_s));
    std::unique_ptr<SettingsKey> key = store.open();
    KelvaroSettings values = DefaultSettings();
    values.TrayIconFile = u"C:\\icons\\set.dll,3"_s;
    values.ListColor = TColors::rgb(0x40, 0x80, 0xC0);
    QVERIFY(WriteSettings(key.get(), values));
    QVERIFY(key->close());
    QStringList expected = DefaultLines;
    // ListColor is written in the $00BBGGRR form: red 0x40, green 0x80 and blue 0xC0 give
    // $00C08040.
    expected.replace(7, u"ListColor=$00C08040"_s);
    expected.replace(TrayIconFileRow, u"TrayIconFile=C:\\icons\\set.dll,3"_s);
    // The file is UTF-8 without a byte-order mark. It holds one name=value line per setting, each
    // ending in a line feed, including the last.
    QCOMPARE(readFile(store.location()), (expected.join(u'\n') + u'\n').toUtf8());
    // The temporary .tmp file used to write the file is gone, and no other file, hidden or not, is
    // left beside it.
    QVERIFY(!QFileInfo::exists(store.location() + u".tmp"_s));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"Settings.conf"_s});
}

void TestSettingsStore::handWrittenFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // "<missing>" when there is none

    const QString missing = u"<missing>"_s;
    // The rows show how reading works. Names match in any case, and blanks around the name and
    // value are trimmed. The first line of a name wins, and CR before the line end is dropped. A
    // leading byte-order mark is skipped. Bytes that are not valid UTF-8 are read as Latin-1. A
    // quoted value loses its quotes unless it holds a backslash sequence that is not taken, in
    // which case it stays verbatim. Comment lines, section lines, lines without '=' and lines with
    // an empty name give no value.
    QTest::newRow("plain") << QByteArray("KVSkin=Dream\n") << u"KVSkin"_s << u"Dream"_s;
    QTest::newRow("blanks around")
        << QByteArray("  KVSkin \t=  Dream \n") << u"KVSkin"_s << u"Dream"_s;
    QTest::newRow("any case") << QByteArray("kvskin=Dream\n") << u"KVSkin"_s << u"Dream"_s;
    QTest::newRow("first line of a name counts")
        << QByteArray("KVSkin=Dream\nKVSKIN=Roma\n") << u"KVSkin"_s << u"Dream"_s;
    QTest::newRow("CR LF") << QByteArray("StartMode=1\r\nKVSkin=Roma\r\n") << u"KVSkin"_s
                           << u"Roma"_s;
    QTest::newRow("stray CR before CR LF")
        << QByteArray("KVSkin=Roma\r\r\n") << u"KVSkin"_s << u"Roma"_s;
    QTest::newRow("no line end at the end")
        << QByteArray("KVSkin=Roma") << u"KVSkin"_s << u"Roma"_s;
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFKVSkin=Roma\n") << u"KVSkin"_s << u"Roma"_s;
    QTest::newRow("UTF-8") << QByteArray("TrayIconFile=/home/jos\xC3\xA9/x.ico\n")
                           << u"TrayIconFile"_s << u"/home/jos\u00e9/x.ico"_s;
    QTest::newRow("Latin-1") << QByteArray("TrayIconFile=/home/jos\xE9/x.ico\n")
                             << u"TrayIconFile"_s << u"/home/jos\u00e9/x.ico"_s;
    QTest::newRow("quoted path") << QByteArray("TrayIconFile=\"/my icons/a.ico\"\n")
                                 << u"TrayIconFile"_s << u"/my icons/a.ico"_s;
    QTest::newRow("quotes with an unknown escape stay")
        << QByteArray("TrayIconFile=\"C:\\Games\\a.ico\"\n") << u"TrayIconFile"_s
        << u"\"C:\\Games\\a.ico\""_s;
    QTest::newRow("empty value") << QByteArray("TrayIconFile=\n") << u"TrayIconFile"_s << QString();
    QTest::newRow("comment is no value")
        << QByteArray("#KVSkin=Dream\n;KVSkin=Roma\n") << u"KVSkin"_s << missing;
    QTest::newRow("section header line is skipped")
        << QByteArray("[Settings]\nKVSkin=Eos\n") << u"KVSkin"_s << u"Eos"_s;
    QTest::newRow("line without =") << QByteArray("KVSkin\n") << u"KVSkin"_s << missing;
    QTest::newRow("no name") << QByteArray("=Dream\n") << u"KVSkin"_s << missing;
    QTest::newRow("empty file") << QByteArray() << u"KVSkin"_s << missing;
}

void TestSettingsStore::handWrittenFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.conf"_s);
    // writeFile puts the raw bytes on disk, so the reader sees exactly the row's file.
    QVERIFY(writeFile(path, file));
    SettingsFileStore store(path);
    std::unique_ptr<SettingsKey> key = store.open();
    QVERIFY(key);
    const SettingsValue read = key->read(name);
    if (value == u"<missing>"_s) {
        QCOMPARE(read.kind, SettingsValue::Kind::Missing);
    } else {
        QCOMPARE(read.kind, SettingsValue::Kind::Text);
        QCOMPARE(read.text, value);
    }
}

void TestSettingsStore::otherLinesSurviveAWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.conf"_s);
    // The file holds a byte-order mark, a comment, the lower-case duplicate "startmode" before
    // "StartMode", a blank line, an unknown name, a Latin-1 byte (E9) and no final line end.
    QVERIFY(writeFile(path, "\xEF\xBB\xBF# my settings\r\n"
                            "startmode = 2\r\n"
                            "\r\n"
                            "Note=kept\r\n"
                            "StartMode=0\r\n"
                            "TrayIconFile=/home/jos\xE9/x.ico"));
    SettingsFileStore store(path);
    std::unique_ptr<SettingsKey> key = store.open();
    // "startmode = 2" is the first line with that name, so it wins over the later "StartMode=0".
    QCOMPARE(key->read(u"StartMode"_s).text, u"2"_s);
    QVERIFY(key->write(u"StartMode"_s, u"1"_s));
    QVERIFY(key->write(u"KVSkin"_s, u"Roma"_s));
    QVERIFY(key->close());
    // The first line of the name takes the new value and the name's spelling; the later
    // one goes. The other lines stay; the file is UTF-8 now, with its own line ends.
    QCOMPARE(readFile(path), QByteArray("\xEF\xBB\xBF# my settings\r\n"
                                        "StartMode=1\r\n"
                                        "\r\n"
                                        "Note=kept\r\n"
                                        "TrayIconFile=/home/jos\xC3\xA9/x.ico\r\n"
                                        "KVSkin=Roma\r\n"));
}

void TestSettingsStore::byteOrderMarks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("skin"); // "<missing>" when there is none
    // The UTF-8 byte-order mark.
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("one at the start says UTF-8") << bom + "KVSkin=Roma\n" << u"Roma"_s;
    // Any further one is text, part of the name that follows.
    QTest::newRow("two") << bom + bom + "KVSkin=Roma\n" << u"<missing>"_s;
    QTest::newRow("three") << bom + bom + bom + "KVSkin=Roma\n" << u"<missing>"_s;
    QTest::newRow("one on a later line") << "StartMode=0\n" + bom + "KVSkin=Roma\n"
                                         << u"<missing>"_s;
    // A mark inside a value is kept as the character U+FEFF.
    QTest::newRow("in a value") << bom + "KVSkin=" + bom + "Roma\n" << u"\uFEFFRoma"_s;
}

void TestSettingsStore::byteOrderMarks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, skin);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.conf"_s);
    QVERIFY(writeFile(path, file));
    SettingsFileStore store(path);
    // Opens a new key on each call, so every call reads the file as it is on disk at that moment.
    const auto skinRead = [&] {
        const SettingsValue value = store.open()->read(u"KVSkin"_s);
        return value.kind == SettingsValue::Kind::Missing ? u"<missing>"_s : value.text;
    };
    QCOMPARE(skinRead(), skin);
    // Rewritten with another value, the file keeps its marks and its meaning.
    {
        const std::unique_ptr<SettingsKey> key = store.open();
        QVERIFY(key->write(u"TrayIconFile"_s, u"x.ico"_s));
        QVERIFY(key->close());
    }
    QCOMPARE(skinRead(), skin);
    // Everything before "KVSkin" in the original bytes, whether marks or an earlier line, is still
    // at the start of the rewritten file.
    QVERIFY(readFile(path).startsWith(file.first(file.indexOf("KVSkin"))));
}

void TestSettingsStore::unchangedFileIsLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsFileStore store(dir.filePath(u"Settings.conf"_s));
    // Writes all 22 values and closes. It fails if either step fails.
    auto save = [&](const KelvaroSettings &values) {
        std::unique_ptr<SettingsKey> key = store.open();
        return WriteSettings(key.get(), values) && key->close();
    };
    KelvaroSettings values = DefaultSettings();
    QVERIFY(save(values));
    // 0 would mean stat failed, and any later comparison would then say nothing.
    const quint64 first = inodeOf(store.location());
    QVERIFY(first != 0);
    QVERIFY(save(values));
    // The inode is unchanged, so saving identical values did not replace the file.
    QCOMPARE(inodeOf(store.location()), first);
    // A change replaces the file as a whole (a new file takes the old one's name).
    values.MinToTray = 2;
    QVERIFY(save(values));
    QVERIFY(inodeOf(store.location()) != first);
    std::unique_ptr<SettingsKey> key = store.open();
    QCOMPARE(key->read(u"MinToTray"_s).text, u"2"_s);
}

void TestSettingsStore::missingDirectoryIsCreated()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Two directory levels are missing.
    SettingsFileStore store(dir.filePath(u"config/Kelvaro/Settings.conf"_s));
    std::unique_ptr<SettingsKey> key = store.open();
    QVERIFY(key);
    // A file that does not exist reads as Missing and not as Error, so the defaults apply.
    QCOMPARE(key->read(u"StartMode"_s).kind, SettingsValue::Kind::Missing);
    // The directory exists right after open(), before anything is written.
    QVERIFY(QFileInfo(dir.filePath(u"config/Kelvaro"_s)).isDir());
    // Nothing written, nothing stored.
    QVERIFY(key->close());
    QVERIFY(!QFileInfo::exists(store.location()));
}

void TestSettingsStore::unreadableStoreCannotBeOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory where the file should be, and a file where its directory should be.
    QVERIFY(QDir(dir.path()).mkpath(u"a/Settings.conf"_s));
    // "b" is a regular file, so b/Settings.conf cannot be reached through it.
    QVERIFY(writeFile(dir.filePath(u"b"_s), "x"));
    QCOMPARE(SettingsFileStore(dir.filePath(u"a/Settings.conf"_s)).open(), nullptr);
    QCOMPARE(SettingsFileStore(dir.filePath(u"b/Settings.conf"_s)).open(), nullptr);
}

void TestSettingsStore::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<SpecialFile>("kind");
    QTest::newRow("named pipe") << SpecialFile::Fifo;
    QTest::newRow("socket") << SpecialFile::Socket;
    QTest::newRow("link to a device") << SpecialFile::Device;
}

void TestSettingsStore::onlyRegularFilesAreRead()
{
    QFETCH(SpecialFile, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.conf"_s);
    // makeSpecialFile reports false where the system cannot create that kind of file.
    if (!makeSpecialFile(path, kind))
        QSKIP("this system cannot make that kind of file");
    // Should the store wait for a writer of the pipe, one comes after a while, so that
    // the test fails instead of hanging.
    std::thread writer([native = QFile::encodeName(path)] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading it. The
        // thread therefore neither blocks itself nor disturbs a store that is not waiting.
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    // Taken before open() so that the type and inode can be compared afterwards.
    const QFileInfo before(path);
    SettingsFileStore store(path);
    const std::unique_ptr<SettingsKey> key = store.open();
    // Joined before any check: a failed QCOMPARE returns early, and destroying a joinable
    // std::thread would end the process.
    writer.join();
    QCOMPARE(key, nullptr);
    // Nothing took its place.
    const QFileInfo after(path);
    // The path is still not a regular file, is still a link or not as before, and has the same
    // inode, so nothing was created or replaced there.
    QCOMPARE(after.isFile(), false);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(inodeOf(path), inodeOf(before.filePath()));
}

void TestSettingsStore::tooLargeFileReadsAsAnError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.conf"_s);
    const QByteArray start = "KVSkin=Roma\n#";
    // Builds a file of exactly size bytes. "KVSkin=Roma\n#" is 13 bytes, then the 'x' padding,
    // then a final '\n'; for size 20 that is 13 + 6 + 1. The padding sits on a comment line and
    // adds no value.
    const auto fileOf = [&](qint64 size) {
        return start + QByteArray(size - start.size() - 1, 'x') + '\n';
    };
    SettingsFileStore store(path);

    // 1 MB is read.
    QVERIFY(writeFile(path, fileOf(SettingsFileStore::MaxFileSize)));
    QCOMPARE(store.open()->read(u"KVSkin"_s).text, u"Roma"_s);

    // One byte more is not: every value is an error, so that the defaults are taken.
    const QByteArray large = fileOf(SettingsFileStore::MaxFileSize + 1);
    QVERIFY(writeFile(path, large));
    {
        const std::unique_ptr<SettingsKey> key = store.open();
        QVERIFY(key);
        // Over the limit, the known name and an unknown one both read as Error, not Text or
        // Missing.
        QCOMPARE(key->read(u"KVSkin"_s).kind, SettingsValue::Kind::Error);
        QCOMPARE(key->read(u"Missing"_s).kind, SettingsValue::Kind::Error);
        KelvaroSettings values;
        QVERIFY(!ReadSettings(key.get(), values, {}));
        // Nothing written, nothing replaced.
        QVERIFY(key->close());
        // Closing without writes leaves the oversized file byte for byte.
        QCOMPARE(readFile(path), large);
    }
    // What is written replaces it: the file was a regular one.
    {
        const std::unique_ptr<SettingsKey> key = store.open();
        QVERIFY(WriteSettings(key.get(), DefaultSettings()));
        QVERIFY(key->close());
    }
    // The new content fully replaces the oversized file.
    QCOMPARE(readFile(path), (DefaultLines.join(u'\n') + u'\n').toUtf8());
}

void TestSettingsStore::longValuesAreCut_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");
    // One character outside the Basic Multilingual Plane, which a QString holds as two UTF-16
    // units.
    const QString pair = u"\U0001F3AE"_s;
    // Values are cut to 2047 UTF-16 units, and a surrogate pair is never split. 2046 'a' plus a
    // pair would need 2048 units, so the whole pair is dropped. 2045 'a' plus a pair fits exactly
    // at 2047. Repeating "x/" 1024 times gives 2048 units, so the expected value is cut to 2047. A
    // value starting with a blank keeps that blank within the 2047.
    QTest::newRow("2,047 characters") << QString(2047, u'a') << QString(2047, u'a');
    QTest::newRow("2,048 characters") << QString(2048, u'a') << QString(2047, u'a');
    QTest::newRow("150,000 path parts")
        << u"x/"_s.repeated(150000) << u"x/"_s.repeated(1024).left(2047);
    QTest::newRow("quoted") << u" "_s + QString(3000, u'q') << u" "_s + QString(2046, u'q');
    QTest::newRow("pair across the cut")
        << QString(2046, u'a') + pair + u"b"_s << QString(2046, u'a');
    QTest::newRow("pair before the cut")
        << QString(2045, u'a') + pair + u"b"_s << QString(2045, u'a') + pair;
}

void TestSettingsStore::longValuesAreCut()
{
    QFETCH(QString, value);
    QFETCH(QString, read);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SettingsFileStore store(dir.filePath(u"Settings.conf"_s));
    {
        const std::unique_ptr<SettingsKey> key = store.open();
        QVERIFY(key->write(u"TrayIconFile"_s, value));
        QVERIFY(key->close());
    }
    const SettingsValue got = store.open()->read(u"TrayIconFile"_s);
    QCOMPARE(got.kind, SettingsValue::Kind::Text);
    QCOMPARE(got.text.size(), read.size());
    QCOMPARE(got.text, read);
}

void TestSettingsStore::failedReplacementKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"Settings.conf"_s);
    const QByteArray old = "StartMode=0\n";
    QVERIFY(writeFile(path, old));
    SettingsFileStore store(path);
    std::unique_ptr<SettingsKey> key = store.open();
    QVERIFY(key);
    // 200 characters make the new file larger than the 64-byte limit set below, so writing it
    // fails.
    QVERIFY(key->write(u"TrayIconFile"_s, QString(200, u'x')));
    {
        // The limit holds only within this block, so the checks after it run without it.
        FileSizeLimit full(64);
        if (!full.active())
            QSKIP("no file size limit here");
        // close() reports the failed replacement.
        QVERIFY(!key->close());
    }
    // The old file is kept unchanged, and no partial or temporary file is left beside it.
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"Settings.conf"_s});
}

void TestSettingsStore::memoryStoreHoldsTheDefaults()
{
    // A store that starts with the 22 defaults and lives only in memory.
    const std::unique_ptr<MemorySettingsStore> store = MemorySettingsStore::withDefaults();
    KelvaroSettings values;
    std::unique_ptr<SettingsKey> key = store->open();
    QVERIFY(ReadSettings(key.get(), values, {}));
    QVERIFY(values == DefaultSettings());
    // Names match in any case, so writing "startmode" updates StartMode.
    QVERIFY(key->write(u"startmode"_s, u"2"_s));
    QCOMPARE(key->read(u"StartMode"_s).text, u"2"_s);
    // Still 22 entries: the lower-case write changed an existing entry and added none.
    QCOMPARE(store->values.size(), 22);
}

KELVARO_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
