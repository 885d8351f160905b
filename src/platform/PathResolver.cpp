#include "platform/PathResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace PathResolution {

namespace {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

bool isDriveLetter(QChar c)
{
    return c.unicode() < 128 && c.isLetter();
}

} // namespace

WindowsName parseWindowsName(QStringView name)
{
    WindowsName result;
    qsizetype start = 0;
    if (name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1])) {
        result.root = WindowsName::Root::Network;
        start = 2;
    } else if (name.size() >= 2 && name[1] == u':' && isDriveLetter(name[0])) {
        result.drive = name[0].toLower();
        const bool rooted = name.size() == 2 || isSeparator(name[2]);
        result.root = rooted ? WindowsName::Root::Drive : WindowsName::Root::DriveRelative;
        start = 2;
    } else if (!name.isEmpty() && isSeparator(name[0])) {
        result.root = WindowsName::Root::Rooted;
    }
    qsizetype i = start;
    while (i < name.size()) {
        qsizetype end = i;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        const QStringView component = name.sliced(i, end - i);
        if (!component.isEmpty() && component != u".")
            result.components.append(component.toString());
        i = end + 1;
    }
    return result;
}

QString prefixOfDriveC(const QString &directory)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(directory));
    // The last "drive_c" on the way: a prefix may itself lie inside another one's drive.
    const qsizetype at = clean.lastIndexOf(u"/drive_c"_s);
    if (at < 0)
        return {};
    const qsizetype end = at + qsizetype(sizeof("/drive_c") - 1);
    if (end != clean.size() && clean.at(end) != u'/')
        return {};
    return at == 0 ? u"/"_s : clean.left(at);
}

} // namespace PathResolution

using namespace PathResolution;

namespace {

// The names of one directory: sorted, for the exact match, and by their case-folded
// form, each folded form taking the first name in that order.
struct Listing
{
    QStringList sorted;
    QHash<QString, qsizetype> firstByFolded;

    explicit Listing(QStringList names) : sorted(std::move(names))
    {
        std::sort(sorted.begin(), sorted.end());
        firstByFolded.reserve(sorted.size());
        // From the last to the first, so that the first in order is left in place.
        for (qsizetype i = sorted.size() - 1; i >= 0; --i)
            firstByFolded.insert(sorted.at(i).toCaseFolded(), i);
    }

    // The name itself when the directory has it, else the first that differs only in
    // case; null when none.
    QString match(const QString &name) const
    {
        if (std::binary_search(sorted.begin(), sorted.end(), name))
            return name;
        const auto it = firstByFolded.constFind(name.toCaseFolded());
        return it == firstByFolded.cend() ? QString() : sorted.at(*it);
    }
};

// Listings kept while caching, counted by names; past this, the cache starts afresh.
// A read of the catalogue visits its directories in turn, so what it needs again soon
// was listed recently.
constexpr qsizetype CachedNamesLimit = 256 * 1024;
constexpr qsizetype CachedDirectoriesLimit = 64 * 1024;

QString joinPath(const QString &directory, const QString &name)
{
    if (directory.endsWith(u'/'))
        return directory + name;
    return directory + u'/' + name;
}

QString parentPath(const QString &directory)
{
    const qsizetype slash = directory.lastIndexOf(u'/');
    if (slash <= 0)
        return directory.left(1) == u"/"_s ? u"/"_s : directory;
    // "C:/x" -> "C:/": a drive's root keeps its separator.
    if (slash == 2 && directory.at(1) == u':')
        return directory.left(3);
    return directory.left(slash);
}

// What one walk along a name's components found: the file, or where the walk stopped
// with the rest of the name appended.
struct Walk
{
    bool found = false;
    QString path;
};

} // namespace

struct PathResolver::Data
{
    Environment environment;
    bool caching = false;
    QHash<QString, std::shared_ptr<const Listing>> listings;
    qsizetype cachedNames = 0;
    // "<start>\n<components>" of a name's directory part -> the walk there.
    QHash<QString, Walk> directories;
    QHash<QString, QString> driveRoots;      // "<prefix>/<letter>:" -> the drive's root, or ""
    QHash<QString, QStringList> prefixLists; // base directory -> prefixes to try, in order

    void clear()
    {
        listings.clear();
        cachedNames = 0;
        directories.clear();
        driveRoots.clear();
        prefixLists.clear();
    }

    const Listing &listing(const QString &directory)
    {
        auto it = listings.constFind(directory);
        if (it == listings.cend()) {
            auto made = std::make_shared<const Listing>(listDirectory(directory));
            if (cachedNames + made->sorted.size() > CachedNamesLimit) {
                listings.clear();
                cachedNames = 0;
            }
            cachedNames += made->sorted.size();
            it = listings.insert(directory, std::move(made));
        }
        return **it;
    }

    Walk walk(QString directory, const QStringList &components)
    {
        for (qsizetype i = 0; i < components.size(); ++i) {
            const QString &component = components.at(i);
            if (component == u"..") {
                directory = parentPath(directory);
                continue;
            }
            const QString name = listing(directory).match(component);
            if (name.isNull()) {
                const QString rest = components.sliced(i).join(u'/');
                return {false, QDir::cleanPath(joinPath(directory, rest))};
            }
            directory = joinPath(directory, name);
        }
        return {true, directory};
    }

    // As walk. While caching, the walk to the directory that holds the last component is
    // kept: the names of one catalogue share few directories (a game's program, its
    // working directory and its icon usually share one).
    Walk walkCached(const QString &start, const QStringList &components)
    {
        if (!caching || components.size() < 2)
            return walk(start, components);
        const QStringList directoryPart = components.first(components.size() - 1);
        const QString key = start + u'\n' + directoryPart.join(u'/');
        auto it = directories.constFind(key);
        if (it == directories.cend()) {
            if (directories.size() >= CachedDirectoriesLimit)
                directories.clear();
            it = directories.insert(key, walk(start, directoryPart));
        }
        const QString &last = components.last();
        if (!it->found)
            return {false, QDir::cleanPath(joinPath(it->path, last))};
        return walk(it->path, {last});
    }

    // The directory that drive `letter` of the prefix stands for; empty when the prefix
    // has no such drive.
    QString driveRoot(const QString &prefix, QChar letter)
    {
        const QString link = joinPath(prefix, u"dosdevices/"_s) + letter + u':';
        const auto cached = driveRoots.constFind(link);
        if (cached != driveRoots.cend())
            return *cached;
        QString root;
        for (const QString &name : {link, link.chopped(2) + letter.toUpper() + u':'}) {
            if (pathExists(name)) {
                root = QFileInfo(name).canonicalFilePath();
                break;
            }
        }
        driveRoots.insert(link, root);
        return root;
    }

    // The Wine prefixes to look in for a drive letter, in order.
    const QStringList &prefixes(const QString &baseDir)
    {
        auto it = prefixLists.constFind(baseDir);
        if (it != prefixLists.cend())
            return *it;
        QStringList result;
        for (const QString &candidate :
             {prefixOfDriveC(baseDir), environment.winePrefix,
              environment.homeDir.isEmpty() ? QString()
                                            : joinPath(environment.homeDir, u".wine"_s)}) {
            if (candidate.isEmpty())
                continue;
            const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(candidate));
            if (!result.contains(clean))
                result.append(clean);
        }
        return *prefixLists.insert(baseDir, result);
    }

    // The name read as Windows reads it. `target`: a file to be written, which need not
    // exist yet.
    QString windowsName(const QString &name, const QString &baseDir, bool target)
    {
        WindowsName parsed = parseWindowsName(name);
        // "//x" is a path of this system; a network share is written with backslashes.
        if (parsed.root == WindowsName::Root::Network && name.startsWith(u"//"))
            parsed.root = WindowsName::Root::Rooted;
        switch (parsed.root) {
        case WindowsName::Root::Relative:
            return chosen(walkCached(baseDir, parsed.components), target);
        case WindowsName::Root::Rooted: {
            // "\games" from a catalogue on a prefix's drive C stays on that drive;
            // "/games" is a path of this system.
            QString root = u"/"_s;
            if (name.startsWith(u'\\')) {
                if (const QString prefix = prefixOfDriveC(baseDir); !prefix.isEmpty())
                    root = joinPath(prefix, u"drive_c"_s);
            }
            return chosen(walkCached(root, parsed.components), target);
        }
        case WindowsName::Root::Drive: {
            QString firstTarget;
            for (const QString &prefix : prefixes(baseDir)) {
                const QString root = driveRoot(prefix, parsed.drive);
                if (root.isEmpty())
                    continue;
                Walk found = walkCached(root, parsed.components);
                if (found.found)
                    return found.path;
                if (firstTarget.isEmpty())
                    firstTarget = found.path;
            }
            return target ? firstTarget : QString();
        }
        case WindowsName::Root::DriveRelative:
        case WindowsName::Root::Network:
            break;
        }
        return {};
    }

    static QString chosen(const Walk &walked, bool target)
    {
        return walked.found || target ? walked.path : QString();
    }

    QString resolve(const QString &name, const QString &baseDir, bool target)
    {
        if (name.isEmpty() || name.size() > MaxNameLength)
            return {};
        if (!caching)
            clear();
        const QString base = QDir::cleanPath(
            QDir::fromNativeSeparators(baseDir.isEmpty() ? QDir::currentPath() : baseDir));
        const QString literal = QDir::cleanPath(QDir(base).absoluteFilePath(name));
        if (pathExists(literal))
            return QDir::toNativeSeparators(literal);
        if (!environment.windowsNames)
            return target ? QDir::toNativeSeparators(literal) : QString();
        return QDir::toNativeSeparators(windowsName(name, base, target));
    }
};

PathResolver::Environment PathResolver::Environment::fromProcess()
{
    Environment environment;
    environment.windowsNames = readsWindowsNames();
    environment.winePrefix = qEnvironmentVariable("WINEPREFIX");
    environment.homeDir = QDir::homePath();
    return environment;
}

PathResolver::PathResolver() : PathResolver(Environment::fromProcess()) {}

PathResolver::PathResolver(Environment environment) : d(std::make_unique<Data>())
{
    d->environment = std::move(environment);
}

PathResolver::~PathResolver() = default;

const PathResolver::Environment &PathResolver::environment() const
{
    return d->environment;
}

void PathResolver::setCaching(bool on)
{
    d->caching = on;
    if (!on)
        d->clear();
}

void PathResolver::clearCache()
{
    d->clear();
}

QString PathResolver::existingPath(const QString &name, const QString &baseDir)
{
    return d->resolve(name, baseDir, false);
}

QString PathResolver::targetPath(const QString &name, const QString &baseDir)
{
    return d->resolve(name, baseDir, true);
}

QString ResolveStoredPath(const QString &name, const QString &baseDir)
{
    PathResolver resolver;
    return resolver.existingPath(name, baseDir);
}

QString ResolveStoredTarget(const QString &name, const QString &baseDir)
{
    PathResolver resolver;
    return resolver.targetPath(name, baseDir);
}
