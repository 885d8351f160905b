#include "platform/ProgramSearch.h"

#include <QDir>
#include <QStandardPaths>

QString FindProgramOnPath(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return {};
    return QDir::toNativeSeparators(QStandardPaths::findExecutable(name));
}
