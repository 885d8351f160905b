#pragma once

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <vector>

class TGameEntry;
class TGameList;

// The catalogue as a tree, for the two list editors: one node per entry, in list
// order, the entries of each category as the children of its node. A node shows its
// entry's name and 16x16 icon and refers to the entry itself, not to a copy.
//
// FillTreeFromList takes a snapshot of the catalogue's shape (which entry stands where)
// and the nodes read names and icons from the entries when a view asks. So filling is
// cheap for a catalogue of any size (no icon is decoded until its node is drawn), and
// an entry inserted into a list behind the model's back leaves the tree as it was
// rather than inconsistent. What the nodes refer to must stay alive: clear() the model
// (or fill it again) before the catalogue frees its entries.
//
// The editing operations (insertEntry, removeEntry, moveEntry) change the catalogue
// and the tree in one step, so that every node stays at its entry's index in the list
// of its parent node. Dragging hands out the dragged node as a row path tagged with
// this model's identity (never a pointer); decodeDraggedNode accepts only such data
// made by this very model.
class TCatalogueTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The one format that dragged nodes travel in.
    static const QString NodeMimeType;

    explicit TCatalogueTreeModel(QObject *parent = nullptr);
    ~TCatalogueTreeModel() override;

    // No nodes; nothing refers to the catalogue any more.
    void clear();
    // Shows `list`: one node per entry, in order, at the top level, each category's
    // entries below its node, to any depth. Whatever the tree showed before goes.
    void FillTreeFromList(TGameList &list);

    // The list given to FillTreeFromList; nullptr while the tree is empty.
    TGameList *rootList() const;
    // The node's entry; nullptr for an invalid index.
    TGameEntry *entry(const QModelIndex &index) const;
    // The node's entry when it is a category, else nullptr.
    TGameList *category(const QModelIndex &index) const;
    // The list that holds the node's entry: the parent node's category, or the filled
    // list for a top-level node. nullptr for an invalid index.
    TGameList *parentList(const QModelIndex &index) const;
    // The reading depth of parentList(index): 0 for the filled list, 1 for its
    // categories and so on. -1 for an invalid index.
    int parentListDepth(const QModelIndex &index) const;
    // The list whose entries are the children of `parent`: its category, or the
    // filled list for the invalid index. nullptr for a game's node.
    TGameList *listOf(const QModelIndex &parent) const;

    // All nodes, expanded or not.
    int nodeCount() const;
    // The node's position counting every node from the top, collapsed or not (the
    // order of a depth-first walk); -1 for an invalid index.
    int absoluteIndex(const QModelIndex &index) const;
    // The node at that position; invalid outside 0 .. nodeCount() - 1.
    QModelIndex indexAtAbsolute(int position) const;
    // True when `index` is `ancestor` or lies anywhere below it.
    bool isWithin(const QModelIndex &index, const QModelIndex &ancestor) const;

    // ---- editing: the catalogue and the tree together ----

    // Inserts the entry into the list of `parent` (see listOf) at `row`, 0 .. its
    // count, and its node at the same row. Returns the new node. A bad row raises the
    // list's index error with nothing changed.
    QModelIndex insertEntry(const QModelIndex &parent, int row, std::unique_ptr<TGameEntry> entry);
    // Discards the node's entry from its list (for a category, everything in it) and
    // removes the node with its subtree. Nothing happens for an invalid index.
    void removeEntry(const QModelIndex &index);
    // MoveEntry from the node's list at its row into the list of `destinationParent`
    // at `toIndex` (counted before the node is taken out), and the node with its
    // subtree to the same place. Returns the node where it now stands; the same node
    // when the move leaves it where it was. Bad indexes, or a category moved into
    // itself or below itself, raise as MoveEntry does with nothing changed.
    QModelIndex moveEntry(const QModelIndex &index, const QModelIndex &destinationParent,
                          int toIndex);
    // The node's entry changed its name or its icons: views show them anew.
    void entryChanged(const QModelIndex &index);

    // The node that a drag made by this model carries; invalid for anything else
    // (another format, another model, a node no longer there).
    QModelIndex decodeDraggedNode(const QMimeData *data) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    struct Node;
    struct Row
    {
        TGameEntry *entry = nullptr;
        std::unique_ptr<Node> category; // the category's own node; nullptr for a game
        mutable QIcon icon;             // made when first drawn
    };
    // One list shown: the filled list or one of the categories below it.
    struct Node
    {
        TGameList *list = nullptr;
        Node *parent = nullptr;
        int row = 0;         // of this category among its parent's rows
        int depth = 0;       // reading depth of the list
        int descendants = 0; // nodes below this list's node, at any depth
        std::vector<Row> rows;
    };

    std::unique_ptr<Node> fill(TGameList &list, Node *parent, int row, int depth);
    Node *nodeOf(const QModelIndex &index) const; // the node holding the index's row
    const Row *rowOf(const QModelIndex &index) const;
    // The node whose rows are the children of `parent`; nullptr for a game's node.
    Node *childrenOf(const QModelIndex &parent) const;
    int positionOfList(const Node *node) const;
    static void renumber(Node &node, int from, int to);
    static void addDescendants(Node *node, int count);
    static void setDepth(Node &node, int depth);
    QByteArray identity() const;

    std::unique_ptr<Node> m_root; // the filled list's
};
