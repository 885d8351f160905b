#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// Valve's text key-values format, in which Steam writes its library list
// (libraryfolders.vdf) and one manifest per installed app (appmanifest_<id>.acf):
//
//     "AppState"
//     {
//         "appid"     "70"
//         "name"      "Half-Life"
//     }
//
// Keys and values are quoted strings (\" \\ \n \t escaped) or bare words; a key is
// followed by a value or by a block in braces; "//" starts a comment; a "[$WIN32]"
// condition after a value is skipped.
struct KeyValue
{
    QString key;
    QString value;            // empty for a block
    QList<KeyValue> children; // a block's keys in file order
    bool block = false;

    // The first child of that key, compared without regard to case (Steam has written
    // "LibraryFolders" and "libraryfolders"); nullptr when there is none.
    const KeyValue *child(QStringView name) const;
    // The value of that child; empty when there is none or it is a block.
    QString childValue(QStringView name) const;
};

struct KeyValuesDocument
{
    KeyValue root; // a block holding the top-level keys
    QString error; // empty when the text was read whole
};

// Blocks nest this deep at most; deeper text is refused, never followed.
inline constexpr int MaxKeyValuesDepth = 64;

// Reads the text (UTF-8). A text that ends inside a string or a block, a closing brace
// without block, a key without value, or nesting deeper than MaxKeyValuesDepth gives an
// error and no keys.
KeyValuesDocument ParseKeyValues(QByteArrayView text);
