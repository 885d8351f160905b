#include "editors/EditFormLayout.h"

EditFormGeometry EditFormLayout(QSize client, int propertiesHeight)
{
    using namespace EditFormMetrics;
    EditFormGeometry g;
    g.menuBar = QRect(0, 0, client.width(), MenuBarHeight);
    // The panel: one pixel in from the left, below the menu bar, one pixel short of the
    // right and bottom edges.
    g.panel = QRect(1, MenuBarHeight, client.width() - 2, client.height() - MenuBarHeight - 1);
    const int W = g.panel.width();
    const int H = g.panel.height();

    g.tree = QRect(Margin, Margin, W - 455, H - 16);
    g.moveUp = QRect(W - 438, H - 41, MoveButtonSize[0], MoveButtonSize[1]);
    g.moveDown = QRect(W - 438, H - 25, MoveButtonSize[0], MoveButtonSize[1]);
    g.properties = QRect(W - 432, Margin, PropertiesWidth, propertiesHeight);
    const int checkTop = g.properties.bottom() + 1 + 6;
    g.guessName = QRect(W - 432, checkTop, 100, CheckBoxHeight);
    g.defaultIcon = QRect(W - 326, checkTop, 150, CheckBoxHeight);
    g.ok = QRect(W - 288, H - 33, ButtonSize[0], ButtonSize[1]);
    g.cancel = QRect(W - 192, H - 33, ButtonSize[0], ButtonSize[1]);
    g.apply = QRect(W - 96, H - 33, ButtonSize[0], ButtonSize[1]);
    return g;
}
