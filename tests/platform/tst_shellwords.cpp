#include "platform/ShellWords.h"
#include "support/TestMain.h"

using namespace Qt::StringLiterals;

class TestShellWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitShellWords_data();
    void splitShellWords();
    void quoteRoundTrip_data();
    void quoteRoundTrip();
    void splitWindowsArguments_data();
    void splitWindowsArguments();
};

void TestShellWords::splitShellWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("empty") << u""_s << QStringList();
    QTest::newRow("only blanks") << u" \t \n "_s << QStringList();
    QTest::newRow("blanks collapse")
        << u"  -a \t -b\n-c  "_s << QStringList{u"-a"_s, u"-b"_s, u"-c"_s};
    QTest::newRow("double quotes group")
        << u"-name \"My Game\""_s << QStringList{u"-name"_s, u"My Game"_s};
    QTest::newRow("single quotes keep everything")
        << u"'a \"b\" \\c $d'"_s << QStringList{u"a \"b\" \\c $d"_s};
    QTest::newRow("quoted part inside a word")
        << u"--opt=\"a b\" x"_s << QStringList{u"--opt=a b"_s, u"x"_s};
    QTest::newRow("empty quotes are an argument")
        << u"a \"\" '' b"_s << QStringList{u"a"_s, u""_s, u""_s, u"b"_s};
    QTest::newRow("backslash escapes outside quotes")
        << u"a\\ b \\\"c\\\" d\\\\e"_s << QStringList{u"a b"_s, u"\"c\""_s, u"d\\e"_s};
    QTest::newRow("backslash in double quotes")
        << u"\"\\$x \\` \\\" \\\\ \\n\""_s << QStringList{u"$x ` \" \\ \\n"_s};
    QTest::newRow("line continuation") << u"ab\\\ncd"_s << QStringList{u"abcd"_s};
    QTest::newRow("trailing backslash stays") << u"a\\"_s << QStringList{u"a\\"_s};
    QTest::newRow("open double quote runs to the end")
        << u"a \"b c"_s << QStringList{u"a"_s, u"b c"_s};
    QTest::newRow("open single quote runs to the end")
        << u"a 'b c"_s << QStringList{u"a"_s, u"b c"_s};
    // Nothing a shell would interpret is interpreted.
    QTest::newRow("no interpretation")
        << u"$(touch pwned) `id` ; | > out < in & * ~ #x $HOME"_s
        << QStringList{u"$(touch"_s, u"pwned)"_s, u"`id`"_s, u";"_s, u"|"_s, u">"_s,  u"out"_s,
                       u"<"_s,       u"in"_s,     u"&"_s,    u"*"_s, u"~"_s, u"#x"_s, u"$HOME"_s};
    QTest::newRow("non-ASCII") << u"-name \"Übermäßig große Spiele\" 日本"_s
                               << QStringList{u"-name"_s, u"Übermäßig große Spiele"_s, u"日本"_s};
}

void TestShellWords::splitShellWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(SplitShellWords(text), words);
}

void TestShellWords::quoteRoundTrip_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("joined");

    QTest::newRow("plain words stay bare")
        << QStringList{u"-window"_s, u"--size=800x600"_s, u"/games/a.b,c@d:e%f+g"_s}
        << u"-window --size=800x600 /games/a.b,c@d:e%f+g"_s;
    QTest::newRow("blanks and quotes are quoted")
        << QStringList{u"My Game"_s, u"it's"_s, u"\"x\""_s} << u"'My Game' 'it'\\''s' '\"x\"'"_s;
    QTest::newRow("empty word") << QStringList{u""_s, u"a"_s} << u"'' a"_s;
    QTest::newRow("shell characters") << QStringList{u"$(x)"_s, u"*"_s, u"a;b"_s, u"~"_s, u"\\"_s}
                                      << u"'$(x)' '*' 'a;b' '~' '\\'"_s;
    QTest::newRow("non-ASCII letters stay bare") << QStringList{u"Größe"_s} << u"Größe"_s;
}

void TestShellWords::quoteRoundTrip()
{
    QFETCH(QStringList, words);
    QFETCH(QString, joined);
    QCOMPARE(JoinShellWords(words), joined);
    QCOMPARE(SplitShellWords(joined), words);
}

void TestShellWords::splitWindowsArguments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("empty") << u""_s << QStringList();
    QTest::newRow("spaces and tabs") << u" -a\t-b  "_s << QStringList{u"-a"_s, u"-b"_s};
    QTest::newRow("backslashes are literal")
        << u"-path C:\\Games\\Save\\ -x"_s
        << QStringList{u"-path"_s, u"C:\\Games\\Save\\"_s, u"-x"_s};
    QTest::newRow("quotes group") << u"\"C:\\My Games\\x.sav\" b"_s
                                  << QStringList{u"C:\\My Games\\x.sav"_s, u"b"_s};
    QTest::newRow("quoted part inside a word") << u"-dir=\"a b\"c"_s << QStringList{u"-dir=a bc"_s};
    QTest::newRow("escaped quote") << u"a\\\"b"_s << QStringList{u"a\"b"_s};
    QTest::newRow("even backslashes before a quote")
        << u"\"a\\\\\" b"_s << QStringList{u"a\\"_s, u"b"_s};
    QTest::newRow("odd backslashes before a quote") << u"a\\\\\\\"b"_s << QStringList{u"a\\\"b"_s};
    QTest::newRow("doubled quote inside quotes") << u"\"a\"\"b\""_s << QStringList{u"a\"b"_s};
    QTest::newRow("empty quotes") << u"\"\" x"_s << QStringList{u""_s, u"x"_s};
    QTest::newRow("single quotes are characters") << u"'a b'"_s << QStringList{u"'a"_s, u"b'"_s};
    QTest::newRow("open quote runs to the end") << u"\"a b"_s << QStringList{u"a b"_s};
}

void TestShellWords::splitWindowsArguments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(SplitWindowsArguments(text), words);
}

KELVARO_TEST_MAIN(TestShellWords)
#include "tst_shellwords.moc"
