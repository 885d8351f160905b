#include "platform/DesktopEntry.h"

#include "platform/ShellWords.h"

#include <QLocale>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The parts of a POSIX locale name that localized keys are matched with.
struct LocaleParts
{
    QString lang;
    QString country;
    QString modifier;
};

LocaleParts splitLocale(QString locale)
{
    LocaleParts parts;
    if (const qsizetype at = locale.indexOf(u'@'); at >= 0) {
        parts.modifier = locale.sliced(at + 1);
        locale.truncate(at);
    }
    if (const qsizetype dot = locale.indexOf(u'.'); dot >= 0)
        locale.truncate(dot);
    if (const qsizetype underscore = locale.indexOf(u'_'); underscore >= 0) {
        parts.country = locale.sliced(underscore + 1);
        locale.truncate(underscore);
    }
    parts.lang = locale;
    return parts;
}

// The locales of the keys to look for, best first; "C" and "POSIX" have none.
QStringList localeCandidates(const QString &locale)
{
    const LocaleParts p = splitLocale(locale);
    if (p.lang.isEmpty() || p.lang == u"C" || p.lang == u"POSIX")
        return {};
    QStringList result;
    if (!p.country.isEmpty() && !p.modifier.isEmpty())
        result.append(p.lang + u'_' + p.country + u'@' + p.modifier);
    if (!p.country.isEmpty())
        result.append(p.lang + u'_' + p.country);
    if (!p.modifier.isEmpty())
        result.append(p.lang + u'@' + p.modifier);
    result.append(p.lang);
    return result;
}

// A localized key: its value and how good a match its locale is (0 best).
struct Localized
{
    QString value;
    qsizetype rank = -1; // -1: none found
    bool plainFound = false;
    QString plain;

    void offer(QStringView locale, const QString &text, const QStringList &candidates)
    {
        if (locale.isNull()) {
            if (!plainFound) {
                plainFound = true;
                plain = text;
            }
            return;
        }
        const qsizetype at = candidates.indexOf(locale);
        if (at >= 0 && (rank < 0 || at < rank)) {
            rank = at;
            value = text;
        }
    }
    QString best() const { return rank >= 0 ? value : plain; }
};

bool isTrue(const QString &value)
{
    return value == u"true" || value == u"1";
}

// Expands the field codes inside one argument. `onlyCodes` tells whether the argument
// held nothing but codes.
QString expandInside(const QString &word, const DesktopEntry &entry, ExecFields &fields,
                     bool &onlyCodes)
{
    QString result;
    onlyCodes = true;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] != u'%') {
            result.append(word[i]);
            onlyCodes = false;
            continue;
        }
        if (i + 1 == word.size())
            break; // a lone % at the end is an incomplete code
        switch (word[++i].unicode()) {
        case u'%':
            result.append(u'%');
            onlyCodes = false;
            break;
        case u'c':
            result.append(entry.name);
            break;
        case u'k':
            result.append(fields.location);
            break;
        case u'i':
            result.append(entry.icon);
            break;
        case u'f':
        case u'u':
        case u'F':
        case u'U':
            fields.filesUsed = true;
            if (!fields.files.isEmpty())
                result.append(fields.files.first());
            break;
        default:
            break; // deprecated or unknown: removed
        }
    }
    return result;
}

} // namespace

QString UnescapeDesktopString(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value[i + 1];
        switch (next.unicode()) {
        case u's':
            result.append(u' ');
            break;
        case u'n':
            result.append(u'\n');
            break;
        case u't':
            result.append(u'\t');
            break;
        case u'r':
            result.append(u'\r');
            break;
        case u'\\':
            result.append(u'\\');
            break;
        default:
            result.append(c);
            result.append(next);
            break;
        }
        ++i;
    }
    return result;
}

DesktopEntry ParseDesktopEntry(QByteArrayView data, const QString &locale)
{
    const QString text = QString::fromUtf8(data.first(std::min(data.size(), MaxDesktopEntrySize)));
    const QStringList candidates = localeCandidates(locale);

    DesktopEntry entry;
    Localized name;
    Localized comment;
    // The plain keys, each taken from its first line.
    struct Plain
    {
        QStringView key;
        QString *value;
        bool found = false;
    };
    QString hidden;
    QString noDisplay;
    QString terminal;
    QString categories;
    std::array<Plain, 10> plain{{
        {u"Type", &entry.type},
        {u"Exec", &entry.exec},
        {u"TryExec", &entry.tryExec},
        {u"Path", &entry.path},
        {u"Icon", &entry.icon},
        {u"URL", &entry.url},
        {u"Hidden", &hidden},
        {u"Terminal", &terminal},
        {u"NoDisplay", &noDisplay},
        {u"Categories", &categories},
    }};

    bool inGroup = false;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (inGroup)
                break; // the entry's group has ended
            inGroup = line == u"[Desktop Entry]";
            entry.valid = entry.valid || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QStringView key = line.first(equals).trimmed();
        const QStringView rawValue = line.sliced(equals + 1).trimmed();

        QStringView keyLocale;
        if (key.endsWith(u']')) {
            const qsizetype open = key.indexOf(u'[');
            if (open <= 0)
                continue;
            keyLocale = key.sliced(open + 1, key.size() - open - 2);
            key = key.first(open);
        }
        if (key == u"Name" || key == u"Comment") {
            (key == u"Name" ? name : comment)
                .offer(keyLocale, UnescapeDesktopString(rawValue), candidates);
            continue;
        }
        if (!keyLocale.isNull())
            continue;
        for (Plain &p : plain) {
            if (!p.found && key == p.key) {
                p.found = true;
                *p.value = UnescapeDesktopString(rawValue);
                break;
            }
        }
    }
    entry.name = name.best();
    entry.comment = comment.best();
    entry.hidden = isTrue(hidden);
    entry.noDisplay = isTrue(noDisplay);
    entry.terminal = isTrue(terminal);
    // A list of strings: "Game;ActionGame;", the last separator optional.
    for (const QStringView category : QStringView(categories).tokenize(u';', Qt::SkipEmptyParts))
        entry.categories.append(category.trimmed().toString());
    return entry;
}

QString DesktopEntryLocale()
{
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}

QStringList ExpandExecLine(const DesktopEntry &entry, ExecFields &fields)
{
    QStringList arguments;
    for (const QString &word : SplitShellWords(entry.exec)) {
        if (word == u"%f" || word == u"%u") {
            fields.filesUsed = true;
            if (!fields.files.isEmpty())
                arguments.append(fields.files.first());
        } else if (word == u"%F" || word == u"%U") {
            fields.filesUsed = true;
            arguments.append(fields.files);
        } else if (word == u"%i") {
            if (!entry.icon.isEmpty())
                arguments << u"--icon"_s << entry.icon;
        } else {
            bool onlyCodes = false;
            const QString expanded = expandInside(word, entry, fields, onlyCodes);
            if (!(onlyCodes && expanded.isEmpty() && !word.isEmpty()))
                arguments.append(expanded);
        }
    }
    if (!arguments.isEmpty() && arguments.first().isEmpty())
        return {};
    return arguments;
}

DesktopEntryLink
DesktopEntryLinkFields(const DesktopEntry &entry, const QString &location,
                       const std::function<QString(const QString &)> &findExecutable)
{
    DesktopEntryLink link;
    link.description = entry.comment;
    link.iconPath = entry.icon;
    if (entry.type == u"Link") {
        link.path = entry.url;
        return link;
    }
    ExecFields fields;
    fields.location = location;
    QStringList arguments = ExpandExecLine(entry, fields);
    if (arguments.isEmpty())
        return link;
    QString program = arguments.takeFirst();
    if (!program.contains(u'/') && findExecutable) {
        if (const QString found = findExecutable(program); !found.isEmpty())
            program = found;
    }
    link.path = program;
    link.arguments = JoinShellWords(arguments);
    link.workingDirectory = entry.path;
    return link;
}
