#include "settings/SettingsFile.h"

#include "platform/IniText.h"
#include "platform/SafeFiles.h"
#include "settings/SettingsForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool wrappedInQuotes(QStringView text)
{
    return text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
}

// The inside of a quoted value with its escapes undone; nullopt when it holds a bare
// quote or another escape.
std::optional<QString> unescape(QStringView inside)
{
    QString result;
    result.reserve(inside.size());
    for (qsizetype i = 0; i < inside.size(); ++i) {
        const QChar c = inside[i];
        if (c == u'"')
            return std::nullopt;
        if (c != u'\\') {
            result.append(c);
            continue;
        }
        if (++i == inside.size())
            return std::nullopt;
        switch (inside[i].unicode()) {
        case u'\\':
            result.append(u'\\');
            break;
        case u'"':
            result.append(u'"');
            break;
        case u'n':
            result.append(u'\n');
            break;
        case u'r':
            result.append(u'\r');
            break;
        default:
            return std::nullopt;
        }
    }
    return result;
}

class SettingsFileKey : public SettingsKey
{
public:
    // `readable`: false when the file's contents could not be taken (too large); every
    // value then reads as an error, and what is written replaces the file.
    SettingsFileKey(QString path, QByteArray bytes, bool readable = true)
        : m_path(std::move(path)), m_bytes(std::move(bytes)),
          m_document(SettingsDocument::parse(m_bytes)), m_readable(readable)
    {}

    SettingsValue read(const QString &name) override
    {
        if (!m_readable)
            return SettingsValue::error();
        if (const std::optional<QString> value = m_document.value(name))
            return SettingsValue::ofText(*value);
        return SettingsValue::missing();
    }

    bool write(const QString &name, const QString &text) override
    {
        m_document.setValue(name, text);
        m_written = true;
        return true;
    }

    bool close() override
    {
        const QByteArray bytes = m_document.toBytes();
        // A file that could not be read is replaced only by what was written to it.
        if (m_readable ? bytes == m_bytes : !m_written)
            return true;
        // Unbuffered, so that a short write (a full disk, a size limit) is seen here:
        // through the buffer it would be committed as if it were whole.
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            file.write(bytes) != bytes.size() || !file.commit())
            return false;
        m_bytes = bytes;
        m_readable = true;
        return true;
    }

private:
    QString m_path;
    QByteArray m_bytes; // as the file holds them
    SettingsDocument m_document;
    bool m_readable = true;
    bool m_written = false;
};

} // namespace

QString EncodeSettingsValue(QStringView value)
{
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0)
        value = value.first(nul);
    const bool lineBreak = value.contains(u'\n') || value.contains(u'\r');
    const bool blankEnd = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    if (!lineBreak && !blankEnd && !wrappedInQuotes(value))
        return value.toString();
    QString text = u"\""_s;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            text += u"\\\\"_s;
            break;
        case u'"':
            text += u"\\\""_s;
            break;
        case u'\n':
            text += u"\\n"_s;
            break;
        case u'\r':
            text += u"\\r"_s;
            break;
        default:
            text += c;
        }
    }
    text += u'"';
    return text;
}

QString DecodeSettingsValue(QStringView text)
{
    text = trimmedBlanks(text);
    if (wrappedInQuotes(text)) {
        if (std::optional<QString> inside = unescape(text.sliced(1, text.size() - 2)))
            return *inside;
    }
    return text.toString();
}

SettingsDocument SettingsDocument::parse(const QByteArray &bytes)
{
    SettingsDocument document;
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF")) {
        document.m_bom = true;
        data = data.sliced(3);
    }
    // One byte-order mark at the start says UTF-8; any further one is text, as it
    // would be in the middle of the file.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLatin1(data);

    if (text.isEmpty())
        return document;
    document.m_finalEnd = text.endsWith(u'\n');
    QStringView rest(text);
    bool first = true;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(u'\n');
        QStringView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QStringView() : rest.sliced(end + 1);
        // CR LF ends a line; so does a CR before it that no value keeps.
        if (line.endsWith(u'\r')) {
            if (first)
                document.m_crlf = true;
            while (line.endsWith(u'\r'))
                line.chop(1);
        }
        first = false;

        Line parsed{line.toString(), {}, 0};
        const QStringView start = trimmedBlanks(line);
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !start.startsWith(u'#') && !start.startsWith(u';') &&
            !start.startsWith(u'[')) {
            const QStringView name = trimmedBlanks(line.first(equals));
            if (!name.isEmpty()) {
                parsed.name = name.toString();
                parsed.valueStart = equals + 1;
            }
        }
        document.m_lines.append(std::move(parsed));
    }
    return document;
}

std::optional<QString> SettingsDocument::value(QStringView name) const
{
    for (const Line &line : m_lines) {
        if (!line.name.isEmpty() && SameAsciiText(line.name, name)) {
            QString value = DecodeSettingsValue(QStringView(line.text).sliced(line.valueStart));
            value.truncate(IniText::limitValueLength(value).size());
            return value;
        }
    }
    return std::nullopt;
}

void SettingsDocument::setValue(const QString &name, const QString &value)
{
    Line line;
    line.text = name + u'=' + EncodeSettingsValue(value);
    line.name = name;
    line.valueStart = name.size() + 1;

    bool placed = false;
    for (qsizetype i = 0; i < m_lines.size();) {
        if (m_lines[i].name.isEmpty() || !SameAsciiText(m_lines[i].name, name)) {
            ++i;
        } else if (!placed) {
            m_lines[i] = line;
            placed = true;
            ++i;
        } else {
            m_lines.removeAt(i);
        }
    }
    if (!placed) {
        m_lines.append(std::move(line));
        m_finalEnd = true;
    }
}

QByteArray SettingsDocument::toBytes() const
{
    QString text;
    const QString end = m_crlf ? u"\r\n"_s : u"\n"_s;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i].text;
        if (i + 1 < m_lines.size() || m_finalEnd)
            text += end;
    }
    QByteArray bytes = m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    return bytes;
}

SettingsFileStore::SettingsFileStore(QString path) : m_path(std::move(path)) {}

std::unique_ptr<SettingsKey> SettingsFileStore::open()
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return nullptr;
    QFile file;
    switch (SafeFiles::openRegular(file, m_path)) {
    case SafeFiles::OpenResult::Missing:
        return std::make_unique<SettingsFileKey>(m_path, QByteArray());
    case SafeFiles::OpenResult::NotRegular:
    case SafeFiles::OpenResult::Failed:
        return nullptr;
    case SafeFiles::OpenResult::Opened:
        break;
    }
    // One byte more than may be read tells a file that grew too large while it was read.
    QByteArray bytes = file.size() > MaxFileSize ? QByteArray() : file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    if (file.size() > MaxFileSize || bytes.size() > MaxFileSize)
        return std::make_unique<SettingsFileKey>(m_path, QByteArray(), false);
    return std::make_unique<SettingsFileKey>(m_path, std::move(bytes));
}
