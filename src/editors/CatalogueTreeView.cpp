#include "editors/CatalogueTreeView.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyledItemDelegate>

namespace {

// Sizes a node from its text and the icon size, without the icon itself: the header
// sizes the column from the nodes' widths, and the picture's pixels do not change them.
class NodeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem node = option;
        node.index = index;
        node.text = index.data(Qt::DisplayRole).toString();
        node.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        node.decorationSize = option.decorationSize;
        node.icon = QIcon();
        const QWidget *view = option.widget;
        const QStyle *style = view ? view->style() : nullptr;
        return style ? style->sizeFromContents(QStyle::CT_ItemViewItem, &node, QSize(), view)
                     : QStyledItemDelegate::sizeHint(option, index);
    }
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
    // A new palette (a skin) would mark the selection faintly again without the focus.
    if (event->type() == QEvent::PaletteChange &&
        palette().color(QPalette::Inactive, QPalette::Highlight) !=
            palette().color(QPalette::Active, QPalette::Highlight))
        keepSelectionMarked();
}
