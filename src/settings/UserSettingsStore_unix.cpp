#include "settings/UserSettingsStore.h"

#include "settings/SettingsFile.h"

#include <QDir>
#include <QStandardPaths>

std::unique_ptr<SettingsBackend> UserSettingsStore()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<SettingsFileStore>(
        QDir(config).filePath(QStringLiteral("Kelvaro/Settings.conf")));
}
