#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class TGame;
class TGameList;

// Text as the search compares it: accents removed (compatibility decomposition, the
// combining marks dropped, and the few Latin letters that do not decompose, such as
// "ø" and "ß", spelled plainly), case folded, every run of blanks and control
// characters made one blank, no blank at either end. "  Æon  Flüx " gives "aeon flux".
QString FoldForSearch(QStringView text);

// How well a game matches what was typed, best first.
enum class SearchRank {
    NamePrefix, // the name starts with the typed text
    WordStarts, // every typed word starts a word of the name
    InName,     // every typed word is somewhere in the name
    Elsewhere,  // some word is found only in the category path or the program file name
};

// Every game of a catalogue with its text folded once, so that each keystroke only
// compares. A game matches when every typed word is found in its name, its category
// path or the name of its program file; the results come best rank first, and within
// a rank in the order of the names. Empty text matches nothing.
//
// The index refers to the catalogue's entries: clear it before they are freed, and
// build it again after the catalogue changed.
class GameSearchIndex
{
public:
    struct Game
    {
        TGame *game = nullptr;
        TGameList *list = nullptr; // the list that holds the game
        int category = -1;         // that list, as category() finds it; -1: the root
    };
    struct Category
    {
        TGameList *list = nullptr;
        // The names from the top-level category down to this one.
        QStringList path;
    };

    // Indexes every game of `root` and of the categories below it, to any depth.
    void build(TGameList &root);
    void clear();
    bool isEmpty() const { return m_games.empty(); }
    int size() const { return static_cast<int>(m_games.size()); }

    // The games in the catalogue's order; search() answers with these positions.
    const Game &game(int index) const { return m_games[static_cast<size_t>(index)]; }
    const Category *category(const Game &game) const;
    // How deep the list holding the game lies: 0 the root, 1 a top-level category, ...
    int depth(const Game &game) const;
    // The category path joined with " › " (empty for a game of the root).
    QString categoryPath(const Game &game) const;

    struct Hit
    {
        int game;
        SearchRank rank;
    };
    // The games matching `text`, best first. A search for text that extends the
    // previous search's text looks only at what that search found.
    std::vector<Hit> search(QStringView text);

private:
    struct Word;
    // Whether the words from `from` on are found in the game's record or category path.
    bool matches(int record, const std::vector<Word> &words, size_t from) const;
    SearchRank rankOf(int record, const QString &query, const std::vector<Word> &words) const;
    QStringView nameKey(int record) const;
    QStringView recordText(int record) const;

    std::vector<Game> m_games;
    std::vector<Category> m_categories;
    // The folded path of each category, from the top-level category down.
    std::vector<QString> m_categoryKeys;
    // The folded keys of every game, one record per game in the order of m_games:
    // name, '\n', program file name, '\n'. The record of game i starts at m_starts[i];
    // its name is m_nameLengths[i] long.
    QString m_text;
    std::vector<qsizetype> m_starts;
    std::vector<qsizetype> m_nameLengths;
    // The games in the order of their folded names (m_order: position -> game), and
    // each game's position in it.
    std::vector<int> m_order;
    std::vector<int> m_positions;

    // The previous search: its folded text and every game it found, in index order.
    QString m_lastQuery;
    std::vector<int> m_lastMatches;
};
