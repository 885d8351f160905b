/*
 * Checks the launch planner and its path helpers. Each planLaunch row builds a Request and a
 * FakeProbe that stands for one small disk and PATH, runs PlanLaunch against that probe alone and
 * compares every field of the returned plan with the row's expectation. The other slots test the
 * helpers on their own: AbsoluteLaunchPath on plain strings, ResolveLaunchPath on a real temporary
 * directory with WINEPREFIX set for the run, IsWindowsPath and IsAddressWithScheme on names, and
 * FindWinePrefix through the same fake probe. Because the probe answers every question about files
 * and programs, a row's disk and program lists decide what exists for that row.
 */
#include "platform/LaunchPlan.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using Kind = LaunchPlan::Kind;

// The home directory that FakeProbe reports. Rows with an address or a Windows path have no Unix
// folder to start in, so their expected working directory is this value.
const QString Home = u"/home/u"_s;

// The disk and PATH of one case. Files are given as "kind|path": dir, elf, elf+x, sh+x
// (a script starting with "#!", executable), text, text+x, mz, mz+x, desktop (a desktop
// entry holding the case's entry text), fifo (a named pipe).
class FakeProbe : public LaunchProbe
{
public:
    // Every disk item needs a '|': the text before the first bar is the kind and the rest is the
    // path. Every program item needs an '=' and is split at the first one into a name and the path
    // that findExecutable returns. A later item for the same path or name replaces the earlier
    // one, because QHash::insert overwrites.
    FakeProbe(const QStringList &disk, const QStringList &programs, const QByteArray &entry)
    {
        for (const QString &item : disk) {
            const qsizetype bar = item.indexOf(u'|');
            const QString kind = item.first(bar);
            const QString path = item.sliced(bar + 1);
            FileFacts facts;
            // Only listed paths exist; any other path gets a default-constructed FileFacts from
            // file(), which is how rows without a disk entry reach the not-found failures.
            facts.exists = true;
            facts.isDirectory = kind == u"dir";
            facts.isSpecial = kind == u"fifo";
            // The execute right comes only from the "+x" suffix, so "elf" gives ELF content
            // without it, as the row that expects a document checks.
            facts.isExecutable = kind.endsWith(u"+x");
            // The head holds the first bytes the planner may inspect: the ELF magic, a "#!" script
            // start or an "MZ" start. text, dir, fifo and desktop items leave it empty, so a .bat
            // or .msi row is recognised by its name alone.
            if (kind.startsWith(u"elf"))
                facts.head = "\x7f"
                             "ELF";
            else if (kind.startsWith(u"sh"))
                facts.head = "#!/b";
            else if (kind.startsWith(u"mz"))
                facts.head = "MZ\x90";
            else if (kind == u"desktop")
                m_entries.insert(path, entry);
            // A desktop item is stored as an ordinary file as well, so it exists for file(). Every
            // desktop path in one probe returns the same entry text, the one given to the
            // constructor.
            m_files.insert(path, facts);
        }
        // A program missing from the list makes findExecutable return an empty string; NoWine and
        // NoOpener use this to take Wine or the opener away.
        for (const QString &program : programs) {
            const qsizetype equals = program.indexOf(u'=');
            m_programs.insert(program.first(equals), program.sliced(equals + 1));
        }
    }

    // Names as they stand, relative ones against the base: this disk has no other
    // spellings of its names.
    QString resolve(const QString &name, const QString &baseDirectory) const override
    {
        // Unlike ResolveLaunchPath on a real disk, this does no case matching and no drive
        // mapping, so a row's file must be spelled exactly as its disk item to be found.
        return AbsoluteLaunchPath(name, baseDirectory);
    }
    // Exact-match lookup: "/games/doom/" and "/games/doom" are different keys here.
    FileFacts file(const QString &path) const override { return m_files.value(path); }
    QByteArray desktopEntry(const QString &path) const override { return m_entries.value(path); }
    // An empty result means the name is not on this PATH.
    QString findExecutable(const QString &name) const override { return m_programs.value(name); }
    QString homeDirectory() const override { return Home; }

private:
    // File facts by exact path, filled from the disk list.
    QHash<QString, FileFacts> m_files;
    // Entry text by path, filled only for desktop items.
    QHash<QString, QByteArray> m_entries;
    // Program name to full path, filled from the program list.
    QHash<QString, QString> m_programs;
};

// Full path the probe reports for "wine"; the expected program of every Windows row.
const QString Wine = u"/usr/bin/wine"_s;
// Full path the probe reports for "xdg-open"; the expected program of directory, document and
// address rows.
const QString Opener = u"/usr/bin/xdg-open"_s;
const QStringList AllPrograms{u"wine="_s + Wine, u"xdg-open="_s + Opener,
                              u"frozen-bubble=/usr/games/frozen-bubble"_s};
// Every program except Wine, for the row that expects the missing-Wine failure.
const QStringList NoWine{u"xdg-open="_s + Opener, u"frozen-bubble=/usr/games/frozen-bubble"_s};
// Only Wine, so rows that need the opener expect a plan with no program and no arguments.
const QStringList NoOpener{u"wine="_s + Wine};

// One planLaunch row: the request and the world around it, then the plan expected back. Unset
// expected fields stay empty and kind stays Nothing, so a failure row also checks that nothing
// else was planned.
struct PlanCase
{
    // The request and the world around it.
    QString verb = u"open"_s;
    QString file{};
    // An absent value and an empty string are both possible here; the rows check that an absent
    // and an empty directory both fall back to the program's folder.
    std::optional<QString> parameters{};
    std::optional<QString> directory{};
    // The folder that relative files and directories are joined to; rows give it with a trailing
    // slash, e.g. "/lists/" with "bin/none" gives "/lists/bin/none".
    QString base{};
    QStringList disk{};
    QStringList programs = AllPrograms;
    QByteArray entry{};
    // The plan.
    Kind kind = Kind::Nothing;
    QString program{};
    QStringList arguments{};
    QString workingDirectory{};
    QString winePrefix{};
    QString target{};
    QString failure{};
};

} // namespace

// Registers PlanCase with the meta-type system, which QTest::addColumn needs for a whole struct as
// one column.
Q_DECLARE_METATYPE(PlanCase)

class TestLaunchPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void planLaunch_data();
    void planLaunch();
    void absoluteLaunchPath_data();
    void absoluteLaunchPath();
    void resolveLaunchPathOnDisk();
    void pathKinds_data();
    void pathKinds();
    void winePrefix_data();
    void winePrefix();
};

// Rows grouped by what the request names. Failure rows expect Kind::Nothing and only a message;
// the others expect the program, arguments, folder and target the planner chose.
void TestLaunchPlan::planLaunch_data()
{
    QTest::addColumn<PlanCase>("c");

    // The folder used both as a directory to open and as a working directory.
    const QString doom = u"/games/doom"_s;
    // An ELF program inside doom, so its folder is doom.
    const QString game = u"/games/doom/doom"_s;
    // A complete application entry; %F in its Exec line is where the parameter words go.
    const QByteArray bubble = "[Desktop Entry]\nType=Application\nName=Frozen Bubble\n"
                              "Exec=frozen-bubble --slow %F\nPath=/srv/fb\n";

    // Nothing to start.
    // Nothing to start, and why.
    QTest::newRow("empty file") << PlanCase{
        .file = u""_s, .disk = {u"dir|/"_s}, .failure = u"No file or folder is named to open."_s};
    // The parameters do not change the outcome when the file is missing.
    QTest::newRow("missing file") << PlanCase{.file = u"/games/none"_s,
                                              .parameters = u"-x"_s,
                                              .failure = u"\"/games/none\" was not found."_s};
    // The message quotes the absolute path that was looked at, base plus name, not the name as
    // given.
    QTest::newRow("missing relative file: the path looked at")
        << PlanCase{.file = u"bin/none"_s,
                    .base = u"/lists/"_s,
                    .failure = u"\"/lists/bin/none\" was not found."_s};
    // The pipe exists but is special, so it is refused even with an .exe name.
    QTest::newRow("named pipe") << PlanCase{
        .file = u"/games/pipe.exe"_s,
        .disk = {u"fifo|/games/pipe.exe"_s},
        .failure = u"\"/games/pipe.exe\" is not a file that can be started."_s};
    // Only "open" or an empty verb are accepted; any other verb fails even for a folder that
    // exists.
    QTest::newRow("another verb") << PlanCase{
        .verb = u"edit"_s,
        .file = doom,
        .disk = {u"dir|"_s + doom},
        .failure = u"\"/games/doom\" cannot be opened with the command \"edit\"."_s};
    // A working directory that was named but is not there: nothing starts, in no other
    // folder either.
    QTest::newRow("script, missing directory")
        << PlanCase{.file = u"/games/run.sh"_s,
                    .parameters = u""_s,
                    .directory = u"/gone"_s,
                    .disk = {u"sh+x|/games/run.sh"_s},
                    .failure = u"The working directory \"/gone\" of \"/games/run.sh\" was not "
                               "found."_s};
    // The directory is joined to the base just as the file is: "/games/" and "q/save" give
    // "/games/q/save", which is not on this disk although "/games/q" is.
    QTest::newRow("relative missing directory, Windows program")
        << PlanCase{.file = u"q/quake.exe"_s,
                    .directory = u"q/save"_s,
                    .base = u"/games/"_s,
                    .disk = {u"mz|/games/q/quake.exe"_s, u"dir|/games/q"_s},
                    .failure = u"The working directory \"/games/q/save\" of "
                               "\"/games/q/quake.exe\" was not found."_s};
    // A directory that names an existing regular file counts as not found, because isDirectory is
    // false for it.
    QTest::newRow("missing directory that is a file")
        << PlanCase{.file = game,
                    .directory = u"/games/doom/doom"_s,
                    .disk = {u"elf+x|"_s + game},
                    .failure = u"The working directory \"/games/doom/doom\" of "
                               "\"/games/doom/doom\" was not found."_s};
    // The named directory is checked for addresses too, although an address has no file on disk.
    QTest::newRow("address, missing directory")
        << PlanCase{.file = u"steam://rungameid/70"_s,
                    .directory = u"/gone"_s,
                    .failure = u"The working directory \"/gone\" of \"steam://rungameid/70\" "
                               "was not found."_s};

    // Directories.
    QTest::newRow("directory") << PlanCase{.file = doom,
                                           .disk = {u"dir|"_s + doom},
                                           .kind = Kind::Directory,
                                           .program = Opener,
                                           .arguments = {doom},
                                           .workingDirectory = doom,
                                           .target = doom};
    // An empty verb gives the same plan as "open".
    QTest::newRow("no verb means open") << PlanCase{.verb = u""_s,
                                                    .file = doom,
                                                    .disk = {u"dir|"_s + doom},
                                                    .kind = Kind::Directory,
                                                    .program = Opener,
                                                    .arguments = {doom},
                                                    .workingDirectory = doom,
                                                    .target = doom};
    // Without an opener the plan still has its kind, folder and target, but its program and
    // arguments stay empty.
    QTest::newRow("directory without an opener program") << PlanCase{.file = doom,
                                                                     .disk = {u"dir|"_s + doom},
                                                                     .programs = NoOpener,
                                                                     .kind = Kind::Directory,
                                                                     .workingDirectory = doom,
                                                                     .target = doom};
    // "/games/" joined with "doom" gives the listed "/games/doom".
    QTest::newRow("relative directory") << PlanCase{.file = u"doom"_s,
                                                    .base = u"/games/"_s,
                                                    .disk = {u"dir|"_s + doom},
                                                    .kind = Kind::Directory,
                                                    .program = Opener,
                                                    .arguments = {doom},
                                                    .workingDirectory = doom,
                                                    .target = doom};

    // Native programs: the words of the parameter text, nothing interpreted.
    QTest::newRow("ELF program") << PlanCase{
        .file = game,
        .parameters = u"-warp 1 \"My Save\" $(touch x) ; *"_s,
        .directory = doom,
        .disk = {u"dir|"_s + doom, u"elf+x|"_s + game},
        .kind = Kind::NativeProgram,
        .program = game,
        .arguments = {u"-warp"_s, u"1"_s, u"My Save"_s, u"$(touch"_s, u"x)"_s, u";"_s, u"*"_s},
        .workingDirectory = doom};
    // With no directory the working directory is the program's folder: "/games/doom/doom" gives
    // "/games/doom".
    QTest::newRow("absent parameters and directory: the program's folder")
        << PlanCase{.file = game,
                    .disk = {u"elf+x|"_s + game},
                    .kind = Kind::NativeProgram,
                    .program = game,
                    .workingDirectory = doom};
    // An empty directory string is treated like an absent one.
    QTest::newRow("empty directory: the program's folder") << PlanCase{.file = game,
                                                                       .directory = u""_s,
                                                                       .disk = {u"elf+x|"_s + game},
                                                                       .kind = Kind::NativeProgram,
                                                                       .program = game,
                                                                       .workingDirectory = doom};
    // Both the file and the directory are joined to the same base: "/lists/bin/game" runs in
    // "/lists/data".
    QTest::newRow("relative program and directory in the list's directory")
        << PlanCase{.file = u"bin/game"_s,
                    .parameters = u"-x"_s,
                    .directory = u"data"_s,
                    .base = u"/lists/"_s,
                    .disk = {u"elf+x|/lists/bin/game"_s, u"dir|/lists/data"_s},
                    .kind = Kind::NativeProgram,
                    .program = u"/lists/bin/game"_s,
                    .arguments = {u"-x"_s},
                    .workingDirectory = u"/lists/data"_s};
    // ELF content alone does not make a program; without the execute right the file goes to the
    // opener as a document.
    QTest::newRow("ELF without the right to execute: a document")
        << PlanCase{.file = game,
                    .disk = {u"elf|"_s + game},
                    .kind = Kind::Document,
                    .program = Opener,
                    .arguments = {game},
                    .workingDirectory = doom,
                    .target = game};
    // The execute right alone does not make a program either: content without "#!" or the ELF
    // magic is a document.
    QTest::newRow("executable text without #!: a document")
        << PlanCase{.file = u"/games/notes"_s,
                    .disk = {u"text+x|/games/notes"_s},
                    .kind = Kind::Document,
                    .program = Opener,
                    .arguments = {u"/games/notes"_s},
                    .workingDirectory = u"/games"_s,
                    .target = u"/games/notes"_s};

    // Windows programs through Wine, their parameters split the Windows way.
    QTest::newRow(".exe") << PlanCase{
        .file = u"/games/q/quake.exe"_s,
        .parameters = u"-path C:\\Save\\ \"-name=A B\""_s,
        .directory = u"/games/q"_s,
        .disk = {u"mz|/games/q/quake.exe"_s, u"dir|/games/q"_s},
        .kind = Kind::WindowsProgram,
        .program = Wine,
        .arguments = {u"/games/q/quake.exe"_s, u"-path"_s, u"C:\\Save\\"_s, u"-name=A B"_s},
        .workingDirectory = u"/games/q"_s};
    // "/home/u/.wine" holds a drive_c folder and a system.reg file, so it is the prefix of this
    // program and is returned in winePrefix; the working directory is still the program's own
    // folder.
    QTest::newRow(".exe inside a Wine prefix")
        << PlanCase{.file = u"/home/u/.wine/drive_c/Games/q.exe"_s,
                    .disk = {u"mz|/home/u/.wine/drive_c/Games/q.exe"_s,
                             u"dir|/home/u/.wine/drive_c"_s, u"text|/home/u/.wine/system.reg"_s},
                    .kind = Kind::WindowsProgram,
                    .program = Wine,
                    .arguments = {u"/home/u/.wine/drive_c/Games/q.exe"_s},
                    .workingDirectory = u"/home/u/.wine/drive_c/Games"_s,
                    .winePrefix = u"/home/u/.wine"_s};
    // The extension is matched regardless of case, and the MZ content wins over the execute right,
    // which would otherwise suggest a native program.
    QTest::newRow("upper-case extension, even with the execute bit")
        << PlanCase{.file = u"/mnt/c/GAME.EXE"_s,
                    .disk = {u"mz+x|/mnt/c/GAME.EXE"_s},
                    .kind = Kind::WindowsProgram,
                    .program = Wine,
                    .arguments = {u"/mnt/c/GAME.EXE"_s},
                    .workingDirectory = u"/mnt/c"_s};
    // MZ content makes a Windows program even without an extension.
    QTest::newRow("MZ without an extension") << PlanCase{.file = u"/games/setup"_s,
                                                         .disk = {u"mz+x|/games/setup"_s},
                                                         .kind = Kind::WindowsProgram,
                                                         .program = Wine,
                                                         .arguments = {u"/games/setup"_s},
                                                         .workingDirectory = u"/games"_s};
    // A .bat is a Windows program by its name, with no MZ head; the parameter words follow the
    // file in Wine's arguments.
    QTest::newRow(".bat") << PlanCase{.file = u"/games/go.bat"_s,
                                      .parameters = u"a"_s,
                                      .disk = {u"text|/games/go.bat"_s},
                                      .kind = Kind::WindowsProgram,
                                      .program = Wine,
                                      .arguments = {u"/games/go.bat"_s, u"a"_s},
                                      .workingDirectory = u"/games"_s};
    // A .msi is not run directly: Wine gets "msiexec", "/i" and the package, then the parameter
    // words.
    QTest::newRow(".msi through msiexec")
        << PlanCase{.file = u"/dl/setup.msi"_s,
                    .parameters = u"/quiet"_s,
                    .disk = {u"text|/dl/setup.msi"_s},
                    .kind = Kind::WindowsProgram,
                    .program = Wine,
                    .arguments = {u"msiexec"_s, u"/i"_s, u"/dl/setup.msi"_s, u"/quiet"_s},
                    .workingDirectory = u"/dl"_s};
    // A Windows program with no Wine on the PATH fails with a message saying why, instead of going
    // to the opener.
    QTest::newRow("no Wine") << PlanCase{
        .file = u"/games/q/quake.exe"_s,
        .disk = {u"mz|/games/q/quake.exe"_s},
        .programs = NoWine,
        .failure = u"\"/games/q/quake.exe\" is a Windows program. Wine, which "
                   "starts Windows programs here, is not installed."_s};
    // With no disk at all the drive path is still planned: the name goes to Wine unchanged, not
    // joined to the base, and the working directory is Home.
    QTest::newRow("Windows path, handed to Wine as it stands")
        << PlanCase{.file = u"C:\\Games\\Quake\\quake.exe"_s,
                    .parameters = u"-x"_s,
                    .base = u"/lists/"_s,
                    .kind = Kind::WindowsProgram,
                    .program = Wine,
                    .arguments = {u"C:\\Games\\Quake\\quake.exe"_s, u"-x"_s},
                    .workingDirectory = Home};
    // A drive path that is not a Windows program is not found, and the message quotes the path as
    // given.
    QTest::newRow("Windows path of a document")
        << PlanCase{.file = u"C:\\Games\\readme.txt"_s,
                    .failure = u"\"C:\\Games\\readme.txt\" was not found."_s};

    // Addresses and documents go to the desktop's opener.
    QTest::newRow("address with a scheme") << PlanCase{.file = u"steam://rungameid/70"_s,
                                                       .parameters = u"-x"_s,
                                                       .base = u"/lists/"_s,
                                                       .kind = Kind::Url,
                                                       .program = Opener,
                                                       .arguments = {u"steam://rungameid/70"_s},
                                                       .workingDirectory = Home,
                                                       .target = u"steam://rungameid/70"_s};
    // Like the directory case: without an opener the address plan has no program or arguments but
    // keeps its target.
    QTest::newRow("web address without an opener program")
        << PlanCase{.file = u"https://example.org/?a=b&c"_s,
                    .programs = NoOpener,
                    .kind = Kind::Url,
                    .workingDirectory = Home,
                    .target = u"https://example.org/?a=b&c"_s};
    // A plain file that is no program goes to the opener and runs in the file's folder.
    QTest::newRow("document") << PlanCase{.file = u"/docs/manual.pdf"_s,
                                          .disk = {u"text|/docs/manual.pdf"_s},
                                          .kind = Kind::Document,
                                          .program = Opener,
                                          .arguments = {u"/docs/manual.pdf"_s},
                                          .workingDirectory = u"/docs"_s,
                                          .target = u"/docs/manual.pdf"_s};

    // Desktop entries: their Exec line, the parameter text's words as files.
    const QString NoProgram = u"\"/apps/g.desktop\" names no program to start."_s;
    // Shared failure messages; this one is expected both for an Exec program and for a TryExec
    // program that findExecutable does not know.
    const QString MissingProgram =
        u"The program \"no-such-game\" that \"/apps/g.desktop\" starts was not found."_s;
    const QString NotAnEntry = u"\"/apps/g.desktop\" is not a desktop entry that can be started."_s;
    // %F is replaced by the parameter words split shell-style, so 'my level' is one word.
    // "frozen-bubble" is looked up on the PATH, and Path=/srv/fb exists, so it is the working
    // directory instead of the request's doom.
    QTest::newRow("desktop entry")
        << PlanCase{.file = u"/apps/fb.desktop"_s,
                    .parameters = u"level1 'my level'"_s,
                    .directory = doom,
                    .disk = {u"desktop|/apps/fb.desktop"_s, u"dir|/srv/fb"_s, u"dir|"_s + doom},
                    .entry = bubble,
                    .kind = Kind::DesktopEntry,
                    .program = u"/usr/games/frozen-bubble"_s,
                    .arguments = {u"--slow"_s, u"level1"_s, u"my level"_s},
                    .workingDirectory = u"/srv/fb"_s};
    // With no field code in Exec the words are appended after its own arguments. Path names
    // /srv/fb, which is not on this disk, so the request's directory is used.
    QTest::newRow("desktop entry: words appended, missing Path")
        << PlanCase{.file = u"/apps/fb.desktop"_s,
                    .parameters = u"-x"_s,
                    .directory = doom,
                    .disk = {u"desktop|/apps/fb.desktop"_s, u"dir|"_s + doom},
                    .entry = "[Desktop Entry]\nExec=frozen-bubble --fast\nPath=/srv/fb\n",
                    .kind = Kind::DesktopEntry,
                    .program = u"/usr/games/frozen-bubble"_s,
                    .arguments = {u"--fast"_s, u"-x"_s},
                    .workingDirectory = doom};
    // A quoted program with a slash is taken as it stands, spaces included, with no PATH lookup
    // and although it is not on this disk. With no Path and no directory, the entry's folder is
    // the working directory.
    QTest::newRow("desktop entry: program with a path")
        << PlanCase{.file = u"/apps/g.desktop"_s,
                    .disk = {u"desktop|/apps/g.desktop"_s},
                    .entry = "[Desktop Entry]\nExec=\"/opt/My Game/run\" --x\n",
                    .kind = Kind::DesktopEntry,
                    .program = u"/opt/My Game/run"_s,
                    .arguments = {u"--x"_s},
                    .workingDirectory = u"/apps"_s};
    // A Link entry becomes an address plan for its URL, run in the entry's folder.
    QTest::newRow("desktop entry: link")
        << PlanCase{.file = u"/apps/web.desktop"_s,
                    .disk = {u"desktop|/apps/web.desktop"_s},
                    .entry = "[Desktop Entry]\nType=Link\nURL=https://example.org/\n",
                    .kind = Kind::Url,
                    .program = Opener,
                    .arguments = {u"https://example.org/"_s},
                    .workingDirectory = u"/apps"_s,
                    .target = u"https://example.org/"_s};
    // An entry with no Exec line has nothing to start.
    QTest::newRow("desktop entry without Exec") << PlanCase{.file = u"/apps/g.desktop"_s,
                                                            .disk = {u"desktop|/apps/g.desktop"_s},
                                                            .entry = "[Desktop Entry]\nName=G\n",
                                                            .failure = NoProgram};
    // The Exec program has no slash and is not on the PATH.
    QTest::newRow("desktop entry whose program is not found")
        << PlanCase{.file = u"/apps/g.desktop"_s,
                    .disk = {u"desktop|/apps/g.desktop"_s},
                    .entry = "[Desktop Entry]\nExec=no-such-game\n",
                    .failure = MissingProgram};
    // Exec names a known program, but the unknown TryExec program decides the result and is named
    // in the message.
    QTest::newRow("desktop entry whose TryExec is missing")
        << PlanCase{.file = u"/apps/g.desktop"_s,
                    .disk = {u"desktop|/apps/g.desktop"_s},
                    .entry = "[Desktop Entry]\nTryExec=no-such-game\nExec=frozen-bubble\n",
                    .failure = MissingProgram};
    // Hidden=true refuses the entry even though its Exec program is known.
    QTest::newRow("hidden desktop entry")
        << PlanCase{.file = u"/apps/g.desktop"_s,
                    .disk = {u"desktop|/apps/g.desktop"_s},
                    .entry = "[Desktop Entry]\nHidden=true\nExec=frozen-bubble\n",
                    .failure = u"\"/apps/g.desktop\" is a hidden desktop entry: it starts "
                               "nothing."_s};
    // Text without the "[Desktop Entry]" group is not accepted as an entry, although it has an
    // Exec line.
    QTest::newRow("not a desktop entry") << PlanCase{.file = u"/apps/g.desktop"_s,
                                                     .disk = {u"desktop|/apps/g.desktop"_s},
                                                     .entry = "Exec=frozen-bubble\n",
                                                     .failure = NotAnEntry};
}

// Copies the row into a Request and compares each plan field on its own, so a failing row reports
// which field differs.
void TestLaunchPlan::planLaunch()
{
    QFETCH(PlanCase, c);
    ShellLauncher::Request request;
    request.verb = c.verb;
    request.file = c.file;
    request.parameters = c.parameters;
    request.directory = c.directory;
    request.baseDirectory = c.base;
    const FakeProbe probe(c.disk, c.programs, c.entry);

    const LaunchPlan plan = PlanLaunch(request, probe);
    QCOMPARE(plan.kind, c.kind);
    QCOMPARE(plan.program, c.program);
    QCOMPARE(plan.arguments, c.arguments);
    QCOMPARE(plan.workingDirectory, c.workingDirectory);
    QCOMPARE(plan.winePrefix, c.winePrefix);
    QCOMPARE(plan.target, c.target);
    QCOMPARE(plan.failure, c.failure);
}

void TestLaunchPlan::absoluteLaunchPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("resolved");

    // An empty name is not joined to the base.
    QTest::newRow("empty stays empty") << u""_s << u"/lists/"_s << u""_s;
    QTest::newRow("absolute") << u"/games/x"_s << u"/lists/"_s << u"/games/x"_s;
    QTest::newRow("relative") << u"sub/x"_s << u"/lists/"_s << u"/lists/sub/x"_s;
    // With no base a relative name is taken against the process's current directory.
    QTest::newRow("relative, no base")
        << u"sub/x"_s << u""_s << QDir::current().filePath(u"sub/x"_s);
    // Windows drive paths, UNC paths and addresses come back unchanged, with no base prepended.
    QTest::newRow("Windows path") << u"C:\\Games\\x.exe"_s << u"/lists/"_s << u"C:\\Games\\x.exe"_s;
    QTest::newRow("UNC path") << u"\\\\server\\x.exe"_s << u"/lists/"_s << u"\\\\server\\x.exe"_s;
    QTest::newRow("address") << u"steam://rungameid/1"_s << u"/lists/"_s
                             << u"steam://rungameid/1"_s;
}

void TestLaunchPlan::absoluteLaunchPath()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QFETCH(QString, resolved);
    QCOMPARE(AbsoluteLaunchPath(name, base), resolved);
}

// On disk, stored names are found as the catalogue's reader finds them, names written
// on Windows among them; what is not there keeps its name.
void TestLaunchPlan::resolveLaunchPathOnDisk()
{
    // Uses a real temporary directory, because ResolveLaunchPath reads the disk itself instead of
    // a probe.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The base ends with a slash, as in the planLaunch rows.
    const QString base = dir.path() + u'/';
    const QString prefix = dir.filePath(u"prefix"_s);
    QVERIFY(QDir().mkpath(dir.filePath(u"Games/Doom"_s)));
    QVERIFY(QDir().mkpath(prefix + u"/drive_c/Games"_s));
    QVERIFY(QDir().mkpath(prefix + u"/dosdevices"_s));
    // Makes the prefix look like a Wine prefix: dosdevices/c: links to ../drive_c, which is how C:
    // names reach drive_c.
    QVERIFY(QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s));
    for (const QString &file :
         {dir.filePath(u"Games/Doom/DOOM.EXE"_s), prefix + u"/drive_c/Games/q.exe"_s}) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
    // Saved so the variable can be put back afterwards; isNull tells an unset variable from one
    // set to an empty value.
    const QByteArray savedPrefix = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", QFile::encodeName(prefix));

    // Backslashes and case differences are matched against the names on disk:
    // "games\doom\doom.exe" finds "Games/Doom/DOOM.EXE".
    QCOMPARE(ResolveLaunchPath(u"games\\doom\\doom.exe"_s, base),
             dir.filePath(u"Games/Doom/DOOM.EXE"_s));
    QCOMPARE(ResolveLaunchPath(u"Games/Doom"_s, base), dir.filePath(u"Games/Doom"_s));
    // The C: drive is looked up through the WINEPREFIX prefix, again ignoring case.
    QCOMPARE(ResolveLaunchPath(u"C:\\GAMES\\Q.exe"_s, base), prefix + u"/drive_c/Games/q.exe"_s);
    // The prefix has no D: link, so the drive path keeps its name.
    QCOMPARE(ResolveLaunchPath(u"D:\\none.exe"_s, base), u"D:\\none.exe"_s);
    // A relative name that is not on disk is still joined to the base.
    QCOMPARE(ResolveLaunchPath(u"missing/x"_s, base), dir.filePath(u"missing/x"_s));
    // Addresses and the empty name pass through unchanged.
    QCOMPARE(ResolveLaunchPath(u"steam://rungameid/1"_s, base), u"steam://rungameid/1"_s);
    QCOMPARE(ResolveLaunchPath(u""_s, base), u""_s);

    // Unsets the variable if it was unset before, so the test leaves the environment as it found
    // it.
    if (savedPrefix.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", savedPrefix);
}

void TestLaunchPlan::pathKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("windowsPath");
    QTest::addColumn<bool>("address");

    // Each name is checked with both predicates, so every row also states that the other one is
    // false.
    QTest::newRow("drive and backslash") << u"C:\\x"_s << true << false;
    QTest::newRow("drive and slash") << u"d:/x"_s << true << false;
    // A drive letter and its colon are enough, and a single letter before a colon is never taken
    // as a scheme.
    QTest::newRow("drive alone") << u"C:"_s << true << false;
    QTest::newRow("UNC") << u"\\\\srv\\share"_s << true << false;
    QTest::newRow("Unix path") << u"/games/x"_s << false << false;
    // A colon after the first character does not make a Windows path, and a slash before it keeps
    // this from being a scheme.
    QTest::newRow("relative with a colon later") << u"sub/a:b"_s << false << false;
    QTest::newRow("steam") << u"steam://rungameid/70"_s << false << true;
    QTest::newRow("https") << u"https://example.org/"_s << false << true;
    // A scheme needs no "//" after its colon.
    QTest::newRow("mailto") << u"mailto:a@b.c"_s << false << true;
    QTest::newRow("scheme with + . -") << u"git+ssh://x"_s << false << true;
    // A scheme must begin with a letter, so a leading digit disqualifies it.
    QTest::newRow("digit first is no scheme") << u"1ab://x"_s << false << false;
    QTest::newRow("empty") << u""_s << false << false;
}

void TestLaunchPlan::pathKinds()
{
    QFETCH(QString, name);
    QFETCH(bool, windowsPath);
    QFETCH(bool, address);
    QCOMPARE(IsWindowsPath(name), windowsPath);
    QCOMPARE(IsAddressWithScheme(name), address);
}

// A prefix is a folder that holds a drive_c directory and a system.reg regular file; the prefix
// column is the folder expected back, empty for none.
void TestLaunchPlan::winePrefix_data()
{
    QTest::addColumn<QStringList>("disk");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix");

    const QStringList prefix{u"dir|/p/drive_c"_s, u"text|/p/system.reg"_s};
    QTest::newRow("deep inside") << prefix << u"/p/drive_c/Games/A/a.exe"_s << u"/p"_s;
    // The dosdevices route finds the same prefix. FakeProbe follows no links, so this is found
    // from the path's own parent folders.
    QTest::newRow("through dosdevices") << prefix << u"/p/dosdevices/c:/a.exe"_s << u"/p"_s;
    // A prefix nested inside another's drive_c is found first, because the nearer ancestor wins.
    QTest::newRow("nearest prefix wins")
        << (prefix + QStringList{u"dir|/p/drive_c/q/drive_c"_s, u"text|/p/drive_c/q/system.reg"_s})
        << u"/p/drive_c/q/drive_c/a.exe"_s << u"/p/drive_c/q"_s;
    QTest::newRow("drive_c without system.reg")
        << QStringList{u"dir|/p/drive_c"_s} << u"/p/drive_c/a.exe"_s << u""_s;
    // system.reg has to be a file: a folder of that name does not make a prefix.
    QTest::newRow("system.reg as a folder")
        << QStringList{u"dir|/p/drive_c"_s, u"dir|/p/system.reg"_s} << u"/p/drive_c/a.exe"_s
        << u""_s;
    // A prefix at the root comes back as "/".
    QTest::newRow("root prefix") << QStringList{u"dir|/drive_c"_s, u"text|/system.reg"_s}
                                 << u"/drive_c/a.exe"_s << u"/"_s;
    QTest::newRow("outside") << prefix << u"/games/a.exe"_s << u""_s;
}

void TestLaunchPlan::winePrefix()
{
    QFETCH(QStringList, disk);
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    // The probe gets no programs and no entry text; FindWinePrefix is given only this disk.
    QCOMPARE(FindWinePrefix(file, FakeProbe(disk, {}, {})), prefix);
}

KELVARO_TEST_MAIN(TestLaunchPlan)
#include "tst_launchplan.moc"
