#include "platform/CommitJournal.h"

#include "platform/SafeFiles.h"
#include "platform/SafeFilesSystem.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace CommitJournal {

namespace {

constexpr QByteArrayView Heading = "Kelvaro commit journal 1\n";
constexpr QByteArrayView Rename = "rename ";
constexpr QByteArrayView Remove = "remove ";
constexpr QByteArrayView End = "end ";
// Whatever is not a letter, digit or one of these is percent-encoded: blanks and line
// breaks never stand in a path as written.
const QByteArray KeptAsIs = QByteArrayLiteral("/\\:._-~()");

QByteArray encodePath(const QString &path)
{
    return path.toUtf8().toPercentEncoding(KeptAsIs);
}

// A percent-encoded path as format() writes it; nullopt for anything else.
std::optional<QString> decodePath(QByteArrayView encoded)
{
    if (encoded.isEmpty())
        return std::nullopt;
    for (const char c : encoded) {
        const auto u = uchar(c);
        if (u <= 0x20 || u >= 0x7F)
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.toByteArray());
    QString path = QString::fromUtf8(bytes);
    if (path.isEmpty() || path.contains(QChar(0)) || path.toUtf8() != bytes)
        return std::nullopt;
    return path;
}

QByteArray digest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The temporary belongs to the target: beside it, named after it as the writer names
// its temporaries.
bool isTemporaryOf(const QString &temporary, const QString &target)
{
    const QFileInfo temporaryInfo(temporary);
    const QFileInfo targetInfo(target);
    return temporaryInfo.absolutePath() == targetInfo.absolutePath() &&
           SafeFiles::isTemporaryName(temporaryInfo.fileName(), targetInfo.fileName());
}

} // namespace

QByteArray format(const std::vector<Step> &steps)
{
    QByteArray text(Heading.data(), Heading.size());
    for (const Step &step : steps) {
        if (step.temporary.isEmpty()) {
            text += Remove;
        } else {
            text += Rename;
            text += encodePath(step.temporary);
            text += ' ';
        }
        text += encodePath(step.target);
        text += '\n';
    }
    const QByteArray sum = digest(text);
    text += End;
    text += QByteArray::number(qsizetype(steps.size()));
    text += ' ';
    text += sum;
    text += '\n';
    return text;
}

Parsed parse(QByteArrayView bytes)
{
    Parsed parsed;
    if (!bytes.startsWith(Heading))
        return parsed;
    qsizetype pos = Heading.size();
    while (pos < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', pos);
        if (newline < 0)
            return parsed; // cut off in the middle of a line
        const QByteArrayView line = bytes.sliced(pos, newline - pos);
        if (line.startsWith(End)) {
            // The last line: the count and the digest of everything before it.
            const QByteArrayView rest = line.sliced(End.size());
            const qsizetype blank = rest.indexOf(' ');
            if (blank <= 0 || newline + 1 != bytes.size())
                return parsed;
            bool ok = false;
            const qlonglong count = rest.first(blank).toLongLong(&ok);
            parsed.complete = ok && count == qlonglong(parsed.steps.size()) &&
                              rest.first(blank) == QByteArray::number(count) &&
                              rest.sliced(blank + 1) == digest(bytes.first(pos));
            return parsed;
        }
        Step step;
        if (line.startsWith(Rename)) {
            const QByteArrayView paths = line.sliced(Rename.size());
            const qsizetype blank = paths.indexOf(' ');
            if (blank < 0)
                return parsed;
            const std::optional<QString> temporary = decodePath(paths.first(blank));
            const std::optional<QString> target = decodePath(paths.sliced(blank + 1));
            if (!temporary || !target)
                return parsed;
            step = {*temporary, *target};
        } else if (line.startsWith(Remove)) {
            const std::optional<QString> target = decodePath(line.sliced(Remove.size()));
            if (!target)
                return parsed;
            step.target = *target;
        } else {
            return parsed;
        }
        parsed.steps.push_back(std::move(step));
        pos = newline + 1;
    }
    return parsed;
}

QString pathFor(const QString &rootListFile)
{
    return rootListFile + u".journal"_s;
}

bool write(const QString &path, const std::vector<Step> &steps)
{
    const QByteArray bytes = format(steps);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || !SafeFiles::System::syncFile(file)) {
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    SafeFiles::System::syncDirectory(QFileInfo(path).absolutePath());
    return true;
}

Recovery rollForward(const QString &path)
{
    Recovery recovery;
    QFile file;
    switch (SafeFiles::openRegular(file, path)) {
    case SafeFiles::OpenResult::Missing:
        return recovery;
    case SafeFiles::OpenResult::NotRegular:
    case SafeFiles::OpenResult::Failed:
        // Nothing Kelvaro wrote: left alone, and no step is taken on its word.
        return recovery;
    case SafeFiles::OpenResult::Opened:
        break;
    }
    recovery.found = true;
    // A journal names a step per list file; far more than any catalogue has is no
    // journal of ours.
    constexpr qint64 MaxJournalSize = qint64(64) * 1024 * 1024;
    const QByteArray bytes = file.read(MaxJournalSize + 1);
    file.close();
    const Parsed parsed = bytes.size() > MaxJournalSize ? Parsed() : parse(bytes);
    recovery.committed = parsed.complete;

    QStringList directories;
    for (const Step &step : parsed.steps) {
        if (!step.temporary.isEmpty() && !isTemporaryOf(step.temporary, step.target))
            continue; // not a step this writer makes
        if (!parsed.complete) {
            if (!step.temporary.isEmpty() &&
                SafeFiles::System::isPlainRegularFile(step.temporary) &&
                QFile::remove(step.temporary))
                ++recovery.discarded;
            continue;
        }
        if (step.temporary.isEmpty()) {
            // A list file is removed as the save removes it: a link itself, not its target.
            if ((SafeFiles::System::isPlainRegularFile(step.target) ||
                 QFileInfo(step.target).isSymLink()) &&
                QFile::remove(step.target)) {
                ++recovery.removed;
                directories.append(QFileInfo(step.target).absolutePath());
            }
        } else if (SafeFiles::System::isPlainRegularFile(step.temporary) &&
                   SafeFiles::System::renameOver(step.temporary, step.target, nullptr)) {
            ++recovery.renamed;
            directories.append(QFileInfo(step.target).absolutePath());
        }
    }
    directories.removeDuplicates();
    for (const QString &directory : std::as_const(directories))
        SafeFiles::System::syncDirectory(directory);
    // Only once every step is done does the record go: a kill before this point finds
    // it again, and the steps done already are skipped.
    QFile::remove(path);
    SafeFiles::System::syncDirectory(QFileInfo(path).absolutePath());
    return recovery;
}

} // namespace CommitJournal
