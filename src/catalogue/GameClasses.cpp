#include "catalogue/GameClasses.h"

#include "catalogue/PathHelpers.h"
#include "platform/CommitJournal.h"
#include "platform/IniFile.h"
#include "platform/IniText.h"
#include "platform/KelvaroError.h"
#include "platform/PathResolver.h"
#include "platform/SafeFiles.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void raiseInvalidTypecast()
{
    throw KelvaroError(u"Invalid class typecast"_s);
}

bool isCategory(const TGameEntry *entry)
{
    return dynamic_cast<const TGameList *>(entry) != nullptr;
}

// A deep copy of one entry: categories become TGameList, games TGame.
std::unique_ptr<TGameEntry> copyEntry(const TGameEntry &source)
{
    std::unique_ptr<TGameEntry> copy;
    if (isCategory(&source))
        copy = std::make_unique<TGameList>(QString(), QString(), QString());
    else
        copy = std::make_unique<TGame>(QString(), QString(), QString(), QString(), QString());
    copy->Assign(source);
    return copy;
}

// The bytes of the list's file as a save writes them; nothing for a list without
// entries, which leaves no file. Entries usually have names of their own and are
// written straight into the file's bytes; when two names are equal apart from case,
// their writes go to one section, which the document merges.
std::optional<QByteArray> listFileContent(const TGameList &list)
{
    IniWriter writer(list.Count());
    for (const auto &entry : list.Entries)
        entry->WriteEntry(writer);
    if (!writer.handedOver())
        return writer.isEmpty() ? std::nullopt : std::optional<QByteArray>(writer.bytes());
    IniDocument document;
    for (const auto &entry : list.Entries)
        entry->WriteEntry(document);
    return document.isEmpty() ? std::nullopt : std::optional<QByteArray>(document.serialize());
}

// Takes the writes of entries and keeps a digest of them (TGameList::EntriesDigest).
// Every catalogue read takes one of every list it read, so the digest is kept cheap:
// an entry's section name is taken once for the keys it writes in a row (a mark tells
// a new section from another key of the same one, so the writes can still be told
// apart exactly), and the text goes to the hash in large pieces.
class DigestStore : public IniStore
{
public:
    QString readString(const QString &, const QString &, const QString &defaultValue) override
    {
        return defaultValue;
    }
    void writeString(const QString &section, const QString &key, const QString &value) override
    {
        const bool sameSection = m_hasSection && section == m_section;
        const char mark = sameSection ? 0 : 1;
        put(&mark, 1);
        if (!sameSection) {
            add(section);
            m_section = section;
            m_hasSection = true;
        }
        add(key);
        add(value);
    }
    QStringList readSections() override { return {}; }
    void eraseSection(const QString &) override {}
    void close() override {}

    QByteArray result()
    {
        flush();
        return m_hash.result();
    }

private:
    void add(const QString &text)
    {
        const qint64 size = text.size();
        put(reinterpret_cast<const char *>(&size), sizeof size);
        put(reinterpret_cast<const char *>(text.utf16()), std::size_t(size) * 2);
    }
    // Collects small pieces (a piece larger than the buffer goes to the hash at once).
    void put(const char *data, std::size_t size)
    {
        if (m_used + size > m_buffer.size()) {
            flush();
            if (size > m_buffer.size()) {
                m_hash.addData(QByteArrayView(data, qsizetype(size)));
                return;
            }
        }
        std::memcpy(m_buffer.data() + m_used, data, size);
        m_used += size;
    }
    void flush()
    {
        m_hash.addData(QByteArrayView(m_buffer.data(), qsizetype(m_used)));
        m_used = 0;
    }

    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    // On the stack with the store: a list's digest allocates nothing of its own.
    std::array<char, 8192> m_buffer;
    std::size_t m_used = 0;
    QString m_section;
    bool m_hasSection = false;
};

// Writes into a list file's document only what the reader would read differently: a
// key whose value is already what is written keeps its line as it was, and a section
// that exists gets no key that reads as its default when missing. New sections get
// every key, as the writers write them.
class ChangedValuesOnly : public IniStore
{
public:
    explicit ChangedValuesOnly(IniDocument &document) : m_document(document)
    {
        for (const QString &section : document.readSections())
            m_existing.insert(IniText::NameKey{section});
    }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) override
    {
        return m_document.readString(section, key, defaultValue);
    }
    void writeString(const QString &section, const QString &key, const QString &value) override
    {
        const QString missing(1, QChar(1)); // no value reads as this
        QString current = m_document.readString(section, key, missing);
        if (current == missing) {
            if (!m_existing.contains(IniText::NameKey{section})) {
                m_document.writeString(section, key, value);
                return;
            }
            // What the reader reads for a key that is not there.
            if (key == u"Type")
                current = u"Game"_s;
            else if (key == u"CategoryFile")
                current = section + u".ini"_s;
            else
                current.clear();
        }
        // What the reader would read back of the value written.
        if (current != IniText::readableValue(IniText::storedValue(value)))
            m_document.writeString(section, key, value);
    }
    QStringList readSections() override { return m_document.readSections(); }
    void eraseSection(const QString &section) override { m_document.eraseSection(section); }
    void close() override {}

private:
    IniDocument &m_document;
    QSet<IniText::NameKey> m_existing;
};

enum class SectionKind { Game, Category, Other };

// What the reader makes of a section: a missing "Type" reads as "Game".
SectionKind sectionKind(IniDocument &document, const QString &section)
{
    const QString missing(1, QChar(1));
    const QString type = document.readString(section, u"Type"_s, missing);
    if (type == missing || type == u"Game")
        return SectionKind::Game;
    if (type == u"Category")
        return SectionKind::Category;
    return SectionKind::Other;
}

// True when the file holds anything a save from the entries alone would lose: other
// text (comments, lines before the first section), a section of another Type, or a
// key that the entry of its section does not have (or has twice).
bool holdsMoreThanEntries(IniDocument &document)
{
    if (document.hasOtherText())
        return true;
    static const QSet<QString> gameKeys = {u"type"_s, u"gamefile"_s, u"gamepath"_s, u"gameparams"_s,
                                           u"gameicon"_s};
    static const QSet<QString> categoryKeys = {u"type"_s, u"categoryicon"_s, u"categoryfile"_s};
    for (const QString &section : document.readSections()) {
        const SectionKind kind = sectionKind(document, section);
        if (kind == SectionKind::Other)
            return true;
        const QSet<QString> &known = kind == SectionKind::Game ? gameKeys : categoryKeys;
        QSet<QString> seen;
        for (const QString &key : document.keys(section)) {
            const QString folded = key.toCaseFolded();
            if (!known.contains(folded) || seen.contains(folded))
                return true;
            seen.insert(folded);
        }
    }
    return false;
}

// The file `document` with the list's entries in place of the entry sections it held:
// sections of entries that are gone are erased (their comments stay), values that
// changed are rewritten, new entries added, and the entry sections put in the list's
// order, each taking along what followed it. Everything else stays as it stood.
QByteArray mergedListFile(IniDocument document, const TGameList &list)
{
    QHash<IniText::NameKey, bool> wanted; // name: is a category
    QStringList order;
    order.reserve(list.Count());
    for (const auto &entry : list.Entries) {
        wanted.insert(IniText::NameKey{entry->Name}, isCategory(entry.get()));
        order.append(entry->Name);
    }
    for (const QString &section : document.readSections()) {
        const SectionKind kind = sectionKind(document, section);
        if (kind == SectionKind::Other)
            continue;
        // An entry that became a category (or a game) starts its section afresh.
        const auto it = wanted.constFind(IniText::NameKey{section});
        if (it == wanted.constEnd() || *it != (kind == SectionKind::Category))
            document.eraseSection(section);
    }
    ChangedValuesOnly changes(document);
    for (const auto &entry : list.Entries)
        entry->WriteEntry(changes);
    document.arrangeSections(order);
    return document.serialize();
}

// The new bytes of the list's file at `path`, or nullopt: the file is to go. A file
// holding more than entry sections keeps it (mergedListFile) and never goes.
std::optional<QByteArray> newListFile(const TGameList &list, const QString &path)
{
    std::optional<QByteArray> content = listFileContent(list);
    QFile file;
    if (SafeFiles::openRegular(file, path) != SafeFiles::OpenResult::Opened ||
        file.size() > IniReader::MaxFileSize)
        return content;
    const QByteArray old = file.readAll();
    if (old.isEmpty() || (content && old == *content))
        return content;
    IniDocument document = IniDocument::parse(old);
    if (!holdsMoreThanEntries(document))
        return content;
    return mergedListFile(std::move(document), list);
}

// True when the list holds what the last read found in the file at `target` (a path
// as SaveAll compares them).
bool unchangedSinceRead(const TGameList &list, const QString &target)
{
    return !list.ReadFile.isEmpty() && !target.isEmpty() &&
           QDir::cleanPath(QFileInfo(SafeFiles::writeTarget(list.ReadFile)).absoluteFilePath()) ==
               target &&
           list.ReadDigest == list.EntriesDigest();
}

QString normalTarget(const QString &path)
{
    return path.isEmpty()
               ? QString()
               : QDir::cleanPath(QFileInfo(SafeFiles::writeTarget(path)).absoluteFilePath());
}

// A list about to be written, and the file it goes to as the reader would find it;
// empty where the name can name nothing here.
struct PlannedList
{
    const TGameList *list;
    QString path;
};

// The list and the categories below it, each list before its categories, each with
// its file: a category's name resolves against the directory of its parent's file,
// as the reader resolves it.
void planLists(const TGameList &list, const QString &path, PathResolver &resolver,
               std::vector<PlannedList> &lists)
{
    lists.push_back({&list, path});
    const QString directory = path.isEmpty() ? QString() : ExtractDirectory(path);
    for (const auto &entry : list.Entries) {
        const auto *category = dynamic_cast<const TGameList *>(entry.get());
        if (!category)
            continue;
        // Below a list that cannot be written nothing is written either (SaveAll
        // fails at that list), so its categories need no files.
        planLists(*category,
                  directory.isEmpty() ? QString()
                                      : resolver.targetPath(category->FileName, directory),
                  resolver, lists);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// TGameEntry

TGameEntry::TGameEntry(QString name, QString fileName, QString iconLocation)
    : Name(std::move(name)), FileName(std::move(fileName)), IconLocation(std::move(iconLocation))
{}

TGameEntry::~TGameEntry() = default;

void TGameEntry::EraseEntry(IniStore &ini) const
{
    ini.eraseSection(Name);
}

void TGameEntry::Assign(const TGameEntry &source)
{
    if (&source == this)
        return;
    Name = source.Name;
    FileName = source.FileName;
    IconLocation = source.IconLocation;
    SmallIcon.assign(source.SmallIcon);
    LargeIcon.assign(source.LargeIcon);
}

// ---------------------------------------------------------------------------------------
// TGame

TGame::TGame(QString name, QString fileName, QString gamePath, QString gameParams,
             QString iconLocation)
    : TGameEntry(std::move(name), std::move(fileName), std::move(iconLocation)),
      GamePath(std::move(gamePath)), GameParams(std::move(gameParams))
{}

void TGame::WriteEntry(IniStore &ini) const
{
    ini.writeString(Name, u"Type"_s, u"Game"_s);
    ini.writeString(Name, u"GameFile"_s, FileName);
    ini.writeString(Name, u"GamePath"_s, GamePath);
    ini.writeString(Name, u"GameParams"_s, GameParams);
    ini.writeString(Name, u"GameIcon"_s, IconLocation);
}

void TGame::Assign(const TGameEntry &source)
{
    const auto *game = dynamic_cast<const TGame *>(&source);
    if (!game)
        raiseInvalidTypecast();
    TGameEntry::Assign(source);
    GamePath = game->GamePath;
    GameParams = game->GameParams;
}

// ---------------------------------------------------------------------------------------
// TGameList

TGameList::TGameList(QString name, QString iconLocation, QString fileName)
    : TGameEntry(std::move(name), std::move(fileName), std::move(iconLocation))
{}

TGameList::~TGameList() = default;

void TGameList::WriteEntry(IniStore &ini) const
{
    ini.writeString(Name, u"Type"_s, u"Category"_s);
    ini.writeString(Name, u"CategoryIcon"_s, IconLocation);
    ini.writeString(Name, u"CategoryFile"_s, FileName);
}

void TGameList::Assign(const TGameEntry &source)
{
    const auto *list = dynamic_cast<const TGameList *>(&source);
    if (!list)
        raiseInvalidTypecast();
    // The copies are made before anything here changes: the source may be this list
    // or lie inside it, and Clear would destroy it.
    std::vector<std::unique_ptr<TGameEntry>> copies;
    copies.reserve(list->Entries.size());
    for (const auto &entry : list->Entries)
        copies.push_back(copyEntry(*entry));
    TGameEntry::Assign(source);
    ListDir = list->ListDir;
    ParentListDir = list->ParentListDir;
    ReadFile = list->ReadFile;
    ReadDigest = list->ReadDigest;
    ReadCut = list->ReadCut;
    Clear();
    for (auto &copy : copies)
        Add(std::move(copy));
}

int TGameList::Add(std::unique_ptr<TGameEntry> entry)
{
    Q_ASSERT(entry);
    adopt(*entry);
    Entries.push_back(std::move(entry));
    return LastIndex();
}

void TGameList::Clear()
{
    // Taken out first, so that the list is already empty while its entries are destroyed.
    std::vector<std::unique_ptr<TGameEntry>> old;
    old.swap(Entries);
}

void TGameList::DeleteAt(int index, const QString &programDir)
{
    eraseAndDestroy(index, programDir);
}

void TGameList::Save(const QString &programDir)
{
    const QString path = resolvedFileName(programDir);
    // A name that can name nothing here (a network share, a drive that no Wine prefix
    // has) cannot be written; with nothing to write, there is nothing to remove either.
    if (path.isEmpty()) {
        if (Count() == 0)
            return;
        raiseWriteError();
    }
    if (unchangedSinceRead(*this, normalTarget(path)))
        return;
    const std::optional<QByteArray> content = newListFile(*this, path);
    if (!content) {
        QFile::remove(path); // a missing file is what is wanted anyway
        return;
    }
    if (!SafeFiles::Replacement::replace(path, *content))
        raiseWriteError();
}

QByteArray TGameList::EntriesDigest() const
{
    DigestStore digest;
    for (const auto &entry : Entries)
        entry->WriteEntry(digest);
    return digest.result();
}

TGameEntry *TGameList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
    return Entries[std::size_t(index)].get();
}

int TGameList::LastIndex() const
{
    return Count() - 1;
}

void TGameList::Insert(std::unique_ptr<TGameEntry> entry, int index)
{
    Q_ASSERT(entry);
    if (index < 0 || index > Count())
        throw ListIndexError(index);
    adopt(*entry);
    Entries.insert(Entries.begin() + index, std::move(entry));
}

void TGameList::SortByName()
{
    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::vector<std::unique_ptr<TGameEntry>> games;
    for (auto &entry : Entries) {
        if (!isCategory(entry.get()))
            games.push_back(std::move(entry));
    }
    std::stable_sort(games.begin(), games.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(a->Name, b->Name) < 0;
    });
    // Categories stay where they are; the games fill the other places in name order.
    auto next = games.begin();
    for (auto &entry : Entries) {
        if (!entry)
            entry = std::move(*next++);
    }
}

void TGameList::SaveAll(const QString &programDir, LeftoverTemporaries leftovers)
{
    // The lists in the order in which their files are written: each list before its
    // categories, depth first.
    std::vector<PlannedList> lists;
    {
        PathResolver resolver;
        resolver.setCaching(true); // many lists share their directories
        planLists(*this, resolver.targetPath(FileName, baseDir(programDir)), resolver, lists);
    }
    // The files written, links followed; empty where a name can name nothing here.
    QStringList targets;
    targets.reserve(qsizetype(lists.size()));
    // The list that writes each file: where several lists name one file, they must hold
    // the same entries (checked before anything is written), and the last one writes.
    QHash<QString, size_t> firstWriter;
    QHash<QString, size_t> lastWriter;
    for (size_t i = 0; i < lists.size(); ++i) {
        const TGameList &list = *lists[i].list;
        targets.append(normalTarget(lists[i].path));
        const QString &target = targets.constLast();
        // A list the read never reached holds nothing of its file: it writes nothing.
        if (target.isEmpty() || (list.ReadCut && list.Count() == 0))
            continue;
        const auto first = firstWriter.constFind(target);
        if (first == firstWriter.constEnd()) {
            firstWriter.insert(target, i);
        } else if (const TGameList &other = *lists[*first].list;
                   other.EntriesDigest() != list.EntriesDigest()) {
            // One file cannot hold two different lists: whichever were written, the
            // games of the other would be lost.
            throw KelvaroError(
                u"The list file %1 is named by the categories \"%2\" and \"%3\", which "
                u"hold different entries. Nothing was saved; give one of them a list "
                u"file of its own."_s.arg(QDir::toNativeSeparators(target), other.Name, list.Name));
        }
        lastWriter.insert(target, i);
    }
    // The commit record beside the root list: a save killed while it puts its files in
    // place is completed by the next start, or by this save.
    const QString journal =
        lists.front().path.isEmpty() ? QString() : CommitJournal::pathFor(lists.front().path);
    if (leftovers == LeftoverTemporaries::Remove) {
        // What a killed save committed is completed first; only then is what no record
        // names left over.
        if (!journal.isEmpty())
            CommitJournal::rollForward(journal);
        SafeFiles::removeLeftoverTemporaries(targets);
    }

    // Every changed file is written and synced beside its list file first; only then
    // are they all put in place. A failure before that leaves every list file as it
    // was (the temporaries go with `replacement`).
    SafeFiles::Replacement replacement;
    replacement.setJournal(journal);
    std::vector<const TGameList *> staged;
    for (size_t i = 0; i < lists.size(); ++i) {
        const TGameList &list = *lists[i].list;
        const QString &target = targets[qsizetype(i)];
        if (target.isEmpty()) {
            if (list.Count() > 0)
                list.raiseWriteError(); // as Save: nothing could be written there
            continue;
        }
        const auto writer = lastWriter.constFind(target);
        if (writer == lastWriter.constEnd() || *writer != i)
            continue;
        // What the read found there stays as it is, whatever else the file holds.
        if (unchangedSinceRead(list, target))
            continue;
        const std::optional<QByteArray> content = newListFile(list, target);
        staged.push_back(&list);
        if (!content)
            replacement.stageRemoval(lists[i].path);
        else if (!replacement.stage(target, *content))
            staged[size_t(replacement.failedCall())]->raiseWriteError();
    }
    const qsizetype failed = replacement.commit();
    if (failed == SafeFiles::Replacement::JournalFailed)
        raiseWriteError(); // nothing changed: the record beside this list could not be made
    if (failed >= 0)
        staged[size_t(failed)]->raiseWriteError();
}

void TGameList::MoveEntry(TGameList &destination, int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= Count())
        throw ListIndexError(fromIndex);
    if (&destination == this && fromIndex < toIndex)
        --toIndex;
    const int room = &destination == this ? Count() - 1 : destination.Count();
    // Checked before the entry is taken out, so that a bad index changes nothing.
    if (toIndex < 0 || toIndex > room)
        throw ListIndexError(toIndex);
    // A category moved into itself or into one of its own categories would leave the
    // catalogue and own itself.
    if (const auto *moved = dynamic_cast<const TGameList *>(Entries[std::size_t(fromIndex)].get());
        moved && moved->contains(&destination))
        throw KelvaroError(u"Cannot move a category into itself"_s);

    std::unique_ptr<TGameEntry> entry = std::move(Entries[std::size_t(fromIndex)]);
    Entries.erase(Entries.begin() + fromIndex);
    destination.Insert(std::move(entry), toIndex);
}

void TGameList::Remove(TGameEntry *entry, const QString &programDir)
{
    const auto found = std::find_if(Entries.begin(), Entries.end(),
                                    [entry](const auto &own) { return own.get() == entry; });
    // An entry of another list has no index here.
    if (found == Entries.end())
        throw ListIndexError(-1);
    eraseAndDestroy(int(found - Entries.begin()), programDir);
}

void TGameList::Discard(int index)
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
    std::unique_ptr<TGameEntry> entry = std::move(Entries[std::size_t(index)]);
    Entries.erase(Entries.begin() + index);
}

QString TGameList::resolvedFileName(const QString &programDir) const
{
    // The file the name stands for, a name written on Windows included; a file that does
    // not exist yet is written where the name points.
    return ResolveStoredTarget(FileName, baseDir(programDir));
}

QString TGameList::NewCategoryFileName(const QString &name, const TGameList &catalogue,
                                       const QString &programDir) const
{
    QString base;
    for (const QChar c : name)
        base += c < u' ' || QStringView(u"\\/:*?\"<>|").contains(c) ? QChar(u'_') : c;
    base = base.trimmed();
    while (base.endsWith(u'.'))
        base.chop(1);
    if (base.size() > 100)
        base.truncate(base[99].isHighSurrogate() ? 99 : 100);
    base = base.trimmed();
    if (base.isEmpty())
        base = u"Category"_s;

    // The files of the catalogue's lists, as their names resolve now.
    QSet<QString> used;
    const auto collect = [&](const auto &self, const TGameList &list) -> void {
        used.insert(normalTarget(list.resolvedFileName(programDir)).toCaseFolded());
        for (const auto &entry : list.Entries) {
            if (const auto *category = dynamic_cast<const TGameList *>(entry.get()))
                self(self, *category);
        }
    };
    collect(collect, catalogue);
    // A category placed here resolves its name beside this list's file.
    const QString directory = ListDir.isEmpty() ? programDir : ListDir;
    for (int number = 1;; ++number) {
        const QString candidate =
            number == 1 ? base + u".ini"_s : u"%1 (%2).ini"_s.arg(base).arg(number);
        if (!ResolveStoredPath(candidate, directory).isEmpty())
            continue; // the reader would find a file of that name
        // (A name that can name nothing here cannot clash with another list's file.)
        const QString target = ResolveStoredTarget(candidate, directory);
        if (target.isEmpty() || !used.contains(normalTarget(target).toCaseFolded()))
            return candidate;
    }
}

QString TGameList::baseDir(const QString &programDir) const
{
    return ParentListDir.isEmpty() ? programDir : ParentListDir;
}

void TGameList::adopt(TGameEntry &entry) const
{
    // A relative name of a category resolves beside the list file that names it.
    if (auto *category = dynamic_cast<TGameList *>(&entry))
        category->ParentListDir = ListDir;
}

bool TGameList::contains(const TGameList *list) const
{
    if (list == this)
        return true;
    for (const auto &entry : Entries) {
        if (const auto *category = dynamic_cast<const TGameList *>(entry.get());
            category && category->contains(list))
            return true;
    }
    return false;
}

void TGameList::eraseAndDestroy(int index, const QString &programDir)
{
    if (index < 0 || index >= Count())
        throw ListIndexError(index);
    const QString fileName = resolvedFileName(programDir);
    if (fileName.isEmpty())
        raiseWriteError();
    IniFile ini(fileName);
    try {
        Entries[std::size_t(index)]->EraseEntry(ini);
        ini.close();
    } catch (const KelvaroError &) {
        raiseWriteError();
    }
    std::unique_ptr<TGameEntry> entry = std::move(Entries[std::size_t(index)]);
    Entries.erase(Entries.begin() + index);
}

void TGameList::raiseWriteError() const
{
    // Named as stored, the way the list file is known to the user and in the list files.
    throw KelvaroError(u"Unable to write to %1"_s.arg(FileName));
}

// ---------------------------------------------------------------------------------------
// TRootList

TRootList::TRootList(QString name, QString iconLocation, QString fileName)
    : TGameList(std::move(name), std::move(iconLocation), std::move(fileName))
{}

void TRootList::Assign(const TGameEntry &source)
{
    const auto *root = dynamic_cast<const TRootList *>(&source);
    if (!root)
        raiseInvalidTypecast();
    const int count = root->CategoryCount; // the source may lie inside this list
    TGameList::Assign(source);
    CategoryCount = count;
}

int TRootList::Add(std::unique_ptr<TGameEntry> entry)
{
    const bool category = isCategory(entry.get());
    const int index = TGameList::Add(std::move(entry));
    if (category)
        ++CategoryCount;
    return index;
}

void TRootList::Clear()
{
    TGameList::Clear();
    CategoryCount = 0;
}

void TRootList::DeleteAt(int index, const QString &programDir)
{
    const bool category = index >= 0 && index < Count() && isCategory(Items(index));
    TGameList::DeleteAt(index, programDir);
    if (category)
        --CategoryCount;
}
