#include "uilang/PluginModule.h"

#include <windows.h>

namespace orlix {
namespace {

std::wstring& ModuleFileOverride()
{
    static std::wstring path;
    return path;
}

} // namespace

void* PluginModuleHandle()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&PluginModuleHandle), &module))
        return nullptr;
    return module;
}

std::wstring PluginModuleFile()
{
    if (!ModuleFileOverride().empty()) return ModuleFileOverride();
    const auto module = static_cast<HMODULE>(PluginModuleHandle());
    if (!module) return {};
    // The buffer grows until the path fits; a path still cut at the limit would name another
    // folder, so it counts as unreadable.
    std::wstring buffer;
    for (DWORD size = kModulePathStart; size <= kModulePathMax; size *= 2) {
        buffer.assign(size, L'\0');
        const DWORD n = GetModuleFileNameW(module, buffer.data(), size);
        if (n == 0) return {};
        if (n < size) {
            buffer.resize(n);
            return buffer;
        }
    }
    return {};
}

void SetPluginModuleFile(const std::wstring& path) { ModuleFileOverride() = path; }

} // namespace orlix
