#include "catalogue/GameSearch.h"

#include "catalogue/GameClasses.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Ends the name, the category path and the file name inside a record. Folded text never
// holds it (control characters become blanks), so no typed word matches across fields.
constexpr char16_t FieldEnd = u'\n';

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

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

// Appends characters, turning every run of blanks into one blank between words.
class FoldedText
{
public:
    explicit FoldedText(qsizetype capacity) { m_text.reserve(capacity); }

    void blank() { m_pendingBlank = !m_text.isEmpty(); }
    void append(QChar c)
    {
        if (m_pendingBlank)
            m_text += u' ';
        m_pendingBlank = false;
        m_text += c;
    }
    void append(QStringView text)
    {
        for (QChar c : text)
            append(c);
    }
    QString take() { return std::move(m_text); }

private:
    QString m_text;
    bool m_pendingBlank = false;
};

// The last component of a program file name, written with either separator.
QStringView fileNamePart(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}

bool startsWord(QStringView text, qsizetype at)
{
    return at == 0 || !text[at - 1].isLetterOrNumber();
}

// Whether `word` occurs in `text` at the start of one of its words.
bool hasWordStarting(QStringView text, QStringView word)
{
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (startsWord(text, at))
            return true;
    }
    return false;
}

} // namespace

QString FoldForSearch(QStringView text)
{
    FoldedText out(text.size());
    if (isAscii(text)) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u <= u' ' || u == 0x7f)
                out.blank();
            else
                out.append(QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u));
        }
        return out.take();
    }

    const QString decomposed =
        text.toString().normalized(QString::NormalizationForm_KD).toCaseFolded();
    for (QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format: // soft hyphens, joiners
            continue;
        case QChar::Other_Control:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            out.blank();
            continue;
        default:
            break;
        }
        if (const QStringView plain = plainSpelling(c.unicode()); !plain.isEmpty())
            out.append(plain);
        else
            out.append(c);
    }
    return out.take();
}

void GameSearchIndex::clear()
{
    m_games.clear();
    m_categories.clear();
    m_text.clear();
    m_starts.clear();
    m_nameLengths.clear();
    m_lastQuery.clear();
    m_lastMatches.clear();
}

void GameSearchIndex::build(TGameList &root)
{
    clear();

    struct Found
    {
        Game game;
        QString name;
    };
    std::vector<Found> found;
    std::vector<QString> categoryKeys; // the folded path of each category

    // Depth first, without recursion: the editors may nest categories deeper than a
    // read does.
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
        if (auto *game = dynamic_cast<TGame *>(entry)) {
            found.push_back({{game, level.list, level.category}, FoldForSearch(game->Name)});
        } else if (auto *list = dynamic_cast<TGameList *>(entry)) {
            Category category{list, {}};
            QString key = FoldForSearch(list->Name);
            if (level.category >= 0) {
                category.path = m_categories[static_cast<size_t>(level.category)].path;
                key = categoryKeys[static_cast<size_t>(level.category)] + u' ' + key;
            }
            category.path.append(list->Name);
            m_categories.push_back(std::move(category));
            categoryKeys.push_back(std::move(key));
            stack.push_back({list, static_cast<int>(m_categories.size()) - 1, 0});
        }
    }

    // In the order of the names, so that a search lists each rank in that order without
    // sorting; equal names keep the catalogue's order.
    std::vector<int> order(found.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&found](int a, int b) {
        return QStringView(found[size_t(a)].name) < QStringView(found[size_t(b)].name);
    });

    qsizetype total = 0;
    for (const Found &f : found) {
        total += f.name.size() + 3 + f.game.game->FileName.size();
        if (f.game.category >= 0)
            total += categoryKeys[size_t(f.game.category)].size();
    }
    m_text.reserve(total);
    m_games.reserve(found.size());
    m_starts.reserve(found.size() + 1);
    m_nameLengths.reserve(found.size());
    for (const int i : order) {
        const Found &f = found[size_t(i)];
        m_games.push_back(f.game);
        m_starts.push_back(m_text.size());
        m_nameLengths.push_back(f.name.size());
        m_text += f.name;
        m_text += FieldEnd;
        if (f.game.category >= 0)
            m_text += categoryKeys[size_t(f.game.category)];
        m_text += FieldEnd;
        m_text += FoldForSearch(fileNamePart(f.game.game->FileName));
        m_text += FieldEnd;
    }
    m_starts.push_back(m_text.size());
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

bool GameSearchIndex::matches(int record, const QStringList &words) const
{
    const QStringView text = recordText(record);
    return std::all_of(words.begin(), words.end(),
                       [text](const QString &word) { return text.contains(word); });
}

SearchRank GameSearchIndex::rankOf(int record, const QString &query, const QStringList &words) const
{
    const QStringView name = nameKey(record);
    if (name.startsWith(query))
        return SearchRank::NamePrefix;
    bool wordStarts = true;
    for (const QString &word : words) {
        if (!name.contains(word))
            return SearchRank::Elsewhere;
        wordStarts = wordStarts && hasWordStarting(name, word);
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
    QStringList words = query.split(u' ', Qt::SkipEmptyParts);

    std::vector<int> matched;
    if (!m_lastQuery.isEmpty() && query.startsWith(m_lastQuery)) {
        // Every word of the longer text holds a word of the shorter one: only what the
        // previous search found can match.
        for (const int record : m_lastMatches) {
            if (matches(record, words))
                matched.push_back(record);
        }
    } else {
        // The longest word through the whole text at once; the others only in the
        // records where it was found.
        std::stable_sort(words.begin(), words.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        const QString &first = words.first();
        const QStringList others = words.mid(1);
        const QStringView all(m_text);
        size_t record = 0;
        for (qsizetype at = all.indexOf(first); at >= 0;) {
            while (m_starts[record + 1] <= at)
                ++record;
            if (others.isEmpty() || matches(static_cast<int>(record), others))
                matched.push_back(static_cast<int>(record));
            at = all.indexOf(first, m_starts[record + 1]);
        }
    }

    std::vector<Hit> ranks[4];
    for (const int record : matched) {
        const SearchRank rank = rankOf(record, query, words);
        ranks[static_cast<int>(rank)].push_back({record, rank});
    }
    std::vector<Hit> hits;
    hits.reserve(matched.size());
    for (const auto &rank : ranks)
        hits.insert(hits.end(), rank.begin(), rank.end());

    m_lastQuery = query;
    m_lastMatches = std::move(matched);
    return hits;
}
