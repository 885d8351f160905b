#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CatalogueLock;
class Prompter;
class QObject;
class TGameEntry;
class TGameList;
class TRootList;

// What the reading and saving routines need from the program around them. The main
// window provides the real one; tests provide their own.
class CatalogueHost
{
public:
    virtual ~CatalogueHost() = default;

    virtual TRootList &rootList() = 0;
    // The directory of the program with a trailing separator: the root list file is
    // read from it, and relative names of lists not read from disk are written
    // against it.
    virtual QString programDir() const = 0;
    // 1: a list is sorted by name whenever an entry is inserted.
    virtual int autoSort() const = 0;
    virtual Prompter &prompter() = 0;
    // Owners of the messages: the main window and the Add Entry dialog.
    virtual QObject *mainForm() = 0;
    virtual QObject *addForm() = 0;
    // Rebuilds every view of the catalogue from rootList().
    virtual void rebuildCategoryBar() = 0;
    // Asks the application to end once the events already waiting are handled.
    virtual void terminateApplication() = 0;
    // True while this process holds the single-instance lock: then no other Kelvaro
    // can be saving the list files, and the temporary files that an interrupted save
    // left beside them may be removed.
    virtual bool holdsInstanceLock() const { return false; }
};

// Empties the catalogue, reads it again from every list file and rebuilds the views.
// A failure is shown and ends the application. A save killed while it put its files
// in place is completed first (RecoverInterruptedSave). While the host holds the
// single-instance lock and the catalogue's lock can be taken, the temporaries of
// interrupted saves beside the list files read are removed.
void ReadGameLists(CatalogueHost &host);

// How long a start waits for another Kelvaro's save to end before it reads without
// completing or cleaning anything.
constexpr int StartLockWaitMs = 5000;

// Takes the lock of the host's catalogue (catalogue/CatalogueLock.h), waiting up to
// `waitMs`. A lock file that cannot be made is told to the user once per run; the
// caller goes on without the lock. Null when the root list names no file here.
std::unique_ptr<CatalogueLock> LockCatalogue(CatalogueHost &host, int waitMs);

// The catalogue's lock for one save (held until the result is destroyed), which every
// save of list files takes: a journal that a killed save left is completed first.
// Raises KelvaroError when another program holds the lock for the whole wait.
std::unique_ptr<CatalogueLock> LockCatalogueForSave(CatalogueHost &host);

// Under the catalogue's lock: completes a save that was killed after it committed
// (its journal beside the root list), or removes the temporaries of one that had not.
void RecoverInterruptedSave(CatalogueHost &host);

// Reads one list file into `list`, following its categories into their own list
// files. Relative names resolve against `currentDir`, the directory that stands for
// the process's current directory while reading; each list read keeps the directory
// its name resolved against (ParentListDir), so that the writers write the file it was
// read from. Lists at depth 11 and more stay empty. Raises
// KelvaroError("Error in <path>: <cause>").
void ReadListFile(TGameList &list, int depth, const QString &currentDir);

// One read of the catalogue: ReadListFile with the icon context and the limits that
// the list files of one read share.
class ListReader
{
public:
    // Lists at this depth and deeper are not read: the categories there stay empty.
    static constexpr int MaxDepth = 11;
    // List files read by one reader at most. A list file that names itself (or a list
    // that names it) several times would otherwise make the depth limit read
    // k^11 files; lists past this bound stay empty, like those at MaxDepth.
    static constexpr int MaxListFiles = 10000;
    // Entries and bytes of list text one read takes in at most, over all its lists (a
    // file read again counts again): past them the read fails, naming the list where
    // it stopped, rather than fill the memory with copies of lists that include
    // themselves.
    static constexpr qint64 MaxEntries = 2000000;
    static constexpr qint64 MaxListText = qint64(512) * 1024 * 1024;

    // `prompter` and `iconOwner` go to LoadEntryIcons (nullptr: icon errors not shown).
    explicit ListReader(Prompter *prompter = nullptr, QObject *iconOwner = nullptr,
                        int maxListFiles = MaxListFiles);
    ~ListReader();
    ListReader(const ListReader &) = delete;
    ListReader &operator=(const ListReader &) = delete;

    // As ReadListFile. A list file that names itself is parsed once; one named from
    // several places is parsed at most twice while the files kept stay within a memory
    // budget; a file named once is not kept once read.
    void read(TGameList &list, int depth, const QString &currentDir);
    // Other bounds than MaxEntries and MaxListText, for tests.
    void setTotalLimits(qint64 entries, qint64 listText);
    // How many list files this reader has read so far (a file read twice counts twice).
    int listFilesRead() const;
    // The full paths of the list files this reader has opened or looked for.
    QStringList listFiles() const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// Inserts the entry into the list at the index and writes the list's file (sorting
// first when AutoSort is 1). Returns true when saved; reports failure to the user.
bool InsertEntryAndSave(CatalogueHost &host, TGameList &list, std::unique_ptr<TGameEntry> entry,
                        int index);

// Appends the entries to the list in their order and writes the list's file once,
// sorting it first when AutoSort is 1: what InsertEntryAndSave does for each of them,
// with one save for all (a save rewrites the whole list file, and each one is synced
// to the disk). A failure is reported as there, once. Returns true when the file was
// written; nothing is done for no entries.
bool AppendEntriesAndSave(CatalogueHost &host, TGameList &list,
                          std::vector<std::unique_ptr<TGameEntry>> entries);

// Removes the entry from the list and its section from the list's file; reports failure.
void RemoveEntryAndSave(CatalogueHost &host, TGameList &list, TGameEntry *entry);

// Sorts the list by name and writes its file; reports failure. Returns true when saved.
bool SortAndSave(CatalogueHost &host, TGameList &list);
