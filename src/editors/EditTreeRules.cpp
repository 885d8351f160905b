#include "editors/EditTreeRules.h"

#include "editors/CatalogueTreeModel.h"

TreePlace InsertPlace(const TCatalogueTreeModel &tree, const QModelIndex &selected)
{
    if (!tree.entry(selected))
        return {QModelIndex(), tree.rowCount()};
    if (tree.category(selected))
        return {selected, tree.rowCount(selected)};
    return {selected.parent(), selected.row()};
}

std::optional<int> MoveButtonTarget(int tag, int index, int count)
{
    if (index < 0 || index >= count)
        return std::nullopt;
    if (tag == 0)
        return index == 0 ? std::nullopt : std::optional<int>(index - 1);
    if (index >= count - 1)
        return std::nullopt;
    return index + 2;
}

std::optional<TreePlace> DropPlace(const TCatalogueTreeModel &tree, const QModelIndex &dragged,
                                   const QModelIndex &target)
{
    if (!tree.entry(dragged))
        return std::nullopt;
    if (!tree.entry(target))
        return TreePlace{QModelIndex(), tree.rowCount()};
    if (tree.isWithin(target, dragged))
        return std::nullopt;
    if (tree.category(target))
        return TreePlace{target, tree.rowCount(target)};
    return TreePlace{target.parent(), target.row()};
}

AutoScroll AutoScrollDirection(int y, int height)
{
    if (y < AutoScrollZone)
        return AutoScroll::Up;
    if (height - y < AutoScrollZone)
        return AutoScroll::Down;
    return AutoScroll::None;
}
