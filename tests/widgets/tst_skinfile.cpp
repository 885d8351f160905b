// Reading a skin's data file: its sections, its palette and the values filled into
// the shared style sheet, and the faults each of them reports.

#include "platform/KelvaroError.h"
#include "support/TestMain.h"
#include "widgets/SkinFile.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The palette entries every skin must give, and a value of its own.
const QString Required = uR"(
[Palette]
Window = #102030
WindowText = #ffffff
Base = #000000
Text = #eeeeee
Button = #405060
ButtonText = #ffffff
Highlight = #ff8000
HighlightedText = #000000
PlaceholderText = #999999
Disabled.WindowText = #808080
Disabled.Text = #808081
Disabled.ButtonText = #808082
)"_s;

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KelvaroError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestSkinFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsSections();
    void faultyLines_data();
    void faultyLines();
    void palette();
    void faultyPalettes_data();
    void faultyPalettes();
    void fill_data();
    void fill();
    void faultyReferences_data();
    void faultyReferences();
};

void TestSkinFile::readsSections()
{
    const SkinFile file =
        ParseSkinFile(u"; a comment\r\n"
                      "# another\r\n"
                      "[Palette]\r\n"
                      "  Window =  #112233  \r\n"
                      "Disabled.Text=#445566\r\n"
                      "\r\n"
                      "[Values]\r\n"
                      "bar-bg = qlineargradient(x1:0, stop:0 #fff, stop:1 @Window)\r\n"
                      "url = #fff url(:/a=b.png)\r\n"
                      "[Style]\r\n"
                      "QFrame[frameShape=\"5\"] { color: red; }\r\n"
                      "; kept as it stands\r\n"
                      "[Palette]\r\n"_s);
    QCOMPARE(file.palette.size(), 2);
    QCOMPARE(file.palette[0], std::make_pair(u"Window"_s, u"#112233"_s));
    QCOMPARE(file.palette[1], std::make_pair(u"Disabled.Text"_s, u"#445566"_s));
    QCOMPARE(file.values.size(), 2);
    QCOMPARE(file.values.value(u"bar-bg"_s),
             u"qlineargradient(x1:0, stop:0 #fff, stop:1 @Window)"_s);
    // Only the first "=" divides a name from its value.
    QCOMPARE(file.values.value(u"url"_s), u"#fff url(:/a=b.png)"_s);
    // Everything after [Style] is style sheet text, section headers and comments too.
    QCOMPARE(file.style, u"QFrame[frameShape=\"5\"] { color: red; }\n"
                         "; kept as it stands\n"
                         "[Palette]\n"
                         "\n"_s);
}

void TestSkinFile::faultyLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("pair before any section")
        << u"Window = #fff\n"_s
        << u"Line 1 of the skin: \"Window\" stands before the first section."_s;
    QTest::newRow("unknown section")
        << u"\n[Colours]\n"_s << u"Line 2 of the skin: no section is named \"Colours\"."_s;
    QTest::newRow("unclosed header")
        << u"[Values\n"_s << u"Line 1 of the skin: a section header without \"]\"."_s;
    QTest::newRow("no equals sign")
        << u"[Values]\nbar-bg #fff\n"_s << u"Line 2 of the skin: \"name = value\" expected."_s;
    QTest::newRow("no name") << u"[Values]\n = #fff\n"_s
                             << u"Line 2 of the skin: \"name = value\" expected."_s;
    QTest::newRow("value given twice")
        << u"[Values]\na = 1\na = 2\n"_s << u"Line 3 of the skin: \"a\" is given twice."_s;
    QTest::newRow("colour given twice") << u"[Palette]\nWindow = #fff\nWindow = #000\n"_s
                                        << u"Line 3 of the skin: \"Window\" is given twice."_s;
}

void TestSkinFile::faultyLines()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(errorOf([&] { ParseSkinFile(text); }), error);
}

void TestSkinFile::palette()
{
    // A group's own colour wins over the colour of all groups, wherever it stands.
    const QPalette palette =
        BuildSkinPalette(ParseSkinFile(u"[Palette]\nInactive.Highlight = #123456\n"_s +
                                       Required.mid(11) + u"Light = #fafafa\n"_s));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Window), QColor(0x10, 0x20, 0x30));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Window), QColor(0x10, 0x20, 0x30));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Highlight), QColor(0xff, 0x80, 0x00));
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), QColor(0x12, 0x34, 0x56));
    QCOMPARE(palette.color(QPalette::Active, QPalette::Text), QColor(0xee, 0xee, 0xee));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), QColor(0x80, 0x80, 0x81));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(0x80, 0x80, 0x82));
    QCOMPARE(palette.color(QPalette::Light), QColor(0xfa, 0xfa, 0xfa));
    // Shades the file does not give come from its Button colour.
    QCOMPARE(palette.color(QPalette::Dark),
             QPalette(QColor(0x40, 0x50, 0x60), QColor(0x10, 0x20, 0x30)).color(QPalette::Dark));
}

void TestSkinFile::faultyPalettes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown role") << Required + u"Backdrop = #000\n"_s
                                  << u"The skin's palette has no colour \"Backdrop\"."_s;
    QTest::newRow("unknown group") << Required + u"Pressed.Text = #000\n"_s
                                   << u"The skin's palette has no colour \"Pressed.Text\"."_s;
    QTest::newRow("not a colour") << Required + u"Link = blueish\n"_s
                                  << u"The skin's colour Link = \"blueish\" is no colour."_s;
    QTest::newRow("missing role") << QString(Required).remove(u"PlaceholderText = #999999\n"_s)
                                  << u"The skin's palette lacks PlaceholderText."_s;
    QTest::newRow("missing disabled role")
        << QString(Required).remove(u"Disabled.Text = #808081\n"_s)
        << u"The skin's palette lacks Disabled.Text."_s;
}

void TestSkinFile::faultyPalettes()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QCOMPARE(errorOf([&] { BuildSkinPalette(ParseSkinFile(text)); }), error);
}

void TestSkinFile::fill_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("filled");
    QTest::newRow("value") << u"a { color: @fg; }"_s << u"a { color: #010203; }"_s;
    QTest::newRow("value naming values")
        << u"b { background: @bar; }"_s
        << u"b { background: qlineargradient(stop:0 #010203, stop:1 #ff8000); }"_s;
    QTest::newRow("default") << u"c { border: @edge; }"_s << u"c { border: 1px solid #102030; }"_s;
    QTest::newRow("skin's value over the default") << u"@fg"_s << u"#010203"_s;
    QTest::newRow("colour of one group")
        << u"d { color: @Disabled.Text; }"_s << u"d { color: #808081; }"_s;
    QTest::newRow("name followed by a full stop") << u"@Window."_s << u"#102030."_s;
    QTest::newRow("no name after @") << u"@ @1 x@"_s << u"@ @1 x@"_s;
    QTest::newRow("several") << u"@fg@fg @Base"_s << u"#010203#010203 #000000"_s;
}

void TestSkinFile::fill()
{
    QFETCH(QString, sheet);
    QFETCH(QString, filled);
    const QHash<QString, QString> values{{u"fg"_s, u"#010203"_s},
                                         {u"bar"_s, u"qlineargradient(stop:0 @fg, stop:1 @hl)"_s},
                                         {u"hl"_s, u"@Highlight"_s}};
    const QHash<QString, QString> defaults{{u"edge"_s, u"1px solid @Window"_s},
                                           {u"fg"_s, u"#ffffff"_s}};
    const QPalette palette = BuildSkinPalette(ParseSkinFile(Required));
    QCOMPARE(FillSkinStyleSheet(sheet, values, defaults, palette), filled);
}

void TestSkinFile::faultyReferences_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown") << u"a { color: @nothing; }"_s << u"The skin has no value @nothing."_s;
    QTest::newRow("unknown inside a value") << u"@broken"_s << u"The skin has no value @gone."_s;
    QTest::newRow("circle") << u"@one"_s
                            << u"The skin's values refer to each other in a circle at @one."_s;
    QTest::newRow("itself") << u"@self"_s
                            << u"The skin's values refer to each other in a circle at @self."_s;
}

void TestSkinFile::faultyReferences()
{
    QFETCH(QString, sheet);
    QFETCH(QString, error);
    const QHash<QString, QString> values{{u"broken"_s, u"1px solid @gone"_s},
                                         {u"one"_s, u"@two"_s},
                                         {u"two"_s, u"@one"_s},
                                         {u"self"_s, u"@self"_s}};
    const QPalette palette = BuildSkinPalette(ParseSkinFile(Required));
    QCOMPARE(errorOf([&] { FillSkinStyleSheet(sheet, values, {}, palette); }), error);
}

KELVARO_TEST_MAIN(TestSkinFile)
#include "tst_skinfile.moc"
