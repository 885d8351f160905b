#pragma once

#include "settings/SettingsBackend.h"

#include <QMap>
#include <QString>
#include <QStringList>

// A settings store for tests: values of every kind the registry holds, failures on
// demand, and a log of what was asked of it.
class FakeSettingsBackend : public SettingsBackend
{
public:
    // The kinds of registry values: the two text kinds and two that are not text.
    enum class Kind { Text, ExpandText, Number, Binary };
    struct Value
    {
        Kind kind = Kind::Text;
        QString text;
    };

    // Keyed by the name as written; names match without regard to case.
    QMap<QString, Value> values;

    bool failOpen = false;
    // The k-th read or write over the store's life (counted from 1) fails; 0: none.
    int failReadAt = 0;
    int failWriteAt = 0;
    // Every write fails (a key that cannot be written).
    bool failAllWrites = false;

    int opens = 0;
    int reads = 0;
    int writes = 0;
    // "open", "read <name>", "write <name>=<text>", "close", in order.
    QStringList log;

    std::unique_ptr<SettingsKey> open() override;
    QString location() const override { return QStringLiteral("(fake)"); }

    void setText(const QString &name, const QString &text, Kind kind = Kind::Text);
    void remove(const QString &name);
    bool has(const QString &name) const;
    // The text of the value; an empty text when it is missing.
    QString text(const QString &name) const;
    // Every setting at its default, as a first save stores them.
    void fillDefaults();
    // The names written since the log was last cleared, in order.
    QStringList writtenNames() const;
    // "Name=text" for every value, in the order of the settings table.
    QStringList lines() const;

private:
    QMap<QString, Value>::iterator find(const QString &name);
    friend class FakeSettingsKey;
};
