#pragma once

#include <QString>

class QModelIndex;
class TCatalogueTreeModel;
class TGameEntry;
class TGameList;

// Where the Add Entry dialog puts a new entry, relative to the selected node.
enum class AddPosition { Above, Below, SubItem };

struct AddTarget
{
    TGameList *list = nullptr; // nullptr: the tree shows no catalogue
    int index = 0;             // the new entry's index in `list`
    int depth = 0;             // the reading depth of `list` (0: the root list)
};

// The list and index for a new entry:
//   no node selected: the end of the tree's root list;
//   SubItem on a category: that category, index 0 (its new first entry);
//   otherwise: the list that holds the selected entry, at the entry's index for
//   Above, one further for Below (Below the last entry appends).
// The entry's index is looked up in its list as it is now, so an entry inserted into
// the list since the tree was filled does not shift the place.
AddTarget ChooseAddTarget(const TCatalogueTreeModel &tree, const QModelIndex &selected,
                          AddPosition position);

// The absolute index of the node to select once the tree is filled again after "Add":
// `remembered` (the selected node's absolute index before; -1: none) as it stands,
// except that with AutoSort on and SubItem off it is one further when the new name
// sorts before the remembered node's text (comparing UTF-16 code units), or else when
// the entry went above that node. -1 stays -1.
int ReselectAfterAdd(int remembered, AddPosition position, int autoSort, const QString &newName,
                     const QString &rememberedText);
