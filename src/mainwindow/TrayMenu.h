#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QMenu;
class TGame;
class TGameList;

// Starts the game that a menu item refers to (the window's TrayStart); the list is the
// one that holds the game.
using TrayStartFunction = std::function<void(TGame *, TGameList *)>;

// The number of fixed items at the end of the notification-area menu (the parameters
// field, a separator, "Add Entry", "Edit List", "Find Game...", a separator, "Restore
// Kelvaro" and "Quit Kelvaro"); the catalogue items stand before them.
inline constexpr int TrayFixedItemCount = 8;

// The most entries that one menu shows as items of their own. A menu costs time with
// the square of its items (each item added looks through those already there), and no
// screen shows thousands of items; a longer list is shown in pages instead.
inline constexpr int TrayMenuPageSize = 1000;

// Adds one item per entry of `list` to `parent`, in list order, at the positions 0, 1,
// ... so that at the top level of a menu they stand before the items already there.
// A game becomes an item whose click calls `start` with the game; a category becomes
// a submenu holding its entries in the same way, to any depth. Captions show the
// entry's name as it stands (every "&" doubled); pictures are the entries' 16x16
// icons.
//
// A list of more than `pageSize` entries is shown in pages: submenus of `pageSize`
// consecutive entries each, captioned with the names of their first and last entry,
// in list order (with no picture; a page's own item starts nothing). When even the
// pages are more than `pageSize`, they are grouped in the same way, so that no menu
// holds more than `pageSize` items.
//
// The entries of a submenu (a category's or a page's) are added when the submenu
// first opens, so a catalogue of any size costs at most `pageSize` items here. The
// items refer to the entries: free them (FreeTrayCatalogueItems) before the catalogue
// frees the entries.
void FillTrayMenu(QMenu &parent, TGameList &list, const TrayStartFunction &start,
                  int pageSize = TrayMenuPageSize);

// Frees every item that stands before the last `fixedItems` items of the menu,
// submenus with everything they hold. A menu of `fixedItems` items or fewer keeps
// them all.
void FreeTrayCatalogueItems(QMenu &menu, int fixedItems = TrayFixedItemCount);

// The caption of a menu item that shows `name` as it stands.
QString TrayCaption(const QString &name);

// The parameters field of the notification-area menu `menu` accepts its text when the
// user presses Enter (which closes the menu and does nothing else), when the menu
// closes in any way (before the item clicked in it is carried out, so that a game
// clicked after typing starts with the typed text) and when the field loses the focus:
// `accept` is called with the text. Esc gives the field back the text that `current`
// tells (the text in force), so what was typed is dropped.
void WatchTrayParametersField(QMenu &menu, QLineEdit &field, std::function<QString()> current,
                              std::function<void(const QString &)> accept);
