#pragma once

#include <QString>

// Where a symbolic link points, as stored in it, a relative target taken against the
// link's folder and cleaned ("/p/dosdevices/c:" -> "../drive_c" gives "/p/drive_c").
// Empty when the path is no symbolic link. Reads the link only: the target need not
// exist, and links further on are not followed.
QString SymbolicLinkTarget(const QString &path);
