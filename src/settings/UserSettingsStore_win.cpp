#include "settings/UserSettingsStore.h"

#include "settings/SettingsBackend.h"

#include <qt_windows.h>

#include <vector>

namespace {

constexpr wchar_t KeyPath[] = L"Software\\Kelvaro\\Settings";

class RegistryKey : public SettingsKey
{
public:
    explicit RegistryKey(HKEY key) : m_key(key) {}
    ~RegistryKey() override { close(); }

    SettingsValue read(const QString &name) override
    {
        if (!m_key)
            return SettingsValue::error();
        const std::wstring valueName = name.toStdWString();
        std::vector<wchar_t> buffer(64);
        for (;;) {
            DWORD type = 0;
            DWORD size = DWORD(buffer.size() * sizeof(wchar_t));
            const LSTATUS status = RegQueryValueExW(m_key, valueName.c_str(), nullptr, &type,
                                                    reinterpret_cast<BYTE *>(buffer.data()), &size);
            if (status == ERROR_FILE_NOT_FOUND)
                return SettingsValue::missing();
            if (status == ERROR_MORE_DATA) {
                buffer.resize(size / sizeof(wchar_t) + 2);
                continue;
            }
            if (status != ERROR_SUCCESS)
                return SettingsValue::error();
            // Text values only; an expandable text is read as it stands, unexpanded.
            if (type != REG_SZ && type != REG_EXPAND_SZ)
                return SettingsValue::error();
            const qsizetype chars = qsizetype(size / sizeof(wchar_t));
            QString text = QString::fromWCharArray(buffer.data(), chars);
            // The text ends at its first NUL (a stored value need not carry one).
            const qsizetype nul = text.indexOf(QChar(0));
            if (nul >= 0)
                text.truncate(nul);
            return SettingsValue::ofText(text);
        }
    }

    bool write(const QString &name, const QString &text) override
    {
        if (!m_key)
            return false;
        const std::wstring valueName = name.toStdWString();
        const std::wstring data = text.toStdWString();
        const DWORD size = DWORD((data.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(m_key, valueName.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(data.c_str()), size) == ERROR_SUCCESS;
    }

    bool close() override
    {
        if (m_key)
            RegCloseKey(m_key);
        m_key = nullptr;
        return true;
    }

private:
    HKEY m_key = nullptr;
};

class RegistryStore : public SettingsBackend
{
public:
    std::unique_ptr<SettingsKey> open() override
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return nullptr;
        return std::make_unique<RegistryKey>(key);
    }

    QString location() const override
    {
        return QStringLiteral("HKEY_CURRENT_USER\\Software\\Kelvaro\\Settings");
    }
};

} // namespace

std::unique_ptr<SettingsBackend> UserSettingsStore()
{
    return std::make_unique<RegistryStore>();
}
