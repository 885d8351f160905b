#pragma once

#include <memory>

class SettingsBackend;

// The store of this user's settings: on Windows the registry key
// HKEY_CURRENT_USER\Software\Kelvaro\Settings with one REG_SZ value per setting;
// elsewhere the file Kelvaro/Settings.conf in the user's configuration directory
// (~/.config/Kelvaro/Settings.conf), see SettingsFileStore.
std::unique_ptr<SettingsBackend> UserSettingsStore();
