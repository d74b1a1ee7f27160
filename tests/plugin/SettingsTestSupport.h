#pragma once
// A settings file settled for one test: the plugin module is pointed into a fresh folder, so
// the settings place is settled there as in a real process, and put back unsettled afterwards.

#include "TempFolder.h"

#include "defs/TextDecoding.h"
#include "plugin/PluginTestSeams.h"
#include "plugin/Settings.h"
#include "uilang/PluginModule.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlix::test {

// The bytes of a UTF-16 LE file with its byte-order mark.
inline std::string Utf16File(std::wstring_view text)
{
    std::string bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

inline std::string FileBytes(const std::wstring& path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, 1 << 20)) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

class SettingsScope {
public:
    // Settles the settings beside a plugin in a fresh folder; fileBytes, when given, is the
    // content of an Orlix.ini that exists there first.
    explicit SettingsScope(const std::string* fileBytes = nullptr)
    {
        ResetSettingsPathForTesting();
        SetPluginModuleFile(folder_.Path() + L"\\Orlix.wlx64");
        if (fileBytes) folder_.Write(L"Orlix.ini", *fileBytes);
        EnsureIniFile(L"");
    }
    ~SettingsScope()
    {
        ResetSettingsPathForTesting();
        SetPluginModuleFile(L"");
    }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    // An Orlix.ini in UTF-16 with these lines under [Orlix].
    static std::string Lines(std::wstring_view lines) { return Utf16File(L"[Orlix]\r\n" + std::wstring(lines)); }

    const TempFolder& Folder() const { return folder_; }
    std::wstring IniPath() const { return folder_.Path() + L"\\Orlix.ini"; }

private:
    TempFolder folder_;
};

} // namespace orlix::test
