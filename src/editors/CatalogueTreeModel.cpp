#include "editors/CatalogueTreeModel.h"

#include "catalogue/GameClasses.h"
#include "platform/KelvaroError.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QPixmap>

using namespace Qt::StringLiterals;

const QString TCatalogueTreeModel::NodeMimeType = u"application/x-kelvaro-catalogue-node"_s;

TCatalogueTreeModel::TCatalogueTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

TCatalogueTreeModel::~TCatalogueTreeModel() = default;

void TCatalogueTreeModel::clear()
{
    beginResetModel();
    m_root.reset();
    endResetModel();
}

void TCatalogueTreeModel::FillTreeFromList(TGameList &list)
{
    beginResetModel();
    m_root = fill(list, nullptr, 0, 0);
    endResetModel();
}

std::unique_ptr<TCatalogueTreeModel::Node> TCatalogueTreeModel::fill(TGameList &list, Node *parent,
                                                                     int row, int depth)
{
    auto node = std::make_unique<Node>();
    node->list = &list;
    node->parent = parent;
    node->row = row;
    node->depth = depth;
    node->rows.resize(list.Entries.size());
    // The catalogue is a tree of owned entries, so this recursion ends; its depth is
    // that of the catalogue in memory.
    for (size_t i = 0; i < list.Entries.size(); ++i) {
        TGameEntry *entry = list.Entries[i].get();
        Row &own = node->rows[i];
        own.entry = entry;
        ++node->descendants;
        if (auto *category = dynamic_cast<TGameList *>(entry)) {
            own.category = fill(*category, node.get(), int(i), depth + 1);
            node->descendants += own.category->descendants;
        }
    }
    return node;
}

TGameList *TCatalogueTreeModel::rootList() const
{
    return m_root ? m_root->list : nullptr;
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

TCatalogueTreeModel::Node *TCatalogueTreeModel::childrenOf(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root.get();
    const Row *row = rowOf(parent);
    return row ? row->category.get() : nullptr;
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

TGameList *TCatalogueTreeModel::listOf(const QModelIndex &parent) const
{
    const Node *node = childrenOf(parent);
    return node ? node->list : nullptr;
}

int TCatalogueTreeModel::nodeCount() const
{
    return m_root ? m_root->descendants : 0;
}

int TCatalogueTreeModel::positionOfList(const Node *node) const
{
    // The filled list has no node of its own: its first row is at position 0.
    if (!node->parent)
        return -1;
    const Node *parent = node->parent;
    int position = positionOfList(parent) + 1 + node->row;
    for (int i = 0; i < node->row; ++i) {
        if (const Node *before = parent->rows[size_t(i)].category.get())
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
        if (const Node *before = node->rows[size_t(i)].category.get())
            position += before->descendants;
    }
    return position;
}

QModelIndex TCatalogueTreeModel::indexAtAbsolute(int position) const
{
    if (position < 0 || position >= nodeCount())
        return {};
    const Node *node = m_root.get();
    for (;;) {
        for (size_t i = 0; i < node->rows.size(); ++i) {
            if (position == 0)
                return createIndex(int(i), 0, node);
            --position;
            const Node *sub = node->rows[i].category.get();
            const int below = sub ? sub->descendants : 0;
            if (position < below) {
                node = sub;
                break;
            }
            position -= below;
        }
    }
}

bool TCatalogueTreeModel::isWithin(const QModelIndex &index, const QModelIndex &ancestor) const
{
    const Row *ancestorRow = rowOf(ancestor);
    if (!rowOf(index) || !ancestorRow)
        return false;
    if (nodeOf(index) == nodeOf(ancestor) && index.row() == ancestor.row())
        return true;
    const Node *within = ancestorRow->category.get();
    for (const Node *node = nodeOf(index); within && node; node = node->parent) {
        if (node == within)
            return true;
    }
    return false;
}

// ---- editing ----

void TCatalogueTreeModel::renumber(Node &node, int from, int to)
{
    for (int i = std::max(from, 0); i < to && size_t(i) < node.rows.size(); ++i) {
        if (Node *sub = node.rows[size_t(i)].category.get())
            sub->row = i;
    }
}

void TCatalogueTreeModel::addDescendants(Node *node, int count)
{
    for (; node; node = node->parent)
        node->descendants += count;
}

void TCatalogueTreeModel::setDepth(Node &node, int depth)
{
    if (node.depth == depth)
        return;
    node.depth = depth;
    for (Row &row : node.rows) {
        if (row.category)
            setDepth(*row.category, depth + 1);
    }
}

QModelIndex TCatalogueTreeModel::insertEntry(const QModelIndex &parent, int row,
                                             std::unique_ptr<TGameEntry> entry)
{
    Node *node = childrenOf(parent);
    if (!node)
        throw KelvaroError(u"The entry cannot be inserted there"_s);
    if (row < 0 || size_t(row) > node->rows.size())
        throw ListIndexError(row);

    TGameEntry *inserted = entry.get();
    Row own;
    own.entry = inserted;
    if (auto *category = dynamic_cast<TGameList *>(inserted))
        own.category = fill(*category, node, row, node->depth + 1);
    const int added = 1 + (own.category ? own.category->descendants : 0);

    // The list checks the index first; nothing has changed when it refuses.
    node->list->Insert(std::move(entry), row);
    beginInsertRows(parent, row, row);
    node->rows.insert(node->rows.begin() + row, std::move(own));
    renumber(*node, row, int(node->rows.size()));
    addDescendants(node, added);
    endInsertRows();
    return createIndex(row, 0, node);
}

void TCatalogueTreeModel::removeEntry(const QModelIndex &index)
{
    Node *node = nodeOf(index);
    if (!node || !rowOf(index))
        return;
    const int row = index.row();
    // The node's subtree and the entry live until the views have let go of them.
    Row removed;
    beginRemoveRows(index.parent(), row, row);
    removed = std::move(node->rows[size_t(row)]);
    node->rows.erase(node->rows.begin() + row);
    renumber(*node, row, int(node->rows.size()));
    addDescendants(node, -(1 + (removed.category ? removed.category->descendants : 0)));
    endRemoveRows();
    node->list->Discard(row);
}

QModelIndex TCatalogueTreeModel::moveEntry(const QModelIndex &index,
                                           const QModelIndex &destinationParent, int toIndex)
{
    Node *source = nodeOf(index);
    Node *destination = childrenOf(destinationParent);
    if (!source || !rowOf(index) || !destination)
        throw KelvaroError(u"The entry cannot be moved there"_s);
    const int from = index.row();
    const bool sameList = source == destination;
    // Where the entry stays put, neither the list nor the tree changes.
    if (sameList && (toIndex == from || toIndex == from + 1))
        return index;

    // MoveEntry checks the indexes and refuses a category moved into itself before
    // anything moves; the tree follows only a move that happened.
    source->list->MoveEntry(*destination->list, from, toIndex);

    // Qt refuses only moves that MoveEntry has refused already; should it refuse one
    // all the same, the views are told to start afresh instead.
    const bool moved = beginMoveRows(index.parent(), from, from, destinationParent, toIndex);
    if (!moved)
        beginResetModel();
    Row row = std::move(source->rows[size_t(from)]);
    source->rows.erase(source->rows.begin() + from);
    const int to = sameList && from < toIndex ? toIndex - 1 : toIndex;
    const int count = 1 + (row.category ? row.category->descendants : 0);
    if (row.category) {
        row.category->parent = destination;
        setDepth(*row.category, destination->depth + 1);
    }
    destination->rows.insert(destination->rows.begin() + to, std::move(row));
    if (sameList) {
        renumber(*destination, std::min(from, to), std::max(from, to) + 1);
    } else {
        renumber(*source, from, int(source->rows.size()));
        renumber(*destination, to, int(destination->rows.size()));
        addDescendants(source, -count);
        addDescendants(destination, count);
    }
    if (moved)
        endMoveRows();
    else
        endResetModel();
    return createIndex(to, 0, destination);
}

void TCatalogueTreeModel::entryChanged(const QModelIndex &index)
{
    const Row *row = rowOf(index);
    if (!row)
        return;
    row->icon = QIcon(); // made again from the entry's icon when next drawn
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::DecorationRole});
}

// ---- dragging ----

QByteArray TCatalogueTreeModel::identity() const
{
    // Which model in which process made the data; compared, never followed.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(this), 16);
}

QStringList TCatalogueTreeModel::mimeTypes() const
{
    return {NodeMimeType};
}

QMimeData *TCatalogueTreeModel::mimeData(const QModelIndexList &indexes) const
{
    // One node at a time: the first of the indexes.
    if (indexes.isEmpty() || !rowOf(indexes.front()))
        return nullptr;
    QList<int> path;
    for (QModelIndex node = indexes.front(); node.isValid(); node = node.parent())
        path.prepend(node.row());
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    stream << identity() << path;
    auto *data = new QMimeData;
    data->setData(NodeMimeType, encoded);
    return data;
}

QModelIndex TCatalogueTreeModel::decodeDraggedNode(const QMimeData *data) const
{
    if (!data || !data->hasFormat(NodeMimeType))
        return {};
    QByteArray encoded = data->data(NodeMimeType);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    QByteArray madeBy;
    QList<int> path;
    stream >> madeBy >> path;
    if (stream.status() != QDataStream::Ok || madeBy != identity() || path.isEmpty())
        return {};
    QModelIndex node;
    for (const int row : path) {
        node = index(row, 0, node);
        if (!node.isValid())
            return {};
    }
    return node;
}

Qt::DropActions TCatalogueTreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TCatalogueTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

// ---- the model's interface to the views ----

QModelIndex TCatalogueTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_root || column != 0 || row < 0)
        return {};
    const Node *node = m_root.get();
    if (parent.isValid()) {
        const Row *parentRow = rowOf(parent);
        node = parentRow ? parentRow->category.get() : nullptr;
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
    if (!m_root)
        return 0;
    if (!parent.isValid())
        return int(m_root->rows.size());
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
        return Qt::ItemIsDropEnabled; // the empty space below the nodes
    // Every node can be dragged and dropped onto (a game's list takes the entry before
    // it); the views decide whether they let it happen.
    Qt::ItemFlags result =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (!row->category)
        result |= Qt::ItemNeverHasChildren;
    return result;
}
