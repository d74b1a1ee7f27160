/*
 * Builds benchmark inputs from files on this machine. HeaderPaths walks the compiler header folder
 * into a sorted list of paths. CompilerHeaders decodes those files to wide text, and
 * CompilerHeaderBytes keeps their raw bytes; both join the files with a line feed after any file
 * that lacks one, then repeat the whole until the asked size is reached. SourceFolder turns the
 * build's source directory into a drive path. ShippedCppLang uses that path to point the plugin
 * module at the tree before loading definitions, and ShippedCppLangWithoutLinks uses it to parse
 * the C++ syntax file alone.
 */
#include "RealCode.h"

#include "defs/DefinitionLoader.h"
#include "defs/DefinitionRegistry.h"
#include "defs/LangFile.h"
#include "defs/TextDecoding.h"
#include "uilang/PluginModule.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orlix::bench {

namespace {

// Debian's compiler headers, seen through Wine's drive for the root of the file system.
constexpr const wchar_t* kHeaderFolder = L"Z:\\usr\\include\\c++";
// No header of the standard library comes near this; larger files are not headers.
constexpr std::int64_t kMaxHeaderBytes = 16 * 1024 * 1024;

std::wstring SourceFolder()
{
    const std::string unixPath = ORLIX_SOURCE_DIR;
    std::wstring path = L"Z:";
    // Each '/' becomes a backslash and every other character is widened one by one, so /src/orlix
    // becomes Z:\src\orlix\.
    for (char c : unixPath) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    // The trailing separator lets callers append file names directly. back() is safe here because
    // the "Z:" prefix keeps the path non-empty.
    if (path.back() != L'\\') path += L'\\';
    return path;
}

std::vector<std::wstring> HeaderPaths()
{
    namespace fs = std::filesystem;
    std::vector<std::wstring> paths;
    std::error_code error;
    // A missing folder, or an error while stepping, ends the walk and keeps the paths found so
    // far; a missing folder yields none.
    for (fs::recursive_directory_iterator it(kHeaderFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error)) paths.push_back(it->path().wstring());
    }
    // Sorting makes the concatenation independent of the order in which directory entries are
    // listed, so every run sees the same text.
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

std::wstring CompilerHeaders(size_t chars)
{
    std::wstring all;
    for (const auto& path : HeaderPaths()) {
        std::vector<std::uint8_t> bytes;
        if (!ReadFileBytes(path, bytes, kMaxHeaderBytes)) continue;
        std::wstring text, encoding;
        DecodeText(bytes, text, encoding, 0, false, 0, kDecodeDropLeadingMark);
        all += text;
        if (!all.empty() && all.back() != L'\n') all += L'\n';
    }
    if (all.empty()) return all;
    std::wstring out;
    out.reserve(chars + all.size());
    while (out.size() < chars) out += all;
    return out;
}

std::string CompilerHeaderBytes(size_t bytes)
{
    std::string all;
    for (const auto& path : HeaderPaths()) {
        std::vector<std::uint8_t> file;
        if (!ReadFileBytes(path, file, kMaxHeaderBytes)) continue;
        all.append(file.begin(), file.end());
        if (!all.empty() && all.back() != '\n') all += '\n';
    }
    if (all.empty()) return all;
    std::string out;
    out.reserve(bytes + all.size());
    while (out.size() < bytes) out += all;
    out.resize(out.rfind('\n', bytes - 1) + 1);  // whole lines: no character cut in two
    return out;
}

LangPtr ShippedCppLang()
{
    SetPluginModuleFile(SourceFolder() + L"Orlix.wlx64");
    LoadDefinitions();
    return FindLangByName(L"C++");
}

LangPtr ShippedCppLangWithoutLinks()
{
    std::vector<std::wstring> errors;
    std::shared_ptr<Lang> lang = ParseLangFile(SourceFolder() + L"Syntaxes\\cpp.syntax", errors, nullptr);
    if (!lang) return nullptr;
    // Both link lists are emptied and their own-flags set, so the Lang carries no link prefixes.
    lang->Links.clear();
    lang->HasOwnLinks = true;
    lang->Linkafter.clear();
    lang->HasOwnLinkafter = true;
    return lang;
}

} // namespace orlix::bench
