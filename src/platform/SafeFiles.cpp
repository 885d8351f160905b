#include "platform/SafeFiles.h"

#include "platform/CommitJournal.h"
#include "platform/SafeFilesSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace SafeFiles {

namespace {

constexpr int SuffixLength = 6;
// Temporaries kept open (written, not yet synced) at most; beyond this many, the
// written ones are synced and closed before the next is made.
constexpr qsizetype MaxOpenTemporaries = 64;

// The six characters after the dot: letters and digits with at least one capital,
// one small letter and one digit, so that a name a person gives a copy of a list file
// ("Kelvaro.ini.backup", "Kelvaro.ini.BAK001") never looks like one of ours.
bool isTemporarySuffix(QStringView suffix)
{
    bool capital = false;
    bool small = false;
    bool digit = false;
    for (QChar c : suffix) {
        if (c >= u'A' && c <= u'Z')
            capital = true;
        else if (c >= u'a' && c <= u'z')
            small = true;
        else if (c >= u'0' && c <= u'9')
            digit = true;
        else
            return false;
    }
    return suffix.size() == SuffixLength && capital && small && digit;
}

QString temporaryNameFor(const QString &target)
{
    static constexpr char16_t characters[] =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix(SuffixLength, Qt::Uninitialized);
    do {
        for (QChar &c : suffix)
            c = QChar(characters[QRandomGenerator::global()->bounded(62)]);
    } while (!isTemporarySuffix(suffix));
    return target + u'.' + suffix;
}

// A file name as a key among the names of its directory: folded where the file system
// ignores case.
QString nameKey(const QString &name)
{
    return System::fileNameCase() == Qt::CaseInsensitive ? name.toCaseFolded() : name;
}

// True when the regular file at `path` holds exactly `bytes` (read without blocking).
bool holdsExactly(const QString &path, QByteArrayView bytes)
{
    QFile file;
    if (openRegular(file, path) != OpenResult::Opened || file.size() != bytes.size())
        return false;
    constexpr qsizetype Chunk = 256 * 1024;
    QByteArray buffer(std::min(Chunk, std::max<qsizetype>(bytes.size(), 1)), Qt::Uninitialized);
    qsizetype compared = 0;
    while (compared < bytes.size()) {
        const qint64 got =
            file.read(buffer.data(), std::min(buffer.size(), bytes.size() - compared));
        if (got <= 0 || std::memcmp(buffer.constData(), bytes.data() + compared, size_t(got)) != 0)
            return false;
        compared += got;
    }
    char more;
    return file.read(&more, 1) == 0; // the file did not grow meanwhile
}

} // namespace

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::Missing:
        return u"missing"_s;
    case Kind::Regular:
        return u"a regular file"_s;
    case Kind::Directory:
        return u"a directory"_s;
    case Kind::Pipe:
        return u"a named pipe"_s;
    case Kind::Socket:
        return u"a socket"_s;
    case Kind::Device:
        return u"a device"_s;
    case Kind::Other:
        break;
    }
    return u"not a file"_s;
}

QString writeTarget(const QString &path)
{
    // As QSaveFile does: a link is replaced by nothing, its target is written.
    QFileInfo info(path);
    int depth = 128;
    while (--depth > 0 && info.isSymbolicLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

bool isTemporaryName(const QString &name, const QString &fileName)
{
    const qsizetype base = fileName.size();
    if (fileName.isEmpty() || name.size() != base + 1 + SuffixLength || name[base] != u'.')
        return false;
    if (QStringView(name).first(base).compare(fileName, System::fileNameCase()) != 0)
        return false;
    return isTemporarySuffix(QStringView(name).sliced(base + 1));
}

int removeLeftoverTemporaries(const QStringList &files)
{
    // The list files' names by directory.
    QHash<QString, QSet<QString>> names;
    for (const QString &file : files) {
        const QFileInfo target(writeTarget(file));
        if (!target.fileName().isEmpty())
            names[target.absolutePath()].insert(nameKey(target.fileName()));
    }
    int removed = 0;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        QDirIterator entries(it.key(), QDir::Files | QDir::Hidden | QDir::System);
        while (entries.hasNext()) {
            const QString path = entries.next();
            const QString name = entries.fileName();
            const qsizetype base = name.size() - 1 - SuffixLength;
            if (base < 1 || !it->contains(nameKey(name.first(base))) ||
                !isTemporaryName(name, name.first(base)))
                continue;
            if (System::isPlainRegularFile(path) && QFile::remove(path))
                ++removed;
        }
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// Replacement

struct Replacement::Data
{
    struct Item
    {
        QString target;
        QString temporary;           // empty: nothing to put in place
        std::unique_ptr<QFile> file; // the temporary, written and not yet synced
        bool removal = false;
    };

    std::vector<Item> items; // one per stage() or stageRemoval() call
    QString journal;         // empty: no commit record
    qsizetype open = 0;
    qsizetype failed = -1;

    // Syncs and closes the temporaries still open. False when one fails (`failed`).
    bool syncOpen()
    {
        bool good = true;
        for (qsizetype i = 0; i < qsizetype(items.size()) && open > 0; ++i) {
            Item &item = items[size_t(i)];
            if (!item.file)
                continue;
            if (good && !System::syncFile(*item.file)) {
                good = false;
                failed = i;
            }
            item.file->close();
            item.file.reset();
            --open;
        }
        return good;
    }

    bool writeTemporary(Item &item, QByteArrayView bytes, bool replacing)
    {
        auto file = std::make_unique<QFile>();
        // Until it has the permissions of the file it replaces, nobody else may read it.
        const QFile::Permissions permissions =
            replacing ? QFile::ReadOwner | QFile::WriteOwner
                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                            QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = temporaryNameFor(item.target);
            file->setFileName(name);
            if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                           permissions)) {
                item.temporary = name;
                break;
            }
            if (!QFileInfo::exists(name))
                return false; // not a clash of names: the directory refuses
        }
        if (item.temporary.isEmpty())
            return false;
        if ((replacing && !file->setPermissions(QFile::permissions(item.target))) ||
            file->write(bytes.data(), bytes.size()) != bytes.size() || !file->flush()) {
            file->close();
            QFile::remove(item.temporary);
            item.temporary.clear();
            return false;
        }
        System::startWriteback(*file);
        item.file = std::move(file);
        ++open;
        return true;
    }
};

Replacement::Replacement() : d(std::make_unique<Data>()) {}

Replacement::~Replacement()
{
    discard();
}

bool Replacement::stage(const QString &path, QByteArrayView bytes)
{
    const qsizetype call = qsizetype(d->items.size());
    Data::Item &item = d->items.emplace_back();
    item.target = writeTarget(path);
    d->failed = call;

    QString error;
    const Kind kind = System::kindOf(item.target, &error);
    if (!error.isEmpty())
        return false; // cannot even be examined
    const bool exists = kind != Kind::Missing;
    // A directory, pipe or device in a list file's place is left alone.
    if (exists && (kind != Kind::Regular || !System::isWritable(item.target)))
        return false;
    if (exists && holdsExactly(item.target, bytes)) {
        d->failed = -1;
        return true;
    }
    if (d->open >= MaxOpenTemporaries && !d->syncOpen())
        return false;
    if (!d->writeTemporary(item, bytes, exists))
        return false;
    d->failed = -1;
    return true;
}

void Replacement::stageRemoval(const QString &path)
{
    Data::Item &item = d->items.emplace_back();
    item.target = path; // a link is removed, not its target
    item.removal = true;
}

qsizetype Replacement::failedCall() const
{
    return d->failed;
}

void Replacement::setJournal(const QString &path)
{
    d->journal = path;
}

qsizetype Replacement::commit()
{
    if (!d->syncOpen()) {
        const qsizetype failed = d->failed;
        discard();
        return failed;
    }
    // Every temporary is on the disk: the record of what is to be done comes next, and
    // from the moment it is on the disk the save has committed.
    std::vector<CommitJournal::Step> steps;
    for (const Data::Item &item : d->items) {
        if (item.removal)
            steps.push_back({QString(), item.target});
        else if (!item.temporary.isEmpty())
            steps.push_back({item.temporary, item.target});
    }
    const bool journaled = !d->journal.isEmpty() && steps.size() > 1;
    if (journaled && !CommitJournal::write(d->journal, steps)) {
        discard();
        return JournalFailed;
    }
    qsizetype failed = -1;
    QStringList directories;
    for (qsizetype i = 0; i < qsizetype(d->items.size()); ++i) {
        Data::Item &item = d->items[size_t(i)];
        if (item.removal) {
            if (QFile::remove(item.target))
                directories.append(QFileInfo(item.target).absolutePath());
        } else if (!item.temporary.isEmpty()) {
            if (System::renameOver(item.temporary, item.target, nullptr)) {
                directories.append(QFileInfo(item.target).absolutePath());
            } else {
                QFile::remove(item.temporary);
                if (failed < 0)
                    failed = i;
            }
            item.temporary.clear();
        }
    }
    directories.removeDuplicates();
    for (const QString &directory : std::as_const(directories))
        System::syncDirectory(directory);
    if (journaled) {
        QFile::remove(d->journal);
        System::syncDirectory(QFileInfo(d->journal).absolutePath());
    }
    d->items.clear();
    return failed;
}

void Replacement::discard()
{
    for (Data::Item &item : d->items) {
        if (item.file) {
            item.file->close();
            item.file.reset();
        }
        if (!item.temporary.isEmpty())
            QFile::remove(item.temporary);
    }
    d->items.clear();
    d->open = 0;
}

bool Replacement::replace(const QString &path, QByteArrayView bytes)
{
    Replacement replacement;
    return replacement.stage(path, bytes) && replacement.commit() < 0;
}

} // namespace SafeFiles
