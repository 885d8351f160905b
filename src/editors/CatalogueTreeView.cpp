#include "editors/CatalogueTreeView.h"

#include "editors/CatalogueTreeModel.h"
#include "editors/EditTreeRules.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>

namespace {

// Sizes a node from its text and the icon size, without the icon itself: the header
// sizes the column from the nodes' widths, and the picture's pixels do not change them.
//
// The column is sized again after every change of the tree, from up to a thousand
// nodes; laying out their texts each time would make one move in a large catalogue
// cost milliseconds. So each text's size is measured once and kept until the font or
// the style changes.
class NodeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Sizes measured before no longer hold.
    void forgetSizes() { m_sizes.clear(); }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (const auto known = m_sizes.constFind(text); known != m_sizes.cend())
            return *known;
        QStyleOptionViewItem node = option;
        node.index = index;
        node.text = text;
        node.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        node.decorationSize = option.decorationSize;
        node.icon = QIcon();
        const QWidget *view = option.widget;
        const QStyle *style = view ? view->style() : nullptr;
        const QSize size =
            style ? style->sizeFromContents(QStyle::CT_ItemViewItem, &node, QSize(), view)
                  : QStyledItemDelegate::sizeHint(option, index);
        if (m_sizes.size() >= MaxKeptSizes)
            m_sizes.clear();
        m_sizes.insert(text, size);
        return size;
    }

private:
    static constexpr qsizetype MaxKeptSizes = 50000;
    mutable QHash<QString, QSize> m_sizes;
};

} // namespace

TCatalogueTreeView::TCatalogueTreeView(QWidget *parent) : QTreeView(parent)
{
    setItemDelegate(new NodeDelegate(this));
    setHeaderHidden(true);
    setIndentation(19);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    keepSelectionMarked();
}

void TCatalogueTreeView::keepSelectionMarked()
{
    QPalette colours = palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

void TCatalogueTreeView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        if (auto *nodes = dynamic_cast<NodeDelegate *>(itemDelegate()))
            nodes->forgetSizes();
    // A new palette (a skin) would mark the selection faintly again without the focus.
    if (event->type() == QEvent::PaletteChange &&
        palette().color(QPalette::Inactive, QPalette::Highlight) !=
            palette().color(QPalette::Active, QPalette::Highlight))
        keepSelectionMarked();
}

void TCatalogueTreeView::setNodeDragging(bool on)
{
    m_nodeDragging = on;
    setDragEnabled(on);
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false); // the view marks the place by the rules of the tree
    setAutoScroll(!on);
}

const TCatalogueTreeModel *TCatalogueTreeView::treeModel() const
{
    return qobject_cast<const TCatalogueTreeModel *>(model());
}

QModelIndex TCatalogueTreeView::nodeAt(const QPoint &point) const
{
    // The line counts, not the column: the column ends where the widest name does.
    return indexAt(QPoint(std::max(columnViewportPosition(0), 0), point.y()));
}

QModelIndex TCatalogueTreeView::selectedNode() const
{
    if (!selectionModel())
        return {};
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.front();
}

void TCatalogueTreeView::selectNode(const QModelIndex &node)
{
    if (!selectionModel())
        return;
    if (node.isValid())
        selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    else
        selectionModel()->clear();
}

void TCatalogueTreeView::mousePressEvent(QMouseEvent *event)
{
    if (!nodeAt(event->position().toPoint()).isValid())
        Q_EMIT emptySpacePressed();
    QTreeView::mousePressEvent(event);
}

void TCatalogueTreeView::startDrag(Qt::DropActions)
{
    // The dragged node is the selected one; the press that began the drag selected it.
    const QModelIndex node = selectedNode();
    QMimeData *data = node.isValid() && model() ? model()->mimeData({node}) : nullptr;
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(dragPicture(node));
    drag->setHotSpot(QPoint(-8, -8)); // beside the pointer, so that the target shows
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    setDropMarker({});
    Q_EMIT dragEnded();
}

QPixmap TCatalogueTreeView::dragPicture(const QModelIndex &node) const
{
    // The node as the tree shows it selected: its icon and name on the highlight.
    const QString text = node.data(Qt::DisplayRole).toString();
    const QIcon icon = node.data(Qt::DecorationRole).value<QIcon>();
    const QFontMetrics metrics = fontMetrics();
    const int height = std::max(iconSize().height(), metrics.height()) + 4;
    const int textLeft = iconSize().width() + 6;
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(textLeft + metrics.horizontalAdvance(text) + 4, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QColor background = palette().color(QPalette::Highlight);
    background.setAlpha(200);
    painter.fillRect(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), background);
    if (!icon.isNull())
        icon.paint(&painter, QRect(QPoint(2, (height - iconSize().height()) / 2), iconSize()));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(QRect(textLeft, 0, picture.width(), height), Qt::AlignVCenter, text);
    return picture;
}

QModelIndex TCatalogueTreeView::acceptDrag(QDropEvent *event)
{
    const TCatalogueTreeModel *tree = treeModel();
    const QModelIndex dragged =
        m_nodeDragging && tree ? tree->decodeDraggedNode(event->mimeData()) : QModelIndex();
    const QPoint point = event->position().toPoint();
    const QModelIndex target = nodeAt(point);
    const std::optional<TreePlace> place =
        dragged.isValid() ? DropPlace(*tree, dragged, target) : std::optional<TreePlace>();
    if (!place) {
        event->ignore();
        setDropMarker({});
        return {};
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();

    // A category takes the node at its end: a frame around it. A game takes it before
    // itself, the empty space at the end of the top level: a line there.
    QRect marker;
    if (target.isValid()) {
        const QRect line = visualRect(target);
        marker =
            treeModel()->category(target) ? line : QRect(line.left(), line.top(), line.width(), 0);
    } else if (const int count = model()->rowCount(); count > 0) {
        QModelIndex last = model()->index(count - 1, 0);
        const QRect top = visualRect(last);
        // Below the last visible node, at the indentation of the top level.
        while (isExpanded(last) && model()->rowCount(last) > 0)
            last = model()->index(model()->rowCount(last) - 1, 0, last);
        const QRect bottom = visualRect(last);
        marker = QRect(top.left(), bottom.bottom() + 1, top.width(), 0);
    }
    setDropMarker(marker);
    return dragged;
}

void TCatalogueTreeView::setDropMarker(const QRect &rect)
{
    if (rect == m_dropMarker)
        return;
    m_dropMarker = rect;
    viewport()->update();
}

void TCatalogueTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_nodeDragging) {
        QTreeView::dragEnterEvent(event);
        return;
    }
    // Entering is accepted for any node of this tree, so that moves over the tree
    // follow; each move decides whether a drop is possible there.
    const TCatalogueTreeModel *tree = treeModel();
    if (tree && tree->decodeDraggedNode(event->mimeData()).isValid()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TCatalogueTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_nodeDragging) {
        QTreeView::dragMoveEvent(event);
        return;
    }
    const bool ours = treeModel() && treeModel()->decodeDraggedNode(event->mimeData()).isValid();
    acceptDrag(event);
    if (ours)
        Q_EMIT dragMovedOver(event->position().toPoint());
}

void TCatalogueTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (!m_nodeDragging) {
        QTreeView::dragLeaveEvent(event);
        return;
    }
    setDropMarker({});
    event->accept();
}

void TCatalogueTreeView::dropEvent(QDropEvent *event)
{
    if (!m_nodeDragging) {
        QTreeView::dropEvent(event);
        return;
    }
    const QModelIndex dragged = acceptDrag(event);
    setDropMarker({});
    if (!dragged.isValid())
        return;
    // The entry is moved by the dialog; the drag only reports where it ended.
    const QModelIndex target = nodeAt(event->position().toPoint());
    Q_EMIT nodeDropped(dragged, target);
}

void TCatalogueTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (m_dropMarker.isNull())
        return;
    QPainter painter(viewport());
    QStyleOption option;
    option.initFrom(this);
    option.rect = m_dropMarker;
    style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, this);
}
