#include "settings/MemorySettingsStore.h"

#include "settings/SettingsForms.h"
#include "settings/SettingsTable.h"

namespace {

class MemoryKey : public SettingsKey
{
public:
    explicit MemoryKey(QMap<QString, QString> &values) : m_values(values) {}

    SettingsValue read(const QString &name) override
    {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            if (SameAsciiText(it.key(), name))
                return SettingsValue::ofText(it.value());
        return SettingsValue::missing();
    }

    bool write(const QString &name, const QString &text) override
    {
        for (auto it = m_values.begin(); it != m_values.end(); ++it) {
            if (SameAsciiText(it.key(), name)) {
                m_values.erase(it);
                break;
            }
        }
        m_values.insert(name, text);
        return true;
    }

    bool close() override { return true; }

private:
    QMap<QString, QString> &m_values;
};

} // namespace

std::unique_ptr<MemorySettingsStore> MemorySettingsStore::withDefaults()
{
    auto store = std::make_unique<MemorySettingsStore>();
    const KelvaroSettings defaults = DefaultSettings();
    for (const SettingRow &row : SettingsTable())
        store->values.insert(row.name.toString(), SettingText(row, defaults));
    return store;
}

std::unique_ptr<SettingsKey> MemorySettingsStore::open()
{
    return std::make_unique<MemoryKey>(values);
}
