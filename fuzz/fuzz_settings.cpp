// The settings' text forms and the settings file: reading never crashes, and what
// reads writes back as text that reads to the same value.
#include "settings/SettingsFile.h"
#include "settings/SettingsForms.h"
#include "settings/SettingsTable.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A stored value ends at its first NUL.
QString upToNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    if (const std::optional<qint32> number = ParseIntegerText(text))
        require(ParseIntegerText(FormatIntegerText(*number)) == number);
    if (const std::optional<TColor> color = ParseColorText(text))
        require(ParseColorText(FormatColorText(*color)) == color);

    // Every row of the table takes the text or refuses it; a taken one writes back as
    // a text that reads to the same value.
    for (const SettingRow &row : SettingsTable()) {
        KelvaroSettings values;
        if (StoreSettingText(row, text, values)) {
            KelvaroSettings again;
            require(StoreSettingText(row, SettingText(row, values), again));
            require(again == values);
        }
    }

    // A value survives the settings file, up to its first NUL.
    require(DecodeSettingsValue(EncodeSettingsValue(text)) == upToNul(text));

    // Any file reads, and rewritten unchanged it reads the same: its bytes stay as they
    // were written the first time, and every value stays.
    const SettingsDocument document = SettingsDocument::parse(bytes);
    const QByteArray rewritten = document.toBytes();
    SettingsDocument copy = SettingsDocument::parse(rewritten);
    require(copy.toBytes() == rewritten);
    // Each value read, written into the copy, reads back the same (cut as a read
    // cuts it), and the copy keeps every other value.
    for (const SettingRow &row : SettingsTable()) {
        const std::optional<QString> read = document.value(row.name);
        require(copy.value(row.name) == read);
        require(!read || read->size() <= 2047);
        if (read) {
            const QString changed = *read + u'x';
            copy.setValue(row.name.toString(), changed);
            const QString expected = upToNul(changed).left(2047);
            const std::optional<QString> back =
                SettingsDocument::parse(copy.toBytes()).value(row.name);
            require(back == expected ||
                    (back && back->size() == 2046 && expected.startsWith(*back)));
        }
    }
    for (const SettingRow &row : SettingsTable())
        require(SettingsDocument::parse(copy.toBytes()).value(row.name) == copy.value(row.name));
    return 0;
}
