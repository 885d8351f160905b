#pragma once

#include <QString>

#include <memory>

// One value as the store holds it.
struct SettingsValue
{
    enum class Kind {
        Text,    // a text value: `text` holds it
        Missing, // no value of that name
        Error,   // a value of another kind (not text), or the store could not be read
    };

    Kind kind = Kind::Missing;
    QString text;

    static SettingsValue ofText(QString text) { return {Kind::Text, std::move(text)}; }
    static SettingsValue missing() { return {Kind::Missing, {}}; }
    static SettingsValue error() { return {Kind::Error, {}}; }
};

// The settings key opened for reading and writing. Values are named texts; names
// match without regard to case.
class SettingsKey
{
public:
    virtual ~SettingsKey() = default;

    virtual SettingsValue read(const QString &name) = 0;
    // Stores the text under the name, replacing a value of any kind. False when it
    // could not be stored.
    virtual bool write(const QString &name, const QString &text) = 0;
    // Ends the use of the key. A store that collects its writes (the settings file)
    // stores them now; false when that failed. A key left without close() stores
    // nothing that it had not stored already.
    virtual bool close() = 0;
};

// Where the user's settings live: the registry key Software\Kelvaro\Settings on
// Windows, a settings file elsewhere. Only LoadSettings and SaveSettings use it.
class SettingsBackend
{
public:
    virtual ~SettingsBackend() = default;

    // Opens the key for reading and writing, creating it when it is missing; nullptr
    // when it cannot be opened.
    virtual std::unique_ptr<SettingsKey> open() = 0;
    // Where the values are kept, as a person would look for them.
    virtual QString location() const = 0;
};
