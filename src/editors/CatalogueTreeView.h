#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

class TCatalogueTreeModel;

// The tree of the list editors over a TCatalogueTreeModel: no header, indent 19, one
// node selected at a time and kept marked while the focus is elsewhere, nodes of one
// height, as wide as their text so that long names scroll rather than being cut.
//
// Sizing a node never asks for its icon: a category of thousands of games expands
// without decoding more icons than the nodes on screen.
//
// With node dragging on (the Edit Gamelists tree), the selected node can be dragged
// within the tree. The view only reports: where a drag is (dragMovedOver), onto which
// node it was dropped (nodeDropped) and that it ended (dragEnded); the dialog moves the
// entry. It accepts only nodes dragged out of this tree, and only where DropPlace
// allows them, marking where the node would go. Scrolling near the edges is the
// dialog's own, so the view's automatic scrolling is off then.
class TCatalogueTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TCatalogueTreeView(QWidget *parent = nullptr);

    void setNodeDragging(bool on);
    bool nodeDragging() const { return m_nodeDragging; }

    // The node on the line at the point (in viewport coordinates), however far right
    // of its text the point is; invalid below the last node.
    QModelIndex nodeAt(const QPoint &point) const;
    // The selected node; invalid when there is none.
    QModelIndex selectedNode() const;
    // Selects the node (or nothing for the invalid index) and makes it current.
    void selectNode(const QModelIndex &node);

Q_SIGNALS:
    // A mouse button was pressed where there is no node.
    void emptySpacePressed();
    // A node of this tree is dragged over the point (viewport coordinates).
    void dragMovedOver(const QPoint &point);
    // The dragged node was dropped onto `target` (invalid: below the nodes).
    void nodeDropped(const QModelIndex &dragged, const QModelIndex &target);
    // The drag that this tree began is over, dropped or cancelled.
    void dragEnded();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void keepSelectionMarked();
    const TCatalogueTreeModel *treeModel() const;
    // Accepts the drag over the point when a node of this tree may go there, and
    // marks the place. Returns the dragged node when accepted.
    QModelIndex acceptDrag(QDropEvent *event);
    void setDropMarker(const QRect &rect);
    // What the pointer carries while the node is dragged.
    QPixmap dragPicture(const QModelIndex &node) const;

    bool m_nodeDragging = false;
    QRect m_dropMarker; // empty height: a line; no width: none
};
