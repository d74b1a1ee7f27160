#pragma once
// Every translatable interface text goes through UiText: the translation of the current
// interface language, else the built-in German or English text.
//
// The interface language is chosen once per process on first use (the first UiText call or
// the first definitions load) and changed only by ApplyUiLanguage under UiLanguageMutex.
// Tables are never changed after publication and live until the library is unloaded, so a
// returned text stays valid for that long. Nothing on the initialisation path may call UiText.

#include <cstdint>
#include <mutex>
#include <string>

namespace orlix {

// Both arguments are literals that live as long as the library. Callable from any thread;
// takes no lock and allocates nothing once the language is initialised.
const wchar_t* UiText(const wchar_t* german, const wchar_t* english);

// Runs InitUiLanguage once per process; concurrent first callers wait until it has finished.
void EnsureUiLanguage();

// Scans the translation files, reads the Language setting and applies it. Runs inside
// EnsureUiLanguage only.
void InitUiLanguage();

// Chooses the language for a Language setting value and publishes its table.
// The caller holds UiLanguageMutex.
void ApplyUiLanguage(const std::wstring& setting);

std::mutex& UiLanguageMutex();

// True when the current language code is "de": texts the table lacks then show in German.
bool GermanUi();

// The current language code ("en" until initialised) and the setting last applied (lower-case,
// empty for automatic). Written under UiLanguageMutex; read on the user-interface thread.
std::wstring UiLanguageCode();
std::wstring UiLanguageSetting();

// The INI file that holds the Language key: plugin folder + base name + ".ini"; empty when the
// plugin folder is unknown. Its section is PluginBaseName.
std::wstring UiLanguageIniPath();

// The fallback file %APPDATA%\TCPlugin-<base name>.ini; empty without APPDATA.
std::wstring AppDataIniPath();

// The ISO 639 name of the user's interface language, lower-cased; "en" when unknown.
std::wstring WindowsUiLanguage();

// Makes WindowsUiLanguage report this language id instead of the system's (tests; 0 restores
// the system's). Set before the interface language is first used.
void SetUserUiLanguageOverride(std::uint16_t language);

} // namespace orlix
