/*
 * Checks the reading and use of desktop entry files. ParseDesktopEntry fills a DesktopEntry from
 * the first [Desktop Entry] group only, choosing Name and Comment by locale. UnescapeDesktopString
 * undoes string escapes, and ExpandExecLine splits the Exec line into arguments, filling field
 * codes from an ExecFields and reporting whether files were used. DesktopEntryLinkFields turns an
 * entry into link fields, given a function that looks up bare program names, and
 * DesktopEntryLocale picks the locale from the environment.
 */
#include "platform/DesktopEntry.h"
#include "support/TestMain.h"

using namespace Qt::StringLiterals;

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesTheEntryGroup();
    void localizedKeys_data();
    void localizedKeys();
    void notAnEntry_data();
    void notAnEntry();
    void unescape_data();
    void unescape();
    void expandExecLine_data();
    void expandExecLine();
    void linkFields_data();
    void linkFields();
    void localeFromEnvironment();
};

void TestDesktopEntry::parsesTheEntryGroup()
{
    // CRLF endings and comment lines are accepted, blanks around keys, values and '=' are trimmed,
    // the first of a repeated key wins, and every group after the first [Desktop Entry], even a
    // second one of that name, is ignored.
    const QByteArray data = "# A game\r\n"
                            "[Desktop Entry]\r\n"
                            "Type = Application\r\n"
                            "Name=Frozen Bubble\r\n"
                            "Comment=Pop the bubbles\\sfast\r\n"
                            "Exec=frozen-bubble --fullscreen \"%f\"\r\n"
                            "Exec=second-exec-is-ignored\r\n"
                            "TryExec=frozen-bubble\r\n"
                            "Path=/usr/share/games\r\n"
                            "Icon=frozen-bubble\r\n"
                            "  Terminal=true  \r\n"
                            "Hidden=false\r\n"
                            "Categories=Game; ArcadeGame ;;\r\n"
                            "\r\n"
                            "[Desktop Action Window]\r\n"
                            "Name=Windowed\r\n"
                            "Exec=frozen-bubble --window\r\n"
                            "[Desktop Entry]\r\n"
                            "Icon=a-second-group-is-ignored\r\n";
    const DesktopEntry entry = ParseDesktopEntry(data, u"C"_s);
    QVERIFY(entry.valid);
    QCOMPARE(entry.type, u"Application"_s);
    QCOMPARE(entry.name, u"Frozen Bubble"_s);
    // The \s escape in the Comment became a space.
    QCOMPARE(entry.comment, u"Pop the bubbles fast"_s);
    // Exec stays as written, quotes and %f included; only ExpandExecLine deals with them.
    QCOMPARE(entry.exec, u"frozen-bubble --fullscreen \"%f\""_s);
    QCOMPARE(entry.tryExec, u"frozen-bubble"_s);
    QCOMPARE(entry.path, u"/usr/share/games"_s);
    QCOMPARE(entry.icon, u"frozen-bubble"_s);
    QVERIFY(entry.terminal);
    QVERIFY(!entry.hidden);
    QVERIFY(!entry.noDisplay);
    // Categories are split on ';' with blanks trimmed and empty items dropped, so "Game;
    // ArcadeGame ;;" gives two.
    QCOMPARE(entry.categories, QStringList({u"Game"_s, u"ArcadeGame"_s}));
    QVERIFY(entry.url.isEmpty());

    const DesktopEntry link =
        ParseDesktopEntry("[Desktop Entry]\nType=Link\nURL=steam://rungameid/70\nHidden=true\n"
                          "NoDisplay=true\n");
    QCOMPARE(link.type, u"Link"_s);
    QCOMPARE(link.url, u"steam://rungameid/70"_s);
    QVERIFY(link.hidden);
    QVERIFY(link.noDisplay);
    QVERIFY(link.categories.isEmpty());
}

void TestDesktopEntry::localizedKeys_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("comment");

    // The rows follow the lookup lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then
    // the plain key, with the encoding after '.' dropped: de_AT.UTF-8@euro finds Name[de_AT@euro],
    // de_CH@euro finds nothing for de_CH and falls to Name[de@euro], and C, POSIX and an empty
    // locale take the plain value.
    QTest::newRow("no locale") << u""_s << u"Chess"_s << u"Play chess"_s;
    QTest::newRow("C") << u"C"_s << u"Chess"_s << u"Play chess"_s;
    QTest::newRow("POSIX with encoding") << u"POSIX.UTF-8"_s << u"Chess"_s << u"Play chess"_s;
    QTest::newRow("language only") << u"de"_s << u"Schach"_s << u"Schach spielen"_s;
    QTest::newRow("country and encoding")
        << u"de_AT.UTF-8"_s << u"Schach (Österreich)"_s << u"Schach spielen"_s;
    QTest::newRow("country and modifier")
        << u"de_AT.UTF-8@euro"_s << u"Schach (Euro)"_s << u"Schach spielen"_s;
    QTest::newRow("language and modifier")
        << u"de_CH@euro"_s << u"Schach (de@euro)"_s << u"Schach spielen"_s;
    QTest::newRow("unknown country falls back to the language")
        << u"de_CH"_s << u"Schach"_s << u"Schach spielen"_s;
    QTest::newRow("unknown language") << u"fr_FR"_s << u"Chess"_s << u"Play chess"_s;
    // Comment has no ja or de_AT form, so ja_JP gets the plain Comment and de_AT gets Comment[de].
    QTest::newRow("non-Latin") << u"ja_JP.UTF-8"_s << u"チェス"_s << u"Play chess"_s;
}

void TestDesktopEntry::localizedKeys()
{
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QString, comment);
    // The localized keys stand before and after the plain ones, as in real files.
    const QByteArray data = "[Desktop Entry]\n"
                            "Name[de]=Schach\n"
                            "Name=Chess\n"
                            "Name[de_AT@euro]=Schach (Euro)\n"
                            "Name[de_AT]=Schach (Österreich)\n"
                            "Name[de@euro]=Schach (de@euro)\n"
                            "Name[ja]=チェス\n"
                            "Name[de]=second-de-is-ignored\n"
                            "Comment[de]=Schach spielen\n"
                            "Comment=Play chess\n"
                            "Name[]=empty-locale-is-ignored\n";
    const DesktopEntry entry = ParseDesktopEntry(data, locale);
    // The second Name[de] and Name[] never win, so neither appears among the expected values.
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.comment, comment);
}

void TestDesktopEntry::notAnEntry_data()
{
    QTest::addColumn<QByteArray>("data");

    // Each row lacks a [Desktop Entry] group: no bytes, keys before any header, only an action
    // group, or binary bytes ending in an unfinished header.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("keys without a group") << QByteArray("Exec=game\nIcon=x\n");
    QTest::newRow("only another group") << QByteArray("[Desktop Action x]\nExec=game\n");
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01") +
                                   QByteArray(3, '\0') + QByteArray("[Desktop");
}

void TestDesktopEntry::notAnEntry()
{
    QFETCH(QByteArray, data);
    const DesktopEntry entry = ParseDesktopEntry(data, u"C"_s);
    QVERIFY(!entry.valid);
    QVERIFY(entry.exec.isEmpty());
    QVERIFY(entry.icon.isEmpty());
}

void TestDesktopEntry::unescape_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unescaped");

    QTest::newRow("string escapes") << u"a\\sb\\tc\\nd\\re\\\\f"_s << u"a b\tc\nd\re\\f"_s;
    // The Exec line's own escapes survive for its quoting rules.
    QTest::newRow("other escapes kept") << u"\"a \\\"b\\\" \\$c\""_s << u"\"a \\\"b\\\" \\$c\""_s;
    // Four backslashes between quotes become two: each pair is read once, so the last backslash
    // does not then escape the closing quote.
    QTest::newRow("double backslash before a quote") << u"\"\\\\\\\\\""_s << u"\"\\\\\""_s;
    // A lone backslash at the end is kept.
    QTest::newRow("trailing backslash") << u"a\\"_s << u"a\\"_s;
}

void TestDesktopEntry::unescape()
{
    QFETCH(QString, value);
    QFETCH(QString, unescaped);
    QCOMPARE(UnescapeDesktopString(value), unescaped);
}

void TestDesktopEntry::expandExecLine_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("filesUsed");

    const QStringList none;
    // The first file holds a blank, which must stay inside one argument.
    const QStringList two{u"/tmp/a b.sav"_s, u"/tmp/c.sav"_s};

    QTest::newRow("plain") << u"game -x"_s << none << QStringList{u"game"_s, u"-x"_s} << false;
    QTest::newRow("quoted argument")
        << u"\"/opt/My Game/run\" \"a \\\"q\\\" \\\\ \\$HOME\""_s << none
        << QStringList{u"/opt/My Game/run"_s, u"a \"q\" \\ $HOME"_s} << false;
    // filesUsed turns true whenever a file or URL code appears, even with no files to put in.
    QTest::newRow("%f without files is removed")
        << u"game %f -x"_s << none << QStringList{u"game"_s, u"-x"_s} << true;
    QTest::newRow("%f takes the first file")
        << u"game %f"_s << two << QStringList{u"game"_s, u"/tmp/a b.sav"_s} << true;
    // %F and %U give one argument per file; %f and %u give only the first.
    QTest::newRow("%F takes every file, arguments after it stay")
        << u"game %F --end"_s << two
        << QStringList{u"game"_s, u"/tmp/a b.sav"_s, u"/tmp/c.sav"_s, u"--end"_s} << true;
    QTest::newRow("%U like %F") << u"game %U"_s << two
                                << QStringList{u"game"_s, u"/tmp/a b.sav"_s, u"/tmp/c.sav"_s}
                                << true;
    QTest::newRow("%u inside an argument")
        << u"game --load=%u"_s << two << QStringList{u"game"_s, u"--load=/tmp/a b.sav"_s} << true;
    // %i becomes two arguments, --icon and the entry's icon name.
    QTest::newRow("%i with an icon")
        << u"game %i"_s << none << QStringList{u"game"_s, u"--icon"_s, u"game-icon"_s} << false;
    // %c is the entry's name, %k the location from ExecFields.
    QTest::newRow("%c and %k, the arguments after %k kept")
        << u"game --title=%c %k --last"_s << none
        << QStringList{u"game"_s, u"--title=Game Name"_s, u"/apps/game.desktop"_s, u"--last"_s}
        << false;
    QTest::newRow("%% is a percent sign")
        << u"game 100%% \"%%\""_s << none << QStringList{u"game"_s, u"100%"_s, u"%"_s} << false;
    // Unknown and deprecated codes vanish; an argument made only of such a code is dropped, while
    // -x%z keeps -x.
    QTest::newRow("deprecated and unknown codes are removed")
        << u"game %d %D %n %N %v %m %z -x%z -y"_s << none
        << QStringList{u"game"_s, u"-x"_s, u"-y"_s} << false;
    QTest::newRow("lone percent at the end")
        << u"game a%"_s << none << QStringList{u"game"_s, u"a"_s} << false;
    QTest::newRow("empty argument kept")
        << u"game \"\" x"_s << none << QStringList{u"game"_s, u""_s, u"x"_s} << false;
    // Arguments are split here, never handed to a shell, so $( ), ;, backticks and * pass through
    // as plain text.
    QTest::newRow("no shell interpretation")
        << u"game $(id) ; `id` *"_s << none
        << QStringList{u"game"_s, u"$(id)"_s, u";"_s, u"`id`"_s, u"*"_s} << false;
    QTest::newRow("empty line") << u""_s << none << QStringList() << false;
    QTest::newRow("only a file code and no files") << u"%f"_s << none << QStringList() << true;
}

void TestDesktopEntry::expandExecLine()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, files);
    QFETCH(QStringList, arguments);
    QFETCH(bool, filesUsed);

    // A hand-built entry, so the Exec line is tested without parsing; its name and icon feed %c
    // and %i.
    DesktopEntry entry;
    entry.valid = true;
    entry.name = u"Game Name"_s;
    entry.icon = u"game-icon"_s;
    entry.exec = exec;
    ExecFields fields;
    fields.files = files;
    fields.location = u"/apps/game.desktop"_s;
    // ExpandExecLine takes the fields by reference and sets filesUsed in them.
    QCOMPARE(ExpandExecLine(entry, fields), arguments);
    QCOMPARE(fields.filesUsed, filesUsed);

    // Without an icon, %i leaves nothing behind.
    entry.icon.clear();
    // Fresh fields with no files, so only the missing icon changes what %i gives.
    ExecFields again;
    const QStringList withoutIcon = ExpandExecLine(entry, again);
    QVERIFY(!withoutIcon.contains(u"--icon"_s));
}

void TestDesktopEntry::linkFields_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("workingDirectory");
    QTest::addColumn<QString>("iconPath");

    // Arguments after the program are joined into one string and quoted where needed: "Two Words"
    // comes out as 'Two Words', and %U adds nothing without files; the bare name game is resolved
    // through findExecutable.
    QTest::newRow("bare program found on PATH")
        << QByteArray("[Desktop Entry]\nType=Application\nName=G\nComment=A game\n"
                      "Exec=game --level \"Two Words\" %U\nPath=/srv/game\nIcon=/icons/g.png\n")
        << u"/usr/bin/game"_s << u"--level 'Two Words'"_s << u"A game"_s << u"/srv/game"_s
        << u"/icons/g.png"_s;
    QTest::newRow("bare program not on PATH keeps its name")
        << QByteArray("[Desktop Entry]\nExec=missing-game -x\n") << u"missing-game"_s << u"-x"_s
        << u""_s << u""_s << u""_s;
    // A program given with a path is used as it is; "it's" becomes 'it'\''s', closing the quote,
    // escaping the apostrophe and reopening it.
    QTest::newRow("program with a path")
        << QByteArray("[Desktop Entry]\nExec=\"/opt/My Game/run\" \"it's\"\n")
        << u"/opt/My Game/run"_s << u"'it'\\''s'"_s << u""_s << u""_s << u""_s;
    QTest::newRow("link") << QByteArray("[Desktop Entry]\nType=Link\nURL=https://example.org/\n"
                                        "Comment=Home page\nIcon=web\n")
                          << u"https://example.org/"_s << u""_s << u"Home page"_s << u""_s
                          << u"web"_s;
    QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nComment=Nothing\nIcon=x\n") << u""_s
                             << u""_s << u"Nothing"_s << u""_s << u"x"_s;
}

void TestDesktopEntry::linkFields()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, path);
    QFETCH(QString, arguments);
    QFETCH(QString, description);
    QFETCH(QString, workingDirectory);
    QFETCH(QString, iconPath);

    // Resolves only game, to /usr/bin/game; any other name gives an empty string, which the row
    // for a missing program relies on.
    const auto findExecutable = [](const QString &name) {
        return name == u"game" ? u"/usr/bin/game"_s : QString();
    };
    const DesktopEntryLink link = DesktopEntryLinkFields(ParseDesktopEntry(data, u"C"_s),
                                                         u"/apps/g.desktop"_s, findExecutable);
    QCOMPARE(link.path, path);
    QCOMPARE(link.arguments, arguments);
    QCOMPARE(link.description, description);
    QCOMPARE(link.workingDirectory, workingDirectory);
    QCOMPARE(link.iconPath, iconPath);
    QCOMPARE(link.iconIndex, 0);
}

void TestDesktopEntry::localeFromEnvironment()
{
    // Saves the three variables and whether each was set, since set-but-empty and unset differ, to
    // put them back at the end.
    const QByteArray saved[3] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    const bool had[3] = {qEnvironmentVariableIsSet("LC_ALL"),
                         qEnvironmentVariableIsSet("LC_MESSAGES"),
                         qEnvironmentVariableIsSet("LANG")};

    // An empty LC_ALL is passed over, so LC_MESSAGES wins over LANG.
    qputenv("LC_ALL", "");
    qputenv("LC_MESSAGES", "de_AT.UTF-8");
    qputenv("LANG", "fr_FR.UTF-8");
    QCOMPARE(DesktopEntryLocale(), u"de_AT.UTF-8"_s);
    // A non-empty LC_ALL wins over both.
    qputenv("LC_ALL", "ja_JP");
    QCOMPARE(DesktopEntryLocale(), u"ja_JP"_s);
    // With the first two unset, LANG decides.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    QCOMPARE(DesktopEntryLocale(), u"fr_FR.UTF-8"_s);

    const char *names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Each variable gets its saved value back, or is unset if it had none.
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            qputenv(names[i], saved[i]);
        else
            qunsetenv(names[i]);
    }
}

KELVARO_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
