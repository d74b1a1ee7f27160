#pragma once
// Scoped changes to what the host leaves in the environment and the registry, restored at the
// end of a test.

#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>

namespace orlix::test {

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, std::optional<std::wstring> value) : name_(name)
    {
        wchar_t buffer[1024];
        const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
        if (n > 0 && n < 1024) old_ = std::wstring(buffer, n);
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

// The registry value IniFileName the host leaves, in one hive; removed again at the end.
class ScopedIniFileName {
public:
    explicit ScopedIniFileName(const std::wstring& value, HKEY root = HKEY_CURRENT_USER, DWORD type = REG_SZ)
        : root_(root)
    {
        RegCreateKeyExW(root_, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr);
        RegSetValueExW(key_, L"IniFileName", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
    ScopedIniFileName(const ScopedIniFileName&) = delete;
    ScopedIniFileName& operator=(const ScopedIniFileName&) = delete;
    ~ScopedIniFileName()
    {
        RegDeleteValueW(key_, L"IniFileName");
        RegCloseKey(key_);
        RegDeleteKeyW(root_, kKey);
        RegDeleteKeyW(root_, L"Software\\Ghisler");
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Ghisler\\Total Commander";
    HKEY root_;
    HKEY key_ = nullptr;
};

}  // namespace orlix::test
