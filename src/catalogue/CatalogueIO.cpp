#include "catalogue/CatalogueIO.h"

#include "catalogue/CatalogueLock.h"
#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "catalogue/PathHelpers.h"
#include "platform/CommitJournal.h"
#include "platform/HeapGrowth.h"
#include "platform/IniFile.h"
#include "platform/KelvaroError.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Line breaks inside messages are a line feed followed by a carriage return.
const QString LineBreak = u"\n\r"_s;

QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const KelvaroError *>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

void showError(CatalogueHost &host, QObject *owner, const QString &text)
{
    host.prompter().message(owner, u"Error"_s, text, Prompter::Icon::None);
}

QString couldNotAccess(const TGameList &list)
{
    return u"Could not access "_s + list.FileName + LineBreak + u"Ensure access is possible."_s;
}

// The list file's full path: the file the name stands for (a name written on Windows
// included), relative names against the directory standing for the current
// directory, "." and ".." resolved, in the platform's separators; for a file that
// does not exist yet, where it would be written. No length limit.
QString fullListPath(PathResolver &resolver, const QString &fileName, const QString &currentDir)
{
    if (QString path = resolver.targetPath(fileName, currentDir); !path.isEmpty())
        return path;
    // A name that can name nothing here (a network share, a drive no Wine prefix has):
    // a missing file, named as written.
    const QString base = currentDir.isEmpty() ? QDir::currentPath() : currentDir;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(base).absoluteFilePath(fileName)));
}

} // namespace

// Parsed list files kept for reuse within one read, by their total size in bytes.
// Most list files are named once and are dropped as soon as they are read. A file
// named again (a list naming itself, or one shared by several categories) is kept
// from then on while the kept files stay under this budget; files being read (on the
// recursion stack) are always kept, so a file that names itself is parsed once.
constexpr qint64 ParsedFileBudget = 8 * 1024 * 1024;

struct ListReader::Data
{
    struct Parsed
    {
        std::shared_ptr<IniReader> document; // null while not kept
        qint64 bytes = 0;
        int requests = 0;
    };

    Prompter *prompter = nullptr;
    QObject *iconOwner = nullptr;
    int maxListFiles = 0;
    int listFilesRead = 0;
    qint64 maxEntries = MaxEntries;
    qint64 maxListText = MaxListText;
    qint64 entriesRead = 0;
    qint64 listTextRead = 0;
    QHash<QString, Parsed> files;
    qint64 parsedBytes = 0;
    // One resolver for the whole read, caching what it learns of directories: the
    // entries' icons keep it until they are drawn, so they share that knowledge too.
    std::shared_ptr<PathResolver> resolver;
    // A large catalogue's memory in large pages: where page faults are slow, a first
    // read of 100,000 games then takes less than half the time.
    HeapGrowth heap;

    // The parsed file; a file named again is served from memory while kept. Its bytes
    // count towards the list text of this read each time.
    std::shared_ptr<IniReader> file(const QString &path)
    {
        Parsed &parsed = files[path];
        ++parsed.requests;
        if (!parsed.document) {
            qint64 bytes = 0;
            parsed.document = std::make_shared<IniReader>(load(path, bytes));
            parsed.bytes = bytes;
            parsedBytes += bytes;
        }
        listTextRead += parsed.bytes;
        if (listTextRead > maxListText) {
            constexpr qint64 MB = 1024 * 1024;
            throw KelvaroError(u"The games lists hold more than %1 of text in all"_s.arg(
                maxListText % MB == 0 ? u"%1 MB"_s.arg(maxListText / MB)
                                      : u"%1 bytes"_s.arg(maxListText)));
        }
        return parsed.document;
    }

    void countEntries(qsizetype entries)
    {
        entriesRead += entries;
        if (entriesRead > maxEntries)
            throw KelvaroError(
                u"The games lists hold more than %1 entries in all"_s.arg(maxEntries));
    }

    // After the file at `path` is read: drops it unless it was named more than once,
    // and drops the parsed files nobody is reading once they take too much memory.
    void release(const QString &path)
    {
        if (const auto it = files.find(path);
            it != files.end() && it->requests == 1 && it->document.use_count() == 1)
            drop(*it);
        if (parsedBytes <= ParsedFileBudget)
            return;
        for (Parsed &parsed : files) {
            if (parsed.document.use_count() == 1)
                drop(parsed);
        }
    }

    void drop(Parsed &parsed)
    {
        parsed.document.reset();
        parsedBytes -= parsed.bytes;
        parsed.bytes = 0;
    }

    // A missing file is an empty list. A file that exists but cannot be read (a
    // directory in its place, no permission) is an error: read as empty, it would be
    // overwritten with nothing by the next save of the catalogue. Only a regular file
    // is read at all: a named pipe in a list file's place would block the read forever.
    static IniReader load(const QString &path, qint64 &bytesRead)
    {
        QFile file;
        SafeFiles::Kind kind = SafeFiles::Kind::Missing;
        QString error;
        switch (SafeFiles::openRegular(file, path, &kind, &error)) {
        case SafeFiles::OpenResult::Missing:
            return IniReader();
        case SafeFiles::OpenResult::NotRegular:
            throw KelvaroError(u"The list file is "_s + SafeFiles::describe(kind) +
                               u", not a regular file"_s);
        case SafeFiles::OpenResult::Failed:
            throw KelvaroError(error);
        case SafeFiles::OpenResult::Opened:
            break;
        }
        if (file.size() > IniReader::MaxFileSize)
            throw tooLarge(file.size());
        bool grewTooLarge = false; // while it was read
        std::optional<IniReader> reader = IniReader::read(file, &grewTooLarge);
        if (!reader)
            throw grewTooLarge ? tooLarge(file.pos()) : KelvaroError(file.errorString());
        bytesRead = file.pos();
        return std::move(*reader);
    }

    static KelvaroError tooLarge(qint64 bytes)
    {
        constexpr qint64 MB = 1024 * 1024;
        return KelvaroError(u"The list file is too large (%1 MB; a list file may hold %2 MB)"_s
                                .arg((bytes + MB - 1) / MB)
                                .arg(IniReader::MaxFileSize / MB));
    }
};

ListReader::ListReader(Prompter *prompter, QObject *iconOwner, int maxListFiles)
    : d(std::make_unique<Data>())
{
    d->prompter = prompter;
    d->iconOwner = iconOwner;
    d->maxListFiles = maxListFiles;
    d->resolver = std::make_shared<PathResolver>();
    d->resolver->setCaching(true);
}

ListReader::~ListReader() = default;

void ListReader::setTotalLimits(qint64 entries, qint64 listText)
{
    d->maxEntries = entries;
    d->maxListText = listText;
}

int ListReader::listFilesRead() const
{
    return d->listFilesRead;
}

QStringList ListReader::listFiles() const
{
    return d->files.keys();
}

void ListReader::read(TGameList &list, int depth, const QString &currentDir)
{
    // The writers write this list's file where it is read from now.
    list.ParentListDir = currentDir;
    // The depth limit ends any cycle of list files naming each other; the bound on
    // the number of files keeps several references per file from multiplying.
    if (depth >= MaxDepth || d->listFilesRead >= d->maxListFiles) {
        list.ReadCut = true; // what its file holds was not taken in
        return;
    }
    // A "CategoryFile" that is present but empty names no file: an empty category.
    if (list.FileName.isEmpty())
        return;

    const QString path = fullListPath(*d->resolver, list.FileName, currentDir);
    try {
        ++d->listFilesRead;
        const std::shared_ptr<IniReader> document = d->file(path);
        const IniReader &ini = *document;
        const QString directory = ExtractDirectory(path);
        list.ListDir = directory;
        const IconContext icons{directory, d->prompter, d->iconOwner, nullptr, d->resolver};

        const QString game = u"Game"_s;
        const qsizetype sections = ini.sectionCount();
        d->countEntries(sections); // before any of them takes memory
        list.Entries.reserve(list.Entries.size() + size_t(sections));
        for (qsizetype i = 0; i < sections; ++i) {
            if (i % 64 == 0)
                d->heap.adviseNewMemory();
            const QString &section = ini.sectionName(i);
            // A missing "Type" reads as "Game".
            const QStringView type = ini.value(i, u"Type");
            if (type.isNull() || type == game) {
                auto entry =
                    std::make_unique<TGame>(section, ini.readString(i, u"GameFile", QString()),
                                            ini.readString(i, u"GamePath", QString()),
                                            ini.readString(i, u"GameParams", QString()),
                                            ini.readString(i, u"GameIcon", QString()));
                TGameEntry &added = *entry;
                list.Add(std::move(entry));
                LoadEntryIcons(added.IconLocation, added.SmallIcon, added.LargeIcon, icons);
            } else if (type == u"Category") {
                auto entry = std::make_unique<TGameList>(
                    section, ini.readString(i, u"CategoryIcon", QString()),
                    ini.readString(i, u"CategoryFile", section + u".ini"_s));
                TGameList &added = *entry;
                list.Add(std::move(entry));
                LoadEntryIcons(added.IconLocation, added.SmallIcon, added.LargeIcon, icons);
                // Relative names in this file resolve against this file's directory.
                read(added, depth + 1, directory);
            }
            // Any other type: no entry.
        }
        // The savers leave the file alone while the list holds what was read here.
        list.ReadFile = path;
        list.ReadDigest = list.EntriesDigest();
    } catch (const std::exception &error) {
        throw KelvaroError(u"Error in "_s + path + u": "_s + errorText(error));
    }
    d->release(path);
}

void ReadListFile(TGameList &list, int depth, const QString &currentDir)
{
    ListReader reader;
    reader.read(list, depth, currentDir);
}

std::unique_ptr<CatalogueLock> LockCatalogue(CatalogueHost &host, int waitMs)
{
    const QString rootFile = host.rootList().resolvedFileName(host.programDir());
    if (rootFile.isEmpty())
        return nullptr;
    auto lock = std::make_unique<CatalogueLock>(rootFile, waitMs);
    if (lock->state() == CatalogueLock::State::Unavailable) {
        // Once per run and lock file: the program goes on without it.
        static QSet<QString> told;
        if (!told.contains(lock->fileName())) {
            told.insert(lock->fileName());
            host.prompter().message(
                host.mainForm(), u"Warning"_s,
                u"Cannot create the lock file "_s + QDir::toNativeSeparators(lock->fileName()) +
                    LineBreak +
                    u"Another Kelvaro working on the same games lists is not kept from "
                    u"saving at the same time, and files left by interrupted saves are not "
                    u"cleaned up."_s,
                Prompter::Icon::Warning);
        }
    }
    return lock;
}

void RecoverInterruptedSave(CatalogueHost &host)
{
    // A start waits briefly: another Kelvaro saving right now finishes its own save.
    const std::unique_ptr<CatalogueLock> lock = LockCatalogue(host, StartLockWaitMs);
    if (lock && lock->isLocked())
        CommitJournal::rollForward(
            CommitJournal::pathFor(host.rootList().resolvedFileName(host.programDir())));
}

void ReadGameLists(CatalogueHost &host)
{
    try {
        TRootList &root = host.rootList();
        root.Clear();
        // A save killed while it put its files in place is completed before anything
        // is read: the catalogue is the new one as a whole.
        RecoverInterruptedSave(host);
        ListReader reader(&host.prompter(), host.mainForm());
        // The root list's name is absolute; were it relative, it would name the file
        // that the writers write, in the program directory.
        reader.read(root, 0, host.programDir());
        // What killed saves left beside the list files goes now, while no other
        // Kelvaro can be saving.
        if (host.holdsInstanceLock()) {
            const std::unique_ptr<CatalogueLock> lock = LockCatalogue(host, StartLockWaitMs);
            if (lock && lock->isLocked()) {
                // A save committed and killed since the read is completed before its
                // temporaries could be taken for leftovers.
                CommitJournal::rollForward(
                    CommitJournal::pathFor(root.resolvedFileName(host.programDir())));
                SafeFiles::removeLeftoverTemporaries(reader.listFiles());
            }
        }
        host.rebuildCategoryBar();
    } catch (const std::exception &error) {
        showError(host, host.mainForm(),
                  u"Error while reading ini files - possibly wrong file format."_s + LineBreak +
                      u"Fix or delete the corrupted file."_s + LineBreak +
                      u"Kelvaro will now close."_s + LineBreak + LineBreak +
                      u"Reported Error was: "_s + errorText(error));
        host.terminateApplication();
    }
}

std::unique_ptr<CatalogueLock> LockCatalogueForSave(CatalogueHost &host)
{
    std::unique_ptr<CatalogueLock> lock = LockCatalogue(host, CatalogueLock::DefaultWaitMs);
    if (lock && lock->state() == CatalogueLock::State::Busy)
        throw KelvaroError(u"The games lists are being saved by another program"_s);
    if (lock && lock->isLocked())
        CommitJournal::rollForward(
            CommitJournal::pathFor(host.rootList().resolvedFileName(host.programDir())));
    return lock;
}

bool InsertEntryAndSave(CatalogueHost &host, TGameList &list, std::unique_ptr<TGameEntry> entry,
                        int index)
{
    try {
        list.Insert(std::move(entry), index);
        if (host.autoSort() == 1) {
            SortAndSave(host, list); // takes the lock and reports its own failure
        } else {
            const std::unique_ptr<CatalogueLock> lock = LockCatalogueForSave(host);
            list.Save(host.programDir());
        }
        return true;
    } catch (const std::exception &) {
        showError(host, host.addForm(), couldNotAccess(list));
        return false;
    }
}

bool AppendEntriesAndSave(CatalogueHost &host, TGameList &list,
                          std::vector<std::unique_ptr<TGameEntry>> entries)
{
    if (entries.empty())
        return true;
    try {
        for (auto &entry : entries)
            list.Insert(std::move(entry), list.Count());
        if (host.autoSort() == 1)
            return SortAndSave(host, list); // takes the lock and reports its own failure
        const std::unique_ptr<CatalogueLock> lock = LockCatalogueForSave(host);
        list.Save(host.programDir());
        return true;
    } catch (const std::exception &) {
        showError(host, host.addForm(), couldNotAccess(list));
        return false;
    }
}

void RemoveEntryAndSave(CatalogueHost &host, TGameList &list, TGameEntry *entry)
{
    try {
        const std::unique_ptr<CatalogueLock> lock = LockCatalogueForSave(host);
        list.Remove(entry, host.programDir());
    } catch (const std::exception &) {
        showError(host, host.mainForm(), couldNotAccess(list));
    }
}

bool SortAndSave(CatalogueHost &host, TGameList &list)
{
    try {
        const std::unique_ptr<CatalogueLock> lock = LockCatalogueForSave(host);
        list.SortByName();
        list.Save(host.programDir());
        return true;
    } catch (const std::exception &) {
        showError(host, host.mainForm(), u"Error sorting List. Write-protected?"_s);
        return false;
    }
}
