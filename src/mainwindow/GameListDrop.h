#pragma once

#include "catalogue/DroppedGame.h"

#include <QString>
#include <QStringList>

#include <functional>

class CatalogueHost;
class TCatalogueViews;
class TGameListView;

// The game list's file drop (TakeDroppedFiles): every dropped file becomes a game of
// the category that the list shows, appended in drop order; the list file is written
// once for them all; then the catalogue is read again and the same category and row
// are shown.
class TGameListDrop
{
public:
    TGameListDrop(CatalogueHost &host, TCatalogueViews &views, TGameListView &list);

    // Whether the Shift key is down at the moment it is asked; by default the
    // keyboard's state as the platform reports it then. Tests hand in their own.
    void setShiftQuery(std::function<bool()> shiftDown);

    // The files in the order dropped. A shortcut that cannot be read raises
    // KelvaroError: the games made before it are saved, the files after it are not
    // looked at, and the catalogue is not read again. A Windows shortcut read while
    // Shift is down is deleted once its game is saved (and kept when the save fails).
    void TakeDroppedFiles(const QStringList &files);

private:
    CatalogueHost &m_host;
    TCatalogueViews &m_views;
    TGameListView &m_list;
    std::function<bool()> m_shiftDown;
};
