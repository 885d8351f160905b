/*
 * Parses Valve's key-values text in two layers. A tokenizer turns bytes into braces, words and
 * bracketed conditions, and a parser builds the KeyValue tree while keeping a stack of the blocks
 * that are open. Any tokenizer or structural error clears the whole tree and sets the document's
 * error instead. The lookup helpers compare keys without case and return the first match.
 */
#include "importers/KeyValues.h"

using namespace Qt::StringLiterals;

namespace {

class Tokenizer
{
public:
    // Condition is a bare word in square brackets; Error comes only from a quoted string that
    // never closes, with the reason left in `error`.
    enum class Kind { End, Open, Close, Text, Condition, Error };

    explicit Tokenizer(QByteArrayView text) : m_text(text) {}

    // `word` is set only for Text and Condition. A bare word runs until a blank, a brace or a
    // quote, so `abc{` gives Text "abc" and then Open.
    Kind next(QString &word)
    {
        skipBlanks();
        if (m_at >= m_text.size())
            return Kind::End;
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            return Kind::Open;
        }
        if (c == '}') {
            ++m_at;
            return Kind::Close;
        }
        if (c == '"')
            return quoted(word);
        // The character here is none of the stops, so a bare word is never empty.
        const qsizetype start = m_at;
        while (m_at < m_text.size() && !isBlank(m_text[m_at]) && m_text[m_at] != '{' &&
               m_text[m_at] != '}' && m_text[m_at] != '"')
            ++m_at;
        const QByteArrayView bare = m_text.sliced(start, m_at - start);
        word = QString::fromUtf8(bare);
        return bare.startsWith('[') && bare.endsWith(']') ? Kind::Condition : Kind::Text;
    }

    QString error;

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // "//" skips to the end of the line only between tokens; a single '/' stays part of a bare
    // word, and slashes inside a quoted string are never a comment.
    void skipBlanks()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (isBlank(c)) {
                ++m_at;
            } else if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '/') {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
            } else {
                break;
            }
        }
    }

    // Bytes are collected first and decoded as UTF-8 once, so multi-byte characters are never
    // split. `\"` and `\\` give the second character and `\n` and `\t` give control characters,
    // while `\q` keeps both bytes. A backslash as the last byte is kept, and the missing closing
    // quote then ends the loop.
    Kind quoted(QString &word)
    {
        QByteArray bytes;
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            if (c == '"') {
                word = QString::fromUtf8(bytes);
                return Kind::Text;
            }
            if (c == '\\' && m_at < m_text.size()) {
                c = m_text[m_at++];
                switch (c) {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case '\\':
                case '"':
                    break;
                default:
                    bytes.append('\\'); // not an escape: both characters stay
                    break;
                }
            }
            bytes.append(c);
        }
        error = u"the text ends inside a string"_s;
        return Kind::Error;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

// A linear search that returns the first child in file order whose key matches.
const KeyValue *KeyValue::child(QStringView name) const
{
    for (const KeyValue &c : children) {
        if (c.key.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QString KeyValue::childValue(QStringView name) const
{
    const KeyValue *c = child(name);
    // A child that is a block reads as empty, just like a missing one.
    return c && !c->block ? c->value : QString();
}

KeyValuesDocument ParseKeyValues(QByteArrayView text)
{
    KeyValuesDocument document;
    document.root.block = true;
    Tokenizer tokens(text);
    // The open blocks, innermost last; pointers stay valid because a block's children
    // are only appended to while it is innermost.
    QList<KeyValue *> open{&document.root};
    // Clearing the children means a caller never sees a partly built tree alongside an error.
    const auto fail = [&document](QString why) {
        document.root.children.clear();
        document.error = std::move(why);
        return std::move(document);
    };
    QString word;
    for (;;) {
        Tokenizer::Kind kind = tokens.next(word);
        // A condition after a value arrives here, where the next key is expected.
        if (kind == Tokenizer::Kind::Condition)
            continue; // a condition standing alone: skipped
        if (kind == Tokenizer::Kind::Error)
            return fail(tokens.error);
        if (kind == Tokenizer::Kind::End) {
            if (open.size() > 1)
                return fail(u"the text ends inside a block"_s);
            return document;
        }
        if (kind == Tokenizer::Kind::Close) {
            // Only the root is open, so this brace closes nothing.
            if (open.size() == 1)
                return fail(u"a closing brace without block"_s);
            open.removeLast();
            continue;
        }
        // A brace where a key should stand.
        if (kind == Tokenizer::Kind::Open)
            return fail(u"a block without key"_s);

        KeyValue entry;
        entry.key = word;
        kind = tokens.next(word);
        // Conditions between a key and its value are skipped as well.
        while (kind == Tokenizer::Kind::Condition)
            kind = tokens.next(word);
        if (kind == Tokenizer::Kind::Text) {
            entry.value = word;
            open.last()->children.append(std::move(entry));
        } else if (kind == Tokenizer::Kind::Open) {
            // open counts the root too, so up to 64 blocks may be nested below it: at size 64 the
            // 64th opens, and at size 65 the next one is refused.
            if (open.size() > MaxKeyValuesDepth)
                return fail(u"blocks nested too deep"_s);
            entry.block = true;
            KeyValue *parent = open.last();
            parent->children.append(std::move(entry));
            // Points at the child just appended, which becomes the innermost block.
            open.append(&parent->children.last());
        } else if (kind == Tokenizer::Kind::Error) {
            return fail(tokens.error);
        } else {
            // Reached when a key is followed by the end of the text or a closing brace; the key is
            // cut to 40 characters in the message.
            return fail(u"the key \"%1\" has no value"_s.arg(entry.key.left(40)));
        }
    }
}
