#pragma once

#include <QPalette>
#include <QString>

// The looks of the skins. "Default" is the platform's own look: the style, palette
// and style sheet the application had before any skin was applied. Every other skin
// is Qt's Fusion style (with the indicators of SkinStyle) and the palette and style
// sheet of its data file
// (resources/ui/skins/<Name>.skin, filled into the shared skin.qss; see SkinFile.h).

// The look of one skin other than "Default", as its data files give it.
struct SkinLook
{
    QPalette palette;
    QString styleSheet;
};

// Reads the look of the named skin (the name as registered, any case). Raises
// KelvaroError when no skin has that name or its data does not read.
SkinLook LoadSkinLook(const QString &name);

// Gives every window of the application, open or hidden, dialogs and windows made
// later included, the look of the named skin at once (any case). Nothing is drawn in
// between, so no window shows a half-switched look. Returns false, changing nothing,
// when no skin has that name or its data does not read (the latter also warns).
//
// The application's look at the first call is kept as the platform's, for "Default".
bool ApplySkin(const QString &name);

// The name of the skin whose look the application has ("Default" at first).
QString AppliedSkin();
