#pragma once

#include <QTreeView>

// The tree of the list editors over a TCatalogueTreeModel: no header, indent 19, one
// node selected at a time and kept marked while the focus is elsewhere, nodes of one
// height, as wide as their text so that long names scroll rather than being cut.
//
// Sizing a node never asks for its icon: a category of thousands of games expands
// without decoding more icons than the nodes on screen.
class TCatalogueTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit TCatalogueTreeView(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void keepSelectionMarked();
};
