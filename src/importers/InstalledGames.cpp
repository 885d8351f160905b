/*
 * Shared by the source readers: each source's display name and the words that select it, the
 * collection of unreadable files per scan, and where to look, taken from a home folder or the
 * environment. It also holds size-bounded file reading, the cleaning of game names and the
 * extraction of the "scheme:" addresses used to match a game across sources.
 */
#include "importers/InstalledGames.h"

#include "platform/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;

namespace {

// A source line names this many unreadable files at most; the rest are counted.
constexpr int KeptProblems = 3;
// Names are cut to this many UTF-16 units.
constexpr qsizetype MaxNameLength = 200;

// A lone "/" is kept, and "/home/u//" becomes "/home/u".
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// For example, "/opt/share:rel::/usr/share/" gives {"/opt/share", "/usr/share"}. With no absolute
// entry, including an unset variable, the fallback is used.
QStringList pathList(const QString &value, const QStringList &fallback)
{
    QStringList result;
    for (const QString &part : value.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are invalid and ignored, since they would depend on the directory
        // Kelvaro was started from.
        if (QDir::isAbsolutePath(part))
            result.append(withoutTrailingSlash(part));
    }
    return result.isEmpty() ? fallback : result;
}

// "scheme:" with a scheme of two letters or more (so that "C:" stays a drive), and no
// blank in the address.
bool isAddress(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 2 || colon + 1 == text.size() || !text.at(0).isLetter() ||
        text.at(0).unicode() >= 128)
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.'))
            return false;
    }
    for (const QChar c : text) {
        if (c.isSpace())
            return false;
    }
    return true;
}

} // namespace

QString SourceName(GameSource source)
{
    switch (source) {
    case GameSource::Steam:
        return u"Steam"_s;
    case GameSource::Lutris:
        return u"Lutris"_s;
    case GameSource::Heroic:
        return u"Heroic"_s;
    case GameSource::DesktopEntries:
        return u"Desktop Entries"_s;
    case GameSource::Wine:
        return u"Wine"_s;
    }
    return {};
}

// Case and surrounding blanks are ignored, and "desktop" and "desktop-entries" both select desktop
// entries.
std::optional<GameSource> SourceFromWord(const QString &word)
{
    const QString w = word.trimmed().toLower();
    if (w == u"steam")
        return GameSource::Steam;
    if (w == u"lutris")
        return GameSource::Lutris;
    if (w == u"heroic")
        return GameSource::Heroic;
    if (w == u"desktop" || w == u"desktop-entries")
        return GameSource::DesktopEntries;
    if (w == u"wine")
        return GameSource::Wine;
    return std::nullopt;
}

void SourceScan::addProblem(const QString &file, const QString &why)
{
    // Every problem is counted, but only the first KeptProblems messages are kept.
    if (++unreadable > KeptProblems)
        return;
    // Some reasons name the file themselves ("<file> is not a valid shortcut").
    const QString name = QDir::toNativeSeparators(file);
    problems.append(why.contains(name) ? why : name + u": "_s + why);
}

// With 5 problems this gives the first message followed by " (and 4 more unreadable)".
QString SourceScan::problemLine() const
{
    if (problems.isEmpty())
        return {};
    QString line = problems.first();
    if (unreadable > 1)
        line += u" (and %1 more unreadable)"_s.arg(unreadable - 1);
    return line;
}

// A fixed layout under `home` with the "C" locale; no data dirs or system Flatpak folders are set.
ScanPlaces ScanPlaces::underHome(const QString &home)
{
    ScanPlaces places;
    places.home = withoutTrailingSlash(home);
    places.dataHome = places.home + u"/.local/share"_s;
    places.configHome = places.home + u"/.config"_s;
    places.winePrefixes = {places.home + u"/.wine"_s};
    places.locale = u"C"_s;
    return places;
}

// Variables that are unset or relative leave the home-based defaults. WINEPREFIX is added after
// ~/.wine unless the two match once trailing slashes are removed.
ScanPlaces ScanPlaces::fromEnvironment()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ScanPlaces places = underHome(QDir::homePath());
    const QString dataHome = env.value(u"XDG_DATA_HOME"_s);
    if (QDir::isAbsolutePath(dataHome))
        places.dataHome = withoutTrailingSlash(dataHome);
    const QString configHome = env.value(u"XDG_CONFIG_HOME"_s);
    if (QDir::isAbsolutePath(configHome))
        places.configHome = withoutTrailingSlash(configHome);
    places.dataDirs =
        pathList(env.value(u"XDG_DATA_DIRS"_s), {u"/usr/local/share"_s, u"/usr/share"_s});
    places.systemFlatpaks = {u"/var/lib/flatpak"_s};
    const QString prefix = env.value(u"WINEPREFIX"_s);
    if (QDir::isAbsolutePath(prefix) && !places.winePrefixes.contains(withoutTrailingSlash(prefix)))
        places.winePrefixes.append(withoutTrailingSlash(prefix));
    places.locale.clear(); // the user's own (DesktopEntryLocale)
    return places;
}

// A missing file is flagged apart from other errors, so callers can pass over it silently.
SourceFile ReadSourceFile(const QString &path, qint64 maxBytes)
{
    SourceFile result;
    QFile file;
    SafeFiles::Kind kind = SafeFiles::Kind::Missing;
    QString error;
    switch (SafeFiles::openRegular(file, path, &kind, &error)) {
    case SafeFiles::OpenResult::Opened:
        break;
    case SafeFiles::OpenResult::Missing:
        result.missing = true;
        result.error = u"not found"_s;
        return result;
    case SafeFiles::OpenResult::NotRegular:
        result.error = u"is "_s + SafeFiles::describe(kind);
        return result;
    case SafeFiles::OpenResult::Failed:
        result.error = error.isEmpty() ? u"cannot be opened"_s : error;
        return result;
    }
    // The limit is given in whole MiB, so a maxBytes of 64 MiB reads "larger than 64 MB".
    if (file.size() > maxBytes) {
        result.error = u"larger than %1 MB"_s.arg(maxBytes / (1024 * 1024));
        return result;
    }
    // The size may have grown since it was asked: one byte more tells.
    result.bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        result.error = file.errorString();
    } else if (result.bytes.size() > maxBytes) {
        result.bytes.clear();
        result.error = u"larger than %1 MB"_s.arg(maxBytes / (1024 * 1024));
    }
    return result;
}

QString CleanGameName(const QString &name)
{
    QString result;
    result.reserve(name.size());
    bool blank = true; // no blank at the start
    for (const QChar c : name) {
        const bool space = c.isSpace() || c.category() == QChar::Other_Control ||
                           c.category() == QChar::Other_Format || c == QChar(0xFFFD);
        if (space) {
            if (!blank)
                result.append(u' ');
            blank = true;
        } else {
            result.append(c);
            blank = false;
        }
    }
    if (result.size() > MaxNameLength) {
        result.truncate(MaxNameLength);
        // Half a surrogate pair is no character.
        if (result.back().isHighSurrogate())
            result.chop(1);
    }
    return result.trimmed();
}

// Rejects LF, CR and NUL, the characters that end or break a line of text.
bool FitsListFile(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c.unicode() == 0)
            return false;
    }
    return true;
}

QStringList GameAddresses(const QString &fileName, const QString &gameParams)
{
    QStringList result;
    if (isAddress(fileName))
        result.append(fileName);
    for (const QStringView word : QStringView(gameParams).tokenize(u' ', Qt::SkipEmptyParts)) {
        QStringView w = word;
        if (w.size() >= 2 && (w.front() == u'"' || w.front() == u'\'') && w.back() == w.front())
            w = w.sliced(1, w.size() - 2);
        if (isAddress(w))
            result.append(w.toString());
    }
    return result;
}
