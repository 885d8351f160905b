#pragma once

#include <QModelIndex>

#include <optional>

class TCatalogueTreeModel;

// The rules by which the Edit Gamelists dialog places entries in its tree. The tree
// mirrors the working copy, so each place is both a node's and an entry's.

// A place among the children of `parent` (the invalid index: the top level). `row`
// counts as MoveEntry's to-index does: positions before the moved entry is taken out.
struct TreePlace
{
    QModelIndex parent;
    int row = 0;
};

// Where "Insert New Game" and "Insert New Category" put the new entry:
//   no node selected: the end of the top level;
//   a category selected: the end of that category;
//   a game selected: the game's list at the game's index (just before it).
TreePlace InsertPlace(const TCatalogueTreeModel &tree, const QModelIndex &selected);

// The move buttons: tag 0 up, tag 1 down. For the entry at `index` of a list of
// `count` entries, MoveEntry's to-index within the same list, or nothing when the
// entry stays: up from 0 and down from the last do nothing; up goes to index - 1;
// down to index + 2 counted before removal, which is index + 1 afterwards (from the
// second to last, the end of the list).
std::optional<int> MoveButtonTarget(int tag, int index, int count);

// Where a node dragged onto `target` goes:
//   no node under the pointer: the end of the top level;
//   a category: the end of that category;
//   a game: the game's list at the game's index, counted before removal, so that the
//   entry lands just before that game.
// Nothing when the dragged node is not a node of the tree, or when the target is the
// dragged node itself or lies inside it (a category cannot go into itself).
std::optional<TreePlace> DropPlace(const TCatalogueTreeModel &tree, const QModelIndex &dragged,
                                   const QModelIndex &target);

// While a node is dragged, the tree scrolls in the zones of this many pixels along its
// top and bottom edges, one line per tick of a timer of this interval.
inline constexpr int AutoScrollZone = 15;
inline constexpr int AutoScrollIntervalMs = 100;

enum class AutoScroll { None, Up, Down };
// For the pointer at `y` in a tree of the given height: Up while it is less than
// AutoScrollZone pixels below the top edge, Down while the height minus y is less
// than AutoScrollZone, else None.
AutoScroll AutoScrollDirection(int y, int height);
