#pragma once

#include "settings/SettingsBackend.h"

#include <QMap>
#include <QString>

// Settings kept in memory for as long as the store lives: for a window made without
// the user's store (tests, tools). Names match without regard to case.
class MemorySettingsStore : public SettingsBackend
{
public:
    // A store that holds every setting at its default, as a first save writes them.
    static std::unique_ptr<MemorySettingsStore> withDefaults();

    std::unique_ptr<SettingsKey> open() override;
    QString location() const override { return QStringLiteral("(memory)"); }

    // The values held, by name as last written.
    QMap<QString, QString> values;
};
