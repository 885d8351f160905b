#pragma once

#include "settings/SettingsForms.h"

#include <QString>
#include <QStringView>

#include <array>
#include <functional>

class SettingsKey;

// The user's settings as the program uses them. Every integer setting counts as "on"
// only when it is 1 (MinToTray sends minimising to the notification area from 1 up).
// The values come from the store or from the defaults of the table below; a value
// made with {} holds zeros, not the defaults: use DefaultSettings().
struct KelvaroSettings
{
    int StartMode = 0;       // 0 normal, 1 minimised, 2 in the notification area
    int DisableCMSGS = 0;    // no questions before removing or sorting
    int MinToTray = 0;       // 0 taskbar, 1 notification area, 2 the next time only
    int MinTrayQuit = 0;     // closing the window sends it to the notification area
    int SaveWindowPos = 0;   // SaveSettings records the window's place and state
    int AutoSort = 0;        // a list is sorted whenever an entry is inserted
    int DefaultListMode = 0; // 0 icons, 1 list, 2 details
    TColor ListColor = 0;
    TColor ListTextColor = 0;
    int SavedTop = 0; // the window's normal rectangle and state
    int SavedLeft = 0;
    int SavedHeight = 0;
    int SavedWidth = 0;
    int SavedState = 0; // 0 normal, 1 minimised, 2 maximised
    int NameColumnWidth = 0;
    int FileColumnWidth = 0;
    int ParameterColumnWidth = 0;
    int ListIconViewStyle = 0; // icons in 0 rows, 1 columns
    int ListIconWrapText = 0;  // captions of the icons view wrap
    QString KVSkin;            // the skin's name
    int ATray = 0;             // the notification-area icon all the time, no taskbar button
    QString TrayIconFile;      // icon location of the notification-area icon; empty: Kelvaro's

    bool operator==(const KelvaroSettings &) const = default;
};

// How a setting is kept as text.
enum class SettingForm { Integer, Color, SkinName, Text };

// One stored setting: its value name, text form, default text and field.
struct SettingRow
{
    QStringView name;
    SettingForm form;
    QStringView defaultText;
    int KelvaroSettings::*number = nullptr;   // Integer and Color
    QString KelvaroSettings::*text = nullptr; // SkinName and Text
};

inline constexpr int SettingCount = 22;

// The 22 settings in the order in which they are read and written.
const std::array<SettingRow, SettingCount> &SettingsTable();

// Positions in the table (counted from 0) of the rows with special rules.
inline constexpr int FirstPlacementRow = 9; // SavedTop .. SavedState: rows 9 to 13
inline constexpr int LastPlacementRow = 13;
inline constexpr int SkinRow = 19;
inline constexpr int TrayIconFileRow = 21;

// Every setting at the default of its row.
KelvaroSettings DefaultSettings();

// Converts a text by the row's form and stores it into its field; false (and the
// field unchanged) when the text does not convert.
bool StoreSettingText(const SettingRow &row, QStringView text, KelvaroSettings &values);
// The field of the row in its text form.
QString SettingText(const SettingRow &row, const KelvaroSettings &values);

// Reads the 22 values from the key in the table's order, storing each into `values`
// as soon as it is read. The skin's name is handed to `skinRead` as soon as it is
// read, before the values after it. Stops at the first value that is missing, not
// text or does not convert, and returns false; a missing skin name (handed over as
// an empty text) and a missing TrayIconFile (an empty text) are no error. A null key
// fails at the first value.
bool ReadSettings(SettingsKey *key, KelvaroSettings &values,
                  const std::function<void(const QString &)> &skinRead);

// Writes the 22 values in the table's order, each in its text form; the five values
// of the window's placement only when SaveWindowPos is 1. Stops at the first write
// that fails and returns false; a null key fails at the first write.
bool WriteSettings(SettingsKey *key, const KelvaroSettings &values);
