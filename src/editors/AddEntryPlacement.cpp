#include "editors/AddEntryPlacement.h"

#include "catalogue/GameClasses.h"
#include "editors/CatalogueTreeModel.h"

#include <QModelIndex>

#include <algorithm>

namespace {

int indexIn(const TGameList &list, const TGameEntry *entry, int fallback)
{
    const auto found = std::find_if(list.Entries.begin(), list.Entries.end(),
                                    [entry](const auto &own) { return own.get() == entry; });
    return found == list.Entries.end() ? fallback : int(found - list.Entries.begin());
}

} // namespace

AddTarget ChooseAddTarget(const TCatalogueTreeModel &tree, const QModelIndex &selected,
                          AddPosition position)
{
    AddTarget target;
    TGameEntry *entry = tree.entry(selected);
    if (!entry) {
        target.list = tree.rootList();
        target.index = target.list ? target.list->Count() : 0;
        return target;
    }
    if (TGameList *category = tree.category(selected);
        category && position == AddPosition::SubItem) {
        target.list = category;
        target.index = 0;
        target.depth = tree.parentListDepth(selected) + 1;
        return target;
    }
    target.list = tree.parentList(selected);
    target.depth = tree.parentListDepth(selected);
    // The node's row equals the entry's index while the tree mirrors the catalogue.
    target.index = std::min(indexIn(*target.list, entry, selected.row()), target.list->Count());
    if (position != AddPosition::Above)
        target.index = std::min(target.index + 1, target.list->Count());
    return target;
}

int ReselectAfterAdd(int remembered, AddPosition position, int autoSort, const QString &newName,
                     const QString &rememberedText)
{
    if (remembered < 0 || position == AddPosition::SubItem || autoSort != 1)
        return remembered;
    // QString's operator< compares the UTF-16 code units.
    if (newName < rememberedText || position == AddPosition::Above)
        return remembered + 1;
    return remembered;
}
