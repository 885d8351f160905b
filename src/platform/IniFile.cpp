// The ini object opened on one file, with its write-through changes (declared in
// IniFile.h).
#include "platform/IniFile.h"

#include "platform/IniText.h"
#include "platform/SafeFiles.h"

#include <QFile>

#include <optional>

using namespace IniText;

namespace {

// The document on disk for a change: a missing file gives a new document, a file
// that exists but cannot be read (or is no regular file) must not be overwritten.
IniDocument loadForChange(const QString &fileName)
{
    QFile file;
    switch (SafeFiles::openRegular(file, fileName)) {
    case SafeFiles::OpenResult::Missing:
        return IniDocument();
    case SafeFiles::OpenResult::Opened:
        break;
    case SafeFiles::OpenResult::NotRegular:
    case SafeFiles::OpenResult::Failed:
        raiseUnableToWrite(fileName);
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raiseUnableToWrite(fileName);
    return IniDocument::parse(bytes);
}

// The new content replaces the file in one step; a file that already holds exactly
// these bytes is left as it is, so that saving the whole catalogue after one change
// rewrites only the list files that changed.
void writeAtomically(const QString &fileName, const QByteArray &bytes)
{
    if (!SafeFiles::Replacement::replace(fileName, bytes))
        raiseUnableToWrite(fileName);
}

} // namespace

struct IniFile::Data
{
    QString fileName;
    std::optional<IniDocument> cache; // the file as last read or written by this object

    IniDocument &document()
    {
        if (!cache) {
            QFile file;
            cache = SafeFiles::openRegular(file, fileName) == SafeFiles::OpenResult::Opened
                        ? IniDocument::parse(file.readAll())
                        : IniDocument();
        }
        return *cache;
    }
};

IniFile::IniFile(QString fileName) : d(std::make_unique<Data>())
{
    d->fileName = std::move(fileName);
}

IniFile::~IniFile() = default;

const QString &IniFile::fileName() const
{
    return d->fileName;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue)
{
    return d->document().readString(section, key, defaultValue);
}

// Every change starts from the file as it is on disk now, so that changes made
// through other objects since this one last read it are kept.
void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    d->cache.reset();
    IniDocument doc = loadForChange(d->fileName);
    doc.writeString(section, key, value);
    writeAtomically(d->fileName, doc.serialize());
    d->cache = std::move(doc);
}

QStringList IniFile::readSections()
{
    return d->document().readSections();
}

void IniFile::eraseSection(const QString &section)
{
    d->cache.reset();
    IniDocument doc = loadForChange(d->fileName);
    if (doc.removeSection(section)) // a missing file or section is left as it is
        writeAtomically(d->fileName, doc.serialize());
    d->cache = std::move(doc);
}

void IniFile::close()
{
    d->cache.reset();
}

void IniFile::replaceFile(const QString &fileName, const IniDocument &document)
{
    if (document.isEmpty()) {
        QFile::remove(fileName); // a missing file is what is wanted anyway
        return;
    }
    writeAtomically(fileName, document.serialize());
}

void IniFile::replaceFile(const QString &fileName, const IniWriter &writer)
{
    Q_ASSERT(!writer.handedOver());
    if (writer.isEmpty()) {
        QFile::remove(fileName);
        return;
    }
    writeAtomically(fileName, writer.bytes());
}
