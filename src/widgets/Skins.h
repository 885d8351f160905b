#pragma once

#include <QString>

// Gives every window of the program the look of the named skin, one of the names of
// TSkinSwitcher. The main window calls it whenever the switcher changes its skin.
//
// Every skin looks like "Default" for now: the program's own look of the platform.
void ApplySkin(const QString &name);
