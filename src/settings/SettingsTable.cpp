#include "settings/SettingsTable.h"

#include "settings/SettingsBackend.h"

namespace {

using S = KelvaroSettings;
using F = SettingForm;

const std::array<SettingRow, SettingCount> Table{{
    {u"StartMode", F::Integer, u"0", &S::StartMode},
    {u"DisableCMSGS", F::Integer, u"0", &S::DisableCMSGS},
    {u"MinToTray", F::Integer, u"0", &S::MinToTray},
    {u"MinTrayQuit", F::Integer, u"0", &S::MinTrayQuit},
    {u"SaveWindowPos", F::Integer, u"1", &S::SaveWindowPos},
    {u"AutoSort", F::Integer, u"0", &S::AutoSort},
    {u"DefaultListMode", F::Integer, u"1", &S::DefaultListMode},
    {u"ListColor", F::Color, u"clWindow", &S::ListColor},
    {u"ListTextColor", F::Color, u"clWindowText", &S::ListTextColor},
    {u"SavedTop", F::Integer, u"100", &S::SavedTop},
    {u"SavedLeft", F::Integer, u"100", &S::SavedLeft},
    {u"SavedHeight", F::Integer, u"471", &S::SavedHeight},
    {u"SavedWidth", F::Integer, u"265", &S::SavedWidth},
    {u"SavedState", F::Integer, u"0", &S::SavedState},
    {u"NameColumnWidth", F::Integer, u"100", &S::NameColumnWidth},
    {u"FileColumnWidth", F::Integer, u"200", &S::FileColumnWidth},
    {u"ParameterColumnWidth", F::Integer, u"200", &S::ParameterColumnWidth},
    {u"ListIconViewStyle", F::Integer, u"0", &S::ListIconViewStyle},
    {u"ListIconWrapText", F::Integer, u"1", &S::ListIconWrapText},
    {u"KVSkin", F::SkinName, u"Default", nullptr, &S::KVSkin},
    {u"ATray", F::Integer, u"0", &S::ATray},
    {u"TrayIconFile", F::Text, u"", nullptr, &S::TrayIconFile},
}};

} // namespace

const std::array<SettingRow, SettingCount> &SettingsTable()
{
    return Table;
}

bool StoreSettingText(const SettingRow &row, QStringView text, KelvaroSettings &values)
{
    switch (row.form) {
    case SettingForm::Integer:
        if (const std::optional<qint32> number = ParseIntegerText(text)) {
            values.*row.number = *number;
            return true;
        }
        return false;
    case SettingForm::Color:
        if (const std::optional<TColor> color = ParseColorText(text)) {
            values.*row.number = *color;
            return true;
        }
        return false;
    case SettingForm::SkinName:
    case SettingForm::Text:
        values.*row.text = text.toString();
        return true;
    }
    return false;
}

QString SettingText(const SettingRow &row, const KelvaroSettings &values)
{
    switch (row.form) {
    case SettingForm::Integer:
        return FormatIntegerText(values.*row.number);
    case SettingForm::Color:
        return FormatColorText(values.*row.number);
    case SettingForm::SkinName:
    case SettingForm::Text:
        return values.*row.text;
    }
    return {};
}

KelvaroSettings DefaultSettings()
{
    KelvaroSettings values;
    for (const SettingRow &row : Table)
        StoreSettingText(row, row.defaultText, values);
    return values;
}

bool ReadSettings(SettingsKey *key, KelvaroSettings &values,
                  const std::function<void(const QString &)> &skinRead)
{
    for (int i = 0; i < SettingCount; ++i) {
        const SettingRow &row = Table[size_t(i)];
        const SettingsValue value = key ? key->read(row.name.toString()) : SettingsValue::error();
        if (value.kind == SettingsValue::Kind::Error)
            return false;
        const bool missing = value.kind == SettingsValue::Kind::Missing;
        // Only the skin's name and the notification-area picture may be missing: an
        // empty skin name changes no skin, an empty picture means Kelvaro's own.
        if (missing && i != SkinRow && i != TrayIconFileRow)
            return false;
        if (!StoreSettingText(row, value.text, values))
            return false;
        if (i == SkinRow && skinRead)
            skinRead(value.text);
    }
    return true;
}

bool WriteSettings(SettingsKey *key, const KelvaroSettings &values)
{
    if (!key)
        return false;
    for (int i = 0; i < SettingCount; ++i) {
        if (i >= FirstPlacementRow && i <= LastPlacementRow && values.SaveWindowPos != 1)
            continue;
        const SettingRow &row = Table[size_t(i)];
        if (!key->write(row.name.toString(), SettingText(row, values)))
            return false;
    }
    return true;
}
