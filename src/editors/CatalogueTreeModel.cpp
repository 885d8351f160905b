#include "editors/CatalogueTreeModel.h"

#include "catalogue/GameClasses.h"

#include <QPixmap>

TCatalogueTreeModel::TCatalogueTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

TCatalogueTreeModel::~TCatalogueTreeModel() = default;

void TCatalogueTreeModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    endResetModel();
}

void TCatalogueTreeModel::FillTreeFromList(TGameList &list)
{
    beginResetModel();
    m_nodes.clear();
    fill(list, nullptr, 0, 0);
    endResetModel();
}

TCatalogueTreeModel::Node *TCatalogueTreeModel::fill(TGameList &list, Node *parent, int row,
                                                     int depth)
{
    auto owned = std::make_unique<Node>();
    Node *node = owned.get();
    m_nodes.push_back(std::move(owned));
    node->list = &list;
    node->parent = parent;
    node->row = row;
    node->depth = depth;
    node->rows.resize(list.Entries.size());
    // The catalogue is a tree of owned entries, so this recursion ends; its depth is
    // that of the catalogue in memory.
    for (size_t i = 0; i < list.Entries.size(); ++i) {
        TGameEntry *entry = list.Entries[i].get();
        node->rows[i].entry = entry;
        ++node->descendants;
        if (auto *category = dynamic_cast<TGameList *>(entry)) {
            Node *sub = fill(*category, node, int(i), depth + 1);
            node->rows[i].category = sub;
            node->descendants += sub->descendants;
        }
    }
    return node;
}

TGameList *TCatalogueTreeModel::rootList() const
{
    return m_nodes.empty() ? nullptr : m_nodes.front()->list;
}

TCatalogueTreeModel::Node *TCatalogueTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<Node *>(index.internalPointer());
}

const TCatalogueTreeModel::Row *TCatalogueTreeModel::rowOf(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    if (!node || index.row() < 0 || size_t(index.row()) >= node->rows.size())
        return nullptr;
    return &node->rows[size_t(index.row())];
}

TGameEntry *TCatalogueTreeModel::entry(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    return row ? row->entry : nullptr;
}

TGameList *TCatalogueTreeModel::category(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    return row && row->category ? row->category->list : nullptr;
}

TGameList *TCatalogueTreeModel::parentList(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->list : nullptr;
}

int TCatalogueTreeModel::parentListDepth(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->depth : -1;
}

int TCatalogueTreeModel::nodeCount() const
{
    return m_nodes.empty() ? 0 : m_nodes.front()->descendants;
}

int TCatalogueTreeModel::positionOfList(const Node *node) const
{
    // The filled list has no node of its own: its first row is at position 0.
    if (!node->parent)
        return -1;
    const Node *parent = node->parent;
    int position = positionOfList(parent) + 1 + node->row;
    for (int i = 0; i < node->row; ++i) {
        if (const Node *before = parent->rows[size_t(i)].category)
            position += before->descendants;
    }
    return position;
}

int TCatalogueTreeModel::absoluteIndex(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    if (!node || !rowOf(index))
        return -1;
    int position = positionOfList(node) + 1 + index.row();
    for (int i = 0; i < index.row(); ++i) {
        if (const Node *before = node->rows[size_t(i)].category)
            position += before->descendants;
    }
    return position;
}

QModelIndex TCatalogueTreeModel::indexAtAbsolute(int position) const
{
    if (position < 0 || position >= nodeCount())
        return {};
    const Node *node = m_nodes.front().get();
    for (;;) {
        for (size_t i = 0; i < node->rows.size(); ++i) {
            if (position == 0)
                return createIndex(int(i), 0, node);
            --position;
            const Node *sub = node->rows[i].category;
            const int below = sub ? sub->descendants : 0;
            if (position < below) {
                node = sub;
                break;
            }
            position -= below;
        }
    }
}

QModelIndex TCatalogueTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (m_nodes.empty() || column != 0 || row < 0)
        return {};
    const Node *node = m_nodes.front().get();
    if (parent.isValid()) {
        const Row *parentRow = rowOf(parent);
        node = parentRow ? parentRow->category : nullptr;
    }
    if (!node || size_t(row) >= node->rows.size())
        return {};
    return createIndex(row, 0, node);
}

QModelIndex TCatalogueTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    if (!node || !node->parent)
        return {};
    return createIndex(node->row, 0, node->parent);
}

int TCatalogueTreeModel::rowCount(const QModelIndex &parent) const
{
    if (m_nodes.empty())
        return 0;
    if (!parent.isValid())
        return int(m_nodes.front()->rows.size());
    if (parent.column() != 0)
        return 0;
    const Row *row = rowOf(parent);
    return row && row->category ? int(row->category->rows.size()) : 0;
}

int TCatalogueTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TCatalogueTreeModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row *row = rowOf(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->entry->Name;
    case Qt::DecorationRole:
        if (row->icon.isNull()) {
            const QImage &image = row->entry->SmallIcon.image();
            if (!image.isNull())
                row->icon = QIcon(QPixmap::fromImage(image));
        }
        return row->icon;
    default:
        return {};
    }
}

Qt::ItemFlags TCatalogueTreeModel::flags(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!row->category)
        result |= Qt::ItemNeverHasChildren;
    return result;
}
