#include "catalogue/GameSearch.h"

#include "catalogue/GameClasses.h"

#include <QStringMatcher>

#include <algorithm>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

// Ends the name and the file name inside a record. Folded text never
// holds it (control characters become blanks), so no typed word matches across fields.
constexpr char16_t FieldEnd = u'\n';

// Letters with no decomposition that readers take for a plain letter with a mark.
QStringView plainSpelling(char16_t c)
{
    switch (c) {
    case u'ß':
        return u"ss";
    case u'æ':
        return u"ae";
    case u'œ':
        return u"oe";
    case u'ø':
        return u"o";
    case u'ł':
        return u"l";
    case u'đ':
    case u'ð':
        return u"d";
    case u'þ':
        return u"th";
    case u'ı':
        return u"i";
    case u'ħ':
        return u"h";
    case u'ŧ':
        return u"t";
    default:
        return {};
    }
}

// Appends folded text to a buffer, turning every run of blanks into one blank between
// words (none before the first word of this text, none after the last).
class FoldedWriter
{
public:
    // Writes straight into the text's buffer, which is cut to what was written when
    // the writer goes.
    FoldedWriter(QString &out, qsizetype expected)
        : m_out(out), m_start(out.size()), m_size(out.size())
    {
        grow(expected + 1);
    }
    ~FoldedWriter() { m_out.resize(m_size); }
    FoldedWriter(const FoldedWriter &) = delete;
    FoldedWriter &operator=(const FoldedWriter &) = delete;

    void blank() { m_pendingBlank = m_size > m_start; }
    void append(char16_t c)
    {
        if (m_pendingBlank)
            put(u' ');
        m_pendingBlank = false;
        put(c);
    }

    // A character of decomposed, case-folded text: marks dropped, blanks collapsed,
    // letters without decomposition spelled plainly.
    void appendDecomposed(QChar c)
    {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format: // soft hyphens, joiners
            return;
        case QChar::Other_Control:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            blank();
            return;
        default:
            break;
        }
        if (const QStringView plain = plainSpelling(c.unicode()); !plain.isEmpty()) {
            for (QChar p : plain)
                append(p.unicode());
        } else {
            append(c.unicode());
        }
    }
    // Text decomposed and folded as a whole: for what the table below cannot hold.
    void appendSlowly(QStringView text)
    {
        const QString decomposed =
            text.toString().normalized(QString::NormalizationForm_KD).toCaseFolded();
        for (QChar c : decomposed)
            appendDecomposed(c);
    }

private:
    void put(char16_t c)
    {
        if (m_size == m_out.size())
            grow(16);
        m_data[m_size++] = c;
    }
    void grow(qsizetype extra)
    {
        // By half at least, so that appending to a long text stays linear.
        const qsizetype needed = m_size + extra;
        if (m_out.capacity() < needed)
            m_out.reserve(std::max(needed, m_out.capacity() + m_out.capacity() / 2));
        m_out.resize(needed);
        m_data = reinterpret_cast<char16_t *>(m_out.data());
    }

    QString &m_out;
    qsizetype m_start;
    qsizetype m_size;
    char16_t *m_data = nullptr;
    bool m_pendingBlank = false;
};

// What one character of the Basic Multilingual Plane folds to, worked out the first
// time it is met: folding a name then costs a table look-up per character instead of
// a Unicode normalisation.
struct FoldedChar
{
    enum Kind : quint8 { Unknown, Text, Blank, Slow };
    char16_t text[3] = {};
    quint8 size = 0; // Text: 0 .. 3 characters (0: dropped)
    Kind kind = Unknown;
};

FoldedChar foldChar(char16_t c)
{
    FoldedChar result;
    if (QChar::isSurrogate(c)) {
        result.kind = FoldedChar::Slow;
        return result;
    }
    QString folded;
    FoldedWriter(folded, 4).appendSlowly(QStringView(&c, 1));
    if (folded.isEmpty()) {
        // Either dropped or a blank: a blank leaves nothing in an empty text.
        const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_KD);
        const bool isBlank = std::any_of(decomposed.begin(), decomposed.end(), [](QChar d) {
            const auto category = d.category();
            return category == QChar::Other_Control || category == QChar::Separator_Space ||
                   category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        });
        result.kind = isBlank ? FoldedChar::Blank : FoldedChar::Text;
        return result;
    }
    if (folded.size() > 3 || folded.contains(u' ')) {
        result.kind = FoldedChar::Slow;
        return result;
    }
    result.kind = FoldedChar::Text;
    result.size = static_cast<quint8>(folded.size());
    for (qsizetype i = 0; i < folded.size(); ++i)
        result.text[i] = folded.at(i).unicode();
    return result;
}

// Appends `text` folded (see FoldForSearch) to `out`.
void appendFolded(QString &out, QStringView text)
{
    // One table per thread, filled as characters are met.
    thread_local std::vector<FoldedChar> table(0x10000);
    FoldedWriter writer(out, text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            if (c <= u' ' || c == 0x7f)
                writer.blank();
            else
                writer.append(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
            continue;
        }
        FoldedChar &folded = table[c];
        if (folded.kind == FoldedChar::Unknown)
            folded = foldChar(c);
        switch (folded.kind) {
        case FoldedChar::Text:
            for (quint8 k = 0; k < folded.size; ++k)
                writer.append(folded.text[k]);
            break;
        case FoldedChar::Blank:
            writer.blank();
            break;
        default: {
            // A surrogate pair, or a character that decomposes into many.
            qsizetype length = 1;
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                length = 2;
            writer.appendSlowly(text.sliced(i, length));
            i += length - 1;
            break;
        }
        }
    }
}

// The last component of a program file name, written with either separator.
QStringView fileNamePart(QStringView path)
{
    qsizetype start = path.size();
    while (start > 0 && path[start - 1] != u'/' && path[start - 1] != u'\\')
        --start;
    return path.sliced(start);
}

bool startsWord(QStringView text, qsizetype at)
{
    return at == 0 || !text[at - 1].isLetterOrNumber();
}

// Whether `word` occurs in `text` at `at`.
bool occursAt(QStringView text, qsizetype at, QStringView word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (text[at + i] != word[i])
            return false;
    }
    return true;
}

// Where `word` first occurs in `text`, -1 when it does not: plain comparisons, which
// beat a general search in a name a few dozen characters long.
qsizetype findInShort(QStringView text, QStringView word)
{
    const qsizetype last = text.size() - word.size();
    for (qsizetype at = 0; at <= last; ++at) {
        if (text[at] == word[0] && occursAt(text, at, word))
            return at;
    }
    return -1;
}

// Whether `word` occurs in `text` at the start of one of its words.
bool hasWordStarting(QStringView text, QStringView word)
{
    const qsizetype last = text.size() - word.size();
    for (qsizetype at = 0; at <= last; ++at) {
        if (text[at] == word[0] && startsWord(text, at) && occursAt(text, at, word))
            return true;
    }
    return false;
}

// Told apart by their exact class, which is much quicker than a failing dynamic_cast
// over a hundred thousand entries; no class derives from TGame.
bool isGame(const TGameEntry &entry)
{
    return typeid(entry) == typeid(TGame);
}

} // namespace

QString FoldForSearch(QStringView text)
{
    QString folded;
    appendFolded(folded, text);
    return folded;
}

void GameSearchIndex::clear()
{
    // The buffers keep their room for the next build: the index of a large catalogue
    // is built again soon after it was cleared, and fresh memory costs more to fill.
    m_games.clear();
    m_categories.clear();
    m_categoryKeys.clear();
    m_text.resize(0);
    m_starts.clear();
    m_nameLengths.clear();
    m_order.clear();
    m_positions.clear();
    m_lastQuery.clear();
    m_lastMatches.clear();
}

void GameSearchIndex::build(TGameList &root)
{
    clear();

    // What the games are sorted by: the first 24 characters of the folded name packed
    // into six numbers, which decide nearly every comparison without reading names.
    static constexpr int KeyWords = 6;
    static constexpr qsizetype KeyChars = KeyWords * 4;
    struct SortKey
    {
        quint64 key[KeyWords];
        int record;
    };
    // The buffers keep their room from the last build (clear() keeps it), which the
    // catalogue, changed or not, mostly fills again.
    std::vector<SortKey> keys;
    keys.reserve(m_games.capacity());

    // Depth first, without recursion: the editors may nest categories deeper than a
    // read does. The records are written in the catalogue's order, which reads the
    // entries where they lie in memory.
    struct Level
    {
        TGameList *list;
        int category;
        size_t next;
    };
    std::vector<Level> stack{{&root, -1, 0}};
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next >= level.list->Entries.size()) {
            stack.pop_back();
            continue;
        }
        TGameEntry *entry = level.list->Entries[level.next++].get();
        if (isGame(*entry)) {
            auto *game = static_cast<TGame *>(entry);
            const qsizetype start = m_text.size();
            appendFolded(m_text, game->Name);
            const qsizetype nameLength = m_text.size() - start;
            m_text.append(QChar(FieldEnd));
            appendFolded(m_text, fileNamePart(game->FileName));
            m_text.append(QChar(FieldEnd));

            SortKey key{{}, static_cast<int>(m_games.size())};
            const char16_t *name = reinterpret_cast<const char16_t *>(m_text.constData()) + start;
            for (qsizetype k = 0; k < KeyChars; ++k)
                key.key[k / 4] = (key.key[k / 4] << 16) | (k < nameLength ? name[k] : 0u);
            keys.push_back(key);
            m_games.push_back({game, level.list, level.category});
            m_starts.push_back(start);
            m_nameLengths.push_back(nameLength);
        } else if (auto *list = dynamic_cast<TGameList *>(entry)) {
            Category category{list, {}};
            QString key = FoldForSearch(list->Name);
            if (level.category >= 0) {
                category.path = m_categories[static_cast<size_t>(level.category)].path;
                key = m_categoryKeys[static_cast<size_t>(level.category)] + u' ' + key;
            }
            category.path.append(list->Name);
            m_categories.push_back(std::move(category));
            m_categoryKeys.push_back(std::move(key));
            stack.push_back({list, static_cast<int>(m_categories.size()) - 1, 0});
        }
    }
    m_starts.push_back(m_text.size());

    // The order of the names, in which a search lists each rank; equal names keep the
    // catalogue's order.
    const char16_t *text = reinterpret_cast<const char16_t *>(m_text.constData());
    std::sort(keys.begin(), keys.end(), [this, text](const SortKey &x, const SortKey &y) {
        for (int k = 0; k < KeyWords; ++k) {
            if (x.key[k] != y.key[k])
                return x.key[k] < y.key[k];
        }
        // The first characters are equal (or both names shorter and equal).
        const qsizetype lx = m_nameLengths[size_t(x.record)];
        const qsizetype ly = m_nameLengths[size_t(y.record)];
        const char16_t *a = text + m_starts[size_t(x.record)];
        const char16_t *b = text + m_starts[size_t(y.record)];
        for (qsizetype i = KeyChars; i < std::min(lx, ly); ++i) {
            if (a[i] != b[i])
                return a[i] < b[i];
        }
        if (lx != ly)
            return lx < ly;
        return x.record < y.record;
    });
    m_order.resize(keys.size());
    m_positions.resize(keys.size());
    for (size_t position = 0; position < keys.size(); ++position) {
        m_order[position] = keys[position].record;
        m_positions[size_t(keys[position].record)] = static_cast<int>(position);
    }
}

const GameSearchIndex::Category *GameSearchIndex::category(const Game &game) const
{
    return game.category < 0 ? nullptr : &m_categories[static_cast<size_t>(game.category)];
}

int GameSearchIndex::depth(const Game &game) const
{
    const Category *found = category(game);
    return found ? static_cast<int>(found->path.size()) : 0;
}

QString GameSearchIndex::categoryPath(const Game &game) const
{
    const Category *found = category(game);
    return found ? found->path.join(u" › "_s) : QString();
}

QStringView GameSearchIndex::recordText(int record) const
{
    const auto r = static_cast<size_t>(record);
    return QStringView(m_text).sliced(m_starts[r], m_starts[r + 1] - m_starts[r]);
}

QStringView GameSearchIndex::nameKey(int record) const
{
    const auto r = static_cast<size_t>(record);
    return QStringView(m_text).sliced(m_starts[r], m_nameLengths[r]);
}

// A typed word, with what it needs to be looked for quickly.
struct GameSearchIndex::Word
{
    QString text;
    QStringMatcher matcher;
    // Per category: whether its folded path holds the word.
    std::vector<char> inCategory;

    // Where the word is found in `haystack` from `from` on; -1: nowhere.
    qsizetype find(QStringView haystack, qsizetype from) const
    {
        // A single character is looked for as such, which is quicker.
        return text.size() == 1 ? haystack.indexOf(text.front(), from)
                                : matcher.indexIn(haystack, from);
    }
};

bool GameSearchIndex::matches(int record, const std::vector<Word> &words, size_t from) const
{
    const QStringView text = recordText(record);
    const int category = m_games[static_cast<size_t>(record)].category;
    for (size_t w = from; w < words.size(); ++w) {
        const Word &word = words[w];
        if (category >= 0 && word.inCategory[static_cast<size_t>(category)])
            continue;
        if (word.find(text, 0) < 0)
            return false;
    }
    return true;
}

SearchRank GameSearchIndex::rankOf(int record, const QString &query,
                                   const std::vector<Word> &words) const
{
    const QStringView name = nameKey(record);
    if (query.size() <= name.size() && occursAt(name, 0, query))
        return SearchRank::NamePrefix;
    bool wordStarts = true;
    for (const Word &word : words) {
        if (findInShort(name, word.text) < 0)
            return SearchRank::Elsewhere;
        wordStarts = wordStarts && hasWordStarting(name, word.text);
    }
    return wordStarts ? SearchRank::WordStarts : SearchRank::InName;
}

std::vector<GameSearchIndex::Hit> GameSearchIndex::search(QStringView text)
{
    const QString query = FoldForSearch(text);
    if (query.isEmpty()) {
        m_lastQuery.clear();
        m_lastMatches.clear();
        return {};
    }
    QStringList typed = query.split(u' ', Qt::SkipEmptyParts);
    // The longest word first: it is the rarest, as a rule.
    std::stable_sort(typed.begin(), typed.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    std::vector<Word> words;
    words.reserve(size_t(typed.size()));
    for (const QString &t : typed) {
        Word word{t, QStringMatcher(t), std::vector<char>(m_categoryKeys.size())};
        for (size_t c = 0; c < m_categoryKeys.size(); ++c)
            word.inCategory[c] = m_categoryKeys[c].contains(t);
        words.push_back(std::move(word));
    }

    std::vector<int> matched;
    if (!m_lastQuery.isEmpty() && query.startsWith(m_lastQuery)) {
        // Every word of the longer text holds a word of the shorter one: only what the
        // previous search found can match.
        for (const int record : m_lastMatches) {
            if (matches(record, words, 0))
                matched.push_back(record);
        }
    } else {
        // The first word through the whole text at once, with the categories that hold
        // it; the other words only in the games found so.
        const Word &first = words.front();
        const QStringView all(m_text);
        qsizetype hit = first.find(all, 0);
        const int count = size();
        for (int record = 0; record < count; ++record) {
            const qsizetype end = m_starts[size_t(record) + 1];
            bool found = false;
            if (hit >= 0 && hit < end) {
                found = true;
                hit = first.find(all, end);
            } else {
                const int category = m_games[size_t(record)].category;
                found = category >= 0 && first.inCategory[size_t(category)];
            }
            if (found && matches(record, words, 1))
                matched.push_back(record);
        }
    }

    // Ranked in the catalogue's order, which reads the names where they lie; then put
    // in the order of the names: a few matches sorted by their places in it, many
    // picked out while that order is walked.
    std::vector<quint8> rankOfRecord(m_games.size()); // the rank + 1; 0: no match
    for (const int record : matched)
        rankOfRecord[size_t(record)] = quint8(int(rankOf(record, query, words)) + 1);
    std::vector<int> inOrder;
    if (matched.size() * 16 < m_order.size()) {
        inOrder = matched;
        std::sort(inOrder.begin(), inOrder.end(),
                  [this](int a, int b) { return m_positions[size_t(a)] < m_positions[size_t(b)]; });
    } else {
        inOrder.reserve(matched.size());
        for (const int record : m_order) {
            if (rankOfRecord[size_t(record)])
                inOrder.push_back(record);
        }
    }
    std::vector<Hit> ranks[4];
    for (const int record : inOrder) {
        const int rank = rankOfRecord[size_t(record)] - 1;
        ranks[rank].push_back({record, SearchRank(rank)});
    }
    std::vector<Hit> hits;
    hits.reserve(matched.size());
    for (const auto &rank : ranks)
        hits.insert(hits.end(), rank.begin(), rank.end());

    m_lastQuery = query;
    m_lastMatches = std::move(matched);
    return hits;
}
