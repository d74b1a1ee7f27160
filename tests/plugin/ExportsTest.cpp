// Loads the built plugin as the host does and resolves every export the .def file lists.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::vector<std::string> DefExports(const std::string& path)
{
    std::ifstream src(path);
    EXPECT_TRUE(src) << "cannot read " << path;
    std::vector<std::string> names;
    bool inExports = false;
    for (std::string line; std::getline(src, line);) {
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "EXPORTS") inExports = true;
        else if (inExports) names.push_back(first);
    }
    return names;
}

TEST(PluginExports, LoadsAndResolvesEveryDefExport)
{
    const std::string plugin = Env("ORLIX_PLUGIN"), def = Env("ORLIX_DEF");
    ASSERT_FALSE(plugin.empty()) << "ORLIX_PLUGIN not set";
    ASSERT_FALSE(def.empty()) << "ORLIX_DEF not set";
    std::wstring widePath(plugin.begin(), plugin.end());
    for (auto& ch : widePath)
        if (ch == L'/') ch = L'\\';
    HMODULE module = LoadLibraryW(widePath.c_str());
    ASSERT_NE(module, nullptr) << "LoadLibraryW failed: " << GetLastError();
    for (const auto& name : DefExports(def))
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())), nullptr) << name;
    EXPECT_TRUE(FreeLibrary(module));
}

} // namespace
