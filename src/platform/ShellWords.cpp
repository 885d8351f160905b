#include "platform/ShellWords.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Characters that a shell leaves alone in an unquoted word.
bool isPlainWordCharacter(QChar c)
{
    if (c.unicode() >= 0x80)
        return c.isLetterOrNumber();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           QStringView(u"_-+=.,/:@%").contains(c);
}

} // namespace

QStringList SplitShellWords(QStringView text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (isBlank(c)) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
            ++i;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 == size) {
                word.append(c);
                inWord = true;
                ++i;
            } else if (text[i + 1] == u'\n') {
                // A line continuation joins the lines and is no character of its own.
                i += 2;
            } else {
                word.append(text[i + 1]);
                inWord = true;
                i += 2;
            }
            continue;
        }
        inWord = true;
        if (c == u'\'') {
            const qsizetype end = text.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? size : end;
            word.append(text.sliced(i + 1, stop - i - 1));
            i = end < 0 ? size : end + 1;
            continue;
        }
        if (c == u'"') {
            ++i;
            while (i < size && text[i] != u'"') {
                if (text[i] == u'\\' && i + 1 < size) {
                    const QChar next = text[i + 1];
                    if (next == u'\n') {
                        i += 2;
                        continue;
                    }
                    if (next == u'$' || next == u'`' || next == u'"' || next == u'\\') {
                        word.append(next);
                        i += 2;
                        continue;
                    }
                }
                word.append(text[i]);
                ++i;
            }
            ++i; // the closing quote, if there is one
            continue;
        }
        word.append(c);
        ++i;
    }
    if (inWord)
        words.append(word);
    return words;
}

QString QuoteShellWord(const QString &word)
{
    if (!word.isEmpty() && std::all_of(word.cbegin(), word.cend(), isPlainWordCharacter))
        return word;
    QString quoted = word;
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}

QString JoinShellWords(const QStringList &words)
{
    QStringList quoted;
    quoted.reserve(words.size());
    for (const QString &word : words)
        quoted.append(QuoteShellWord(word));
    return quoted.join(u' ');
}

QStringList SplitWindowsArguments(QStringView text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuotes = false;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (!inQuotes && (c == u' ' || c == u'\t')) {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
            ++i;
            continue;
        }
        inWord = true;
        if (c == u'\\') {
            qsizetype count = 0;
            while (i + count < size && text[i + count] == u'\\')
                ++count;
            if (i + count < size && text[i + count] == u'"') {
                word.append(QString(count / 2, u'\\'));
                if (count % 2 == 1) {
                    word.append(u'"');
                    i += count + 1;
                } else {
                    i += count; // the quote groups
                }
            } else {
                word.append(QString(count, u'\\'));
                i += count;
            }
            continue;
        }
        if (c == u'"') {
            if (inQuotes && i + 1 < size && text[i + 1] == u'"') {
                word.append(u'"');
                i += 2;
            } else {
                inQuotes = !inQuotes;
                ++i;
            }
            continue;
        }
        word.append(c);
        ++i;
    }
    if (inWord)
        words.append(word);
    return words;
}
