#include "uilang/UiText.h"

#include "uilang/AsciiCase.h"
#include "uilang/HostLanguage.h"
#include "uilang/LanguageFiles.h"
#include "uilang/StringTable.h"
#include "uilang/SystemHandles.h"
#include "uilang/TranslationFile.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

namespace orlix {
namespace {

// The Language value is read into a buffer of this size (63 characters and the null).
constexpr DWORD kLanguageValueMax = 64;
// APPDATA values of this length or more count as absent.
constexpr DWORD kAppDataMax = 260;
// GetLocaleInfoW's ISO 639 name is read into a buffer of this size.
constexpr int kIsoNameMax = 16;

std::atomic<const StringTable*> g_currentTable{nullptr};
std::atomic<bool> g_germanUi{false};
std::atomic<bool> g_initialised{false};
std::atomic<std::uint16_t> g_uiLanguageOverride{0};
INIT_ONCE g_initOnce = INIT_ONCE_STATIC_INIT;
std::mutex g_uiLanguageMutex;

struct LanguageState {
    std::wstring code = L"en";
    std::wstring setting;
    // Owns every table ever published; superseded ones stay for readers that still hold them.
    std::vector<std::unique_ptr<StringTable>> tables;
};

LanguageState& State()
{
    static LanguageState state;
    return state;
}

std::wstring ReadLanguageKey(const std::wstring& iniPath)
{
    if (iniPath.empty() || PluginBaseName().empty()) return {};
    wchar_t buffer[kLanguageValueMax] = {};
    const DWORD n = GetPrivateProfileStringW(PluginBaseName().c_str(), L"Language", L"", buffer, kLanguageValueMax,
                                             iniPath.c_str());
    return std::wstring(buffer, n);
}

// Whether an existing file can be opened for writing (a read-only file, or one another process
// holds open without sharing writes, cannot).
bool CanWrite(const std::wstring& path)
{
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid();
}

const UiLanguageFileInfo* FindLanguageFile(const std::wstring& code)
{
    if (code.empty()) return nullptr;
    for (const auto& file : UiLanguageFiles())
        if (file.Code == code || file.Stem == code) return &file;
    return nullptr;
}

BOOL WINAPI RunInitUiLanguage(PINIT_ONCE, PVOID, PVOID*)
{
    try {
        InitUiLanguage();
    } catch (...) {
        // Nothing published: texts stay English until a later change succeeds.
    }
    g_initialised.store(true, std::memory_order_release);
    return TRUE;
}

} // namespace

const wchar_t* UiText(const wchar_t* german, const wchar_t* english)
{
    EnsureUiLanguage();
    const StringTable* table = g_currentTable.load(std::memory_order_acquire);
    if (table && !table->empty() && english) {
        const auto found = table->find(std::wstring_view(english));
        if (found != table->end()) return found->second.c_str();
    }
    return g_germanUi.load(std::memory_order_acquire) ? german : english;
}

void EnsureUiLanguage()
{
    if (g_initialised.load(std::memory_order_acquire)) return;
    InitOnceExecuteOnce(&g_initOnce, RunInitUiLanguage, nullptr, nullptr);
}

void InitUiLanguage()
{
    std::lock_guard<std::mutex> lock(g_uiLanguageMutex);
    ScanUiLanguageFiles();
    const std::wstring primary = ReadLanguageKey(UiLanguageIniPath());
    const std::wstring fallback = ReadLanguageKey(AppDataIniPath());
    // A choice that could not be written beside the plugin went to the fallback file: there it
    // is the newer one.
    std::wstring setting = primary;
    if (setting.empty() || (!fallback.empty() && !CanWrite(UiLanguageIniPath()))) setting = fallback;
    ApplyUiLanguage(setting);
}

void ApplyUiLanguage(const std::wstring& setting)
{
    try {
        LanguageState& state = State();
        std::wstring wanted = ToLower(setting);
        const std::wstring windows = WindowsUiLanguage();
        if (wanted == L"auto") wanted.clear();
        state.setting = wanted;
        if (wanted == L"tc") {
            wanted = HostLanguageCode();
            if (wanted.empty()) wanted = windows;
        }
        std::wstring chosen = wanted;
        const UiLanguageFileInfo* entry = FindLanguageFile(wanted);
        if (!entry) {
            chosen = windows;
            entry = FindLanguageFile(windows);
        }
        auto table = std::make_unique<StringTable>();
        if (entry) {
            UiLanguageFile file;
            if (ReadUiLanguageFile(entry->Path, file, false)) {
                *table = std::move(file.Strings);
                chosen = entry->Code;
            }
        }
        if (chosen.empty()) chosen = L"en";

        const StringTable* published = table.get();
        state.tables.push_back(std::move(table));
        state.code = chosen;
        g_germanUi.store(chosen == L"de", std::memory_order_release);
        g_currentTable.exchange(published, std::memory_order_acq_rel);
    } catch (...) {
        // Out of memory: the language in use stays.
    }
}

std::mutex& UiLanguageMutex() { return g_uiLanguageMutex; }

bool GermanUi() { return g_germanUi.load(std::memory_order_acquire); }

std::wstring UiLanguageCode() { return State().code; }

std::wstring UiLanguageSetting() { return State().setting; }

std::wstring UiLanguageIniPath()
{
    if (UiPluginFolder().empty() || PluginBaseName().empty()) return {};
    return UiPluginFolder() + PluginBaseName() + L".ini";
}

std::wstring AppDataIniPath()
{
    wchar_t buffer[kAppDataMax];
    const DWORD n = GetEnvironmentVariableW(L"APPDATA", buffer, kAppDataMax);
    if (n == 0 || n >= kAppDataMax) return {};
    return std::wstring(buffer, n) + L"\\TCPlugin-" + PluginBaseName() + L".ini";
}

std::wstring WindowsUiLanguage()
{
    const std::uint16_t forced = g_uiLanguageOverride.load(std::memory_order_relaxed);
    const LANGID language = forced ? forced : GetUserDefaultUILanguage();
    wchar_t name[kIsoNameMax] = {};
    const int n = GetLocaleInfoW(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME, name, kIsoNameMax);
    if (n <= 1) return L"en";
    return ToLower(std::wstring_view(name, static_cast<size_t>(n - 1)));
}

void SetUserUiLanguageOverride(std::uint16_t language)
{
    g_uiLanguageOverride.store(language, std::memory_order_relaxed);
}

} // namespace orlix
