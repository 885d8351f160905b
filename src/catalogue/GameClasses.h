#pragma once

#include "catalogue/EntryIcon.h"

#include <QString>

#include <memory>
#include <vector>

class IniStore;

// Whether a save of the whole catalogue first completes a save that was killed while
// it put its files in place (the commit journal beside the root list), then removes the
// temporary files that interrupted saves left beside the list files. Only a process
// that no other Kelvaro can be saving beside (it holds the catalogue's lock,
// catalogue/CatalogueLock.h) may do either.
enum class LeftoverTemporaries { Keep, Remove };

// The catalogue: games grouped into categories that nest. Each list (the root and
// every category) is stored in a list file of its own, one section per entry.
//
// The writers write the file that the reader reads: a relative list file name
// resolves against the directory of the list file that names it (ParentListDir), and
// only against the program directory they are given when that is not known. Nothing
// here changes the process's current directory.

class TGameEntry
{
public:
    virtual ~TGameEntry();
    TGameEntry(const TGameEntry &) = delete;
    TGameEntry &operator=(const TGameEntry &) = delete;

    // Writes this entry's section, one write per key, in the order of the format.
    virtual void WriteEntry(IniStore &ini) const = 0;
    // Erases the section named Name with all its keys.
    virtual void EraseEntry(IniStore &ini) const;
    // Copies the fields (and, for lists, a deep copy of the entries) from source.
    // Raises KelvaroError("Invalid class typecast") for a source of an unsuitable class.
    virtual void Assign(const TGameEntry &source);

    QString Name;
    QString FileName;
    QString IconLocation;
    TIcon SmallIcon; // 16x16
    TIcon LargeIcon; // 32x32

protected:
    TGameEntry(QString name, QString fileName, QString iconLocation);
};

class TGame : public TGameEntry
{
public:
    TGame(QString name, QString fileName, QString gamePath, QString gameParams,
          QString iconLocation);

    void WriteEntry(IniStore &ini) const override;
    void Assign(const TGameEntry &source) override;

    QString GamePath;
    QString GameParams;
};

class TGameList : public TGameEntry
{
public:
    // Note the order: icon location before file name.
    TGameList(QString name, QString iconLocation, QString fileName);
    ~TGameList() override;

    void WriteEntry(IniStore &ini) const override;
    void Assign(const TGameEntry &source) override;

    // Appends the entry and takes ownership; returns its index. A category added
    // takes this list's ListDir as its ParentListDir, as does one inserted or moved here.
    virtual int Add(std::unique_ptr<TGameEntry> entry);
    // Destroys every entry, recursively.
    virtual void Clear();
    // Erases the entry's section from this list's file, then destroys the entry.
    virtual void DeleteAt(int index, const QString &programDir);
    // Rewrites this list's file from the entries, replacing the old file in one step;
    // a file that already holds exactly those bytes is left as it is, and a list
    // without entries leaves no file. A list that holds what was read from the file
    // (ReadFile, ReadDigest) does not write it at all. A file that holds more than
    // entry sections (a comment, text before the first section, a section of another
    // Type, a key the entries do not have) keeps all of that where it stood: only the
    // entries' sections and values change, in the file's own encoding, and it is never
    // removed. On failure the old file stays as it was
    // and KelvaroError("Unable to write to <FileName as stored>") is raised; DeleteAt
    // and Remove raise the same and keep the entry.
    virtual void Save(const QString &programDir);

    TGameEntry *Items(int index) const;
    int LastIndex() const;
    int Count() const { return static_cast<int>(Entries.size()); }
    // Inserts so that the entry gets the index (0 .. Count()); takes ownership.
    void Insert(std::unique_ptr<TGameEntry> entry, int index);
    // Sorts the games by name, case-insensitively in the user's locale; categories
    // keep their indexes. Touches no file.
    void SortByName();
    // Writes the list files of this list and of every category below it (each list
    // as Save writes it), all or nothing. Each category's file is found as the next
    // read will look for it: its name against the directory of the file its parent is
    // written to, top-down, so that a category moved to another list or given another
    // file name is written where it will be read. All or nothing: every changed file is written and
    // synced beside its list file first, and only when all are ready are they put in place. A
    // failure before that leaves every list file as it was, removes the temporary files and raises
    // Save's error for the list whose file failed. Files that already hold their new bytes are not
    // touched, nor those of lists that hold what was read from them; what Save keeps of
    // a file, this keeps too. Several lists may name one file only while they hold the
    // same entries: otherwise KelvaroError names the file and two of the lists before
    // any file changes. A list the read never reached (ReadCut) that is still empty
    // writes nothing. When more than one file changes, a journal beside this list's
    // file records the renames once every temporary is on the disk
    // (platform/CommitJournal.h): a kill during them is completed by the next start.
    void SaveAll(const QString &programDir,
                 LeftoverTemporaries leftovers = LeftoverTemporaries::Keep);
    // Moves the entry at fromIndex into destination (which may be this list) so that
    // toIndex counts positions as they were before the entry was taken out. Bad
    // indexes raise a list index error before anything moves; moving a category into
    // itself or below itself raises KelvaroError and moves nothing.
    void MoveEntry(TGameList &destination, int fromIndex, int toIndex);
    // Erases the entry's section from this list's file, removes and destroys it. An
    // entry that is not in this list raises ListIndexError(-1).
    void Remove(TGameEntry *entry, const QString &programDir);
    // Destroys the entry at the index; touches no file.
    void Discard(int index);

    // The file Save, DeleteAt and Remove write: the list's file name resolved as the
    // reader resolves it, a relative name against ParentListDir, or against programDir
    // when that is empty (the current directory when both are); a name written on
    // Windows read as Windows reads it (platform/PathResolver.h); for a file that does
    // not exist yet, where it is to be created. Empty when the name can name nothing
    // on this system: saving a list with entries there fails.
    QString resolvedFileName(const QString &programDir) const;
    // True when `list` is this list or one of the categories below it, at any depth.
    bool contains(const TGameList *list) const;
    // A list file name for a new category called `name` in this list: the name made
    // fit for a file name, with ".ini", numbered ("Name (2).ini") where needed so that
    // it names no file the reader would find beside this list's file, nor the file of
    // any list in `catalogue`.
    QString NewCategoryFileName(const QString &name, const TGameList &catalogue,
                                const QString &programDir) const;

    // A digest of the entries as a save writes them: every section, key and value, in
    // order. Equal digests: the saves write the same sections.
    QByteArray EntriesDigest() const;

    std::vector<std::unique_ptr<TGameEntry>> Entries;
    // What the last read found of this list's file: the file it read (empty: none) and
    // the digest of the entries it read. While the list still holds exactly those
    // entries and names the same file, the savers leave that file alone, whatever else
    // it holds. Copied by Assign.
    QString ReadFile;
    QByteArray ReadDigest;
    // The read stopped before this list (a bound on depth or on the files read): the
    // file's entries were never taken in, so an empty list here says nothing about the
    // file, and SaveAll leaves it alone while the list stays empty.
    bool ReadCut = false;
    // The directory of this list's file as found by the last read, with a trailing
    // separator: relative names of the entries (program files, working directories,
    // icons, category files) resolve against it. Empty for a list not read from disk.
    QString ListDir;
    // The directory against which a relative FileName of this list resolves: that of
    // the list file naming it, the ListDir of the list holding it (set by the reader,
    // and by Add, Insert and MoveEntry). Empty when not known: a list not read from
    // disk, or held by one that was not; the writers then use the program directory.
    QString ParentListDir;

private:
    // What a relative FileName resolves against: ParentListDir, else programDir.
    QString baseDir(const QString &programDir) const;
    // Makes a category placed into this list resolve its name beside this list's file.
    void adopt(TGameEntry &entry) const;
    void eraseAndDestroy(int index, const QString &programDir);
    [[noreturn]] void raiseWriteError() const;
};

class TRootList : public TGameList
{
public:
    TRootList(QString name, QString iconLocation, QString fileName);

    void Assign(const TGameEntry &source) override;
    int Add(std::unique_ptr<TGameEntry> entry) override;
    void Clear() override;
    void DeleteAt(int index, const QString &programDir) override;

    // Number of categories among the root's entries, as maintained by Add, DeleteAt,
    // Clear and Assign only.
    int CategoryCount = 0;
};
