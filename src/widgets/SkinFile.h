#pragma once

#include <QHash>
#include <QList>
#include <QPalette>
#include <QString>

#include <utility>

// The data file of a skin (resources/ui/skins/<Name>.skin): a palette, the values
// that fill the shared style sheet skin.qss, and style sheet text of the skin's own.
//
//   ; a comment
//   [Palette]
//   Window = #d9dce0              a role for every colour group
//   Disabled.Text = #6e737a       a role for one group (Active, Inactive, Disabled)
//   [Values]
//   bar-bg = qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 @Light, stop:1 @Button)
//   [Style]
//   everything after this line is style sheet text, taken as it stands
//
// A value may name other values and the palette's colours as @name (@bar-border,
// @Highlight, @Disabled.Text); the shared style sheet names the values the same way.
struct SkinFile
{
    // Palette entries in the file's order: key ("Window", "Disabled.Text") and colour.
    QList<std::pair<QString, QString>> palette;
    QHash<QString, QString> values;
    QString style;
};

// Reads the text of a skin file. Raises KelvaroError naming the line for a line that
// is neither a section header, a "name = value" pair, a comment nor blank, for a pair
// outside a section or in an unknown one, and for a name given twice in a section.
SkinFile ParseSkinFile(const QString &text);

// The palette of a skin: QPalette(Button, Window) for the shades Qt derives from them
// (Light, Mid, Dark, ...), then every entry of the file in its order. The roles every
// skin must give are RequiredSkinRoles(). Raises KelvaroError for an unknown role or
// group, a colour that does not read, or a missing required role.
QPalette BuildSkinPalette(const SkinFile &file);
const QStringList &RequiredSkinRoles();

// The shared style sheet with every @name replaced: by the skin's value of that name,
// else by the default value, else by the palette's colour of that role, references
// inside values followed. Raises KelvaroError naming the reference for a name that is
// none of these and for values that refer to each other in a circle.
QString FillSkinStyleSheet(const QString &sheet, const QHash<QString, QString> &values,
                           const QHash<QString, QString> &defaults, const QPalette &palette);
