#pragma once

#include <QStringList>

#include <functional>

class QMenu;

// Drives pop-up menus that run an event loop of their own (a tool button's menu):
// `act` runs on the next pop-up menu once it is open, and the menu is closed
// afterwards if `act` left it open. Call it before the action that opens the menu.
void onNextPopup(std::function<void(QMenu &)> act);

// The menu's items as their text, with " (checked)" after a checked one.
QStringList describeItems(const QMenu &menu);

// Clicks the item of the open menu with the mouse.
void clickItem(QMenu &menu, int index);
