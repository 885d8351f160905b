#pragma once

class QMenu;
class TSkinSwitcher;

// Fills the "&Skin" submenu: one item per registered skin, "Default" first and the
// others in alphabetical order, the current one ticked. Choosing an item switches the
// skin; the tick follows the switcher, whoever switched it.
void FillSkinMenu(QMenu &menu, TSkinSwitcher &switcher);
