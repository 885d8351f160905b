#pragma once

#include "settings/SettingsBackend.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The settings as a text file that a person can read and edit: one "Name=value" line
// per setting, UTF-8.
//
// - A value is the rest of its line after the first "=", without the blanks (spaces,
//   tabs) at its ends, and otherwise exactly as it stands: commas, backslashes, "@",
//   ";", "=" and quotes inside it are part of it. Names are trimmed of blanks and
//   match without regard to case; of two lines with the same name the first counts.
// - Only a value that a line cannot hold as it stands is written in double quotes
//   with the escapes \\ \" \n \r: one with a line break, one with a blank at
//   either end, and one that is itself wrapped in double quotes (so that it does not
//   lose them on reading). A value wrapped in double quotes that holds only those
//   escapes inside is read without the quotes and with the escapes undone; any
//   other value is read as it stands.
// - A value ends at its first NUL character, as a registry value does, and reads as
//   at most 2,047 characters (a longer one is cut there, as list files' values are).
// - Lines that are no setting (comments starting with "#" or ";", "[sections]",
//   blank lines, anything else) are kept as they are. Lines may end in LF or CR LF.
//   A file that is not valid UTF-8 is read as Latin-1 and written back as UTF-8.
class SettingsDocument
{
public:
    static SettingsDocument parse(const QByteArray &bytes);

    // The value of the first line of that name; nullopt when there is none.
    std::optional<QString> value(QStringView name) const;
    // Sets the value of the first line of that name (which takes this spelling of the
    // name) and drops the later lines of that name; a new name goes at the end.
    void setValue(const QString &name, const QString &value);

    QByteArray toBytes() const;

private:
    struct Line
    {
        QString text; // without its line end
        QString name; // the setting's name, trimmed; empty for other lines
        qsizetype valueStart = 0;
    };
    QList<Line> m_lines;
    bool m_crlf = false;    // lines end in CR LF
    bool m_finalEnd = true; // the last line has a line end
    bool m_bom = false;
};

// The text after "=" that holds the value, and the value that text holds.
QString EncodeSettingsValue(QStringView value);
QString DecodeSettingsValue(QStringView text);

// The settings file as a settings store. Opening reads the whole file (a missing one
// is empty; its directory is created); writes are collected and close() replaces
// the file in one step (a failed replacement leaves the old file whole), and only
// when its contents changed.
//
// Only a regular file of at most MaxFileSize bytes is read, without ever waiting: a
// larger file opens as a key whose every value reads as an error (so that the
// defaults are taken) and whose close() replaces the file with what was written; a
// named pipe, socket, device or directory there cannot be opened at all and is never
// replaced.
class SettingsFileStore : public SettingsBackend
{
public:
    // No settings file Kelvaro writes comes near this size.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    explicit SettingsFileStore(QString path);

    std::unique_ptr<SettingsKey> open() override;
    QString location() const override { return m_path; }

private:
    QString m_path;
};
