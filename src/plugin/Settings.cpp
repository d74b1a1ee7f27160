#include "plugin/Settings.h"

#include "defs/CharClass.h"
#include "defs/DefinitionFolders.h"
#include "defs/TextFunctions.h"
#include "plugin/PluginTestSeams.h"
#include "uilang/AsciiCase.h"
#include "uilang/FileChanges.h"
#include "uilang/FilePaths.h"
#include "uilang/SystemHandles.h"
#include "uilang/UiLangTestSeams.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orlix {
namespace {

static_assert(sizeof(wchar_t) == 2, "the settings file is written as UTF-16 LE");

constexpr wchar_t kByteOrderMark = 0xFEFF;
// The default of a profile read that no value can equal: it tells a missing key from one that
// holds an empty value.
constexpr wchar_t kMissingMark[] = L"\x01";
// A section is read whole into a buffer that starts at the first size and doubles up to the
// largest; a longer section is read key by key, as the profile functions give each key.
constexpr std::size_t kFirstSectionChars = 4096;
constexpr std::size_t kMaxSectionChars = std::size_t(1) << 16;
// What a whole read of a section longer than kMaxSectionChars keeps: a section's lines never
// begin with a null.
constexpr std::wstring_view kSectionTooLong(L"\0", 1);

// Settled once per process; the mutex guards both and makes a first call from two threads safe.
std::mutex g_placeMutex;
bool g_settled = false;
std::wstring g_settingsPath;

// What the profile reads of the settings file gave since it last changed: while it stays as it
// is, a viewer's creation and a file's loading read nothing from it. A read names its section,
// key and default, each ended by a null; a section read has no key.
struct ProfileCache {
    std::mutex Mutex;
    std::wstring Path;
    PathStamp Stamp;
    std::unordered_map<std::wstring, std::wstring> Values;
};

ProfileCache& Cache()
{
    static ProfileCache cache;
    return cache;
}

// Within a SettingsReadScope the file is looked at once, by the first read.
thread_local int t_scopeDepth = 0;
thread_local bool t_looked = false;

// Drops what was read when the file may have changed since; the cache's mutex is held.
void LookAtFile(ProfileCache& cache, const std::wstring& path)
{
    if (t_scopeDepth > 0 && t_looked && path == cache.Path) return;
    const PathStamp stamp = StampOfPath(path);
    // A recent write time could hide a second write within its granularity.
    if (path != cache.Path || stamp != cache.Stamp || !StampIsSettled(stamp)) {
        cache.Values.clear();
        cache.Path = path;
        cache.Stamp = stamp;
    }
    t_looked = t_scopeDepth > 0;
}

// The cached value under name, or what read() gives, kept for the next time.
template <typename Read>
std::wstring CachedRead(const std::wstring& path, const std::wstring& name, Read read)
{
    ProfileCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.Mutex);
    LookAtFile(cache, path);
    if (const auto found = cache.Values.find(name); found != cache.Values.end()) return found->second;
    NoteFileSystemCall(FileSystemCall::FileOpen, path.c_str());
    std::wstring value = read();
    cache.Values.emplace(name, value);
    return value;
}

// The lines of section as the profile section read gives them, all of them; kSectionTooLong
// when they pass kMaxSectionChars.
std::wstring WholeSection(const std::wstring& path, const wchar_t* section)
{
    for (std::size_t size = kFirstSectionChars;; size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD got = GetPrivateProfileSectionW(section, buffer.data(), DWORD(size), path.c_str());
        // A cut read gives size - 2; a whole one gives less.
        if (std::size_t(got) + 2 < size) return std::wstring(buffer.data(), got);
        if (size >= kMaxSectionChars) return std::wstring(kSectionTooLong);
    }
}

// A value as the profile string read hands it over: within matching quotes (both of them inside
// the buffer) it loses them, and it is cut to the buffer.
std::wstring AsProfileReadGivesIt(std::wstring_view value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front();
    if (quoted) value.remove_prefix(1);
    std::wstring given(value.substr(0, kSettingTextChars - 1));
    if (quoted && value.size() <= kSettingTextChars) given.pop_back();
    return given;
}

// What the profile string read of key gives from the lines of its section: the value of the
// first line of that name (letters compared in ASCII case; a line without '=' has none), else
// the default without its trailing blanks.
std::wstring ValueInSection(std::wstring_view lines, std::wstring_view key, std::wstring_view defaultText)
{
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find(L'\0', at), lines.size());
        const std::wstring_view line = lines.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find(L'=');
        if (!EqualsAsciiNoCase(line.substr(0, equals), key)) continue;
        if (equals != std::wstring_view::npos) return AsProfileReadGivesIt(line.substr(equals + 1));
        break;
    }
    std::size_t kept = defaultText.size();
    while (kept > 1 && defaultText[kept - 1] == L' ') --kept;
    return AsProfileReadGivesIt(defaultText.substr(0, kept));
}

void ForgetReads()
{
    ProfileCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.Mutex);
    cache.Values.clear();
    cache.Path.clear();
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A folder that names its drive or server: anything else would resolve against the current
// directory (or the current drive) and put the settings somewhere the user never looks.
bool IsFullFolder(const std::wstring& folder)
{
    const bool drive = folder.size() >= 3 && IsAsciiLetter(folder[0]) && folder[1] == L':' && IsSeparator(folder[2]);
    const bool unc = folder.size() >= 3 && IsSeparator(folder[0]) && IsSeparator(folder[1]);
    return drive || unc;
}

enum class CreateResult { Created, Exists, Failed };

// Creates a new settings file holding the defaults, with a UTF-16 byte-order mark so that the
// profile functions keep names outside the ANSI code page. A file that appeared meanwhile (the
// plugin of the other bitness makes it at the same moment) is an existing one and stays as it is.
CreateResult CreateNewSettingsFile(const std::wstring& path)
{
    const FileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::Exists
                                                                           : CreateResult::Failed;
    }
    std::wstring content(1, kByteOrderMark);
    content += DefaultSettingsText();
    const auto* bytes = reinterpret_cast<const char*>(content.data());
    const DWORD total = static_cast<DWORD>(content.size() * sizeof(wchar_t));
    DWORD done = 0;
    while (done < total) {
        DWORD wrote = 0;
        if (!WriteFile(file.Get(), bytes + done, total - done, &wrote, nullptr) || wrote == 0) break;  // ignored
        done += wrote;
    }
    return CreateResult::Created;
}

std::wstring SettleSettingsPath(const std::wstring& hostSettingsPath)
{
    const std::wstring pluginFolder = PluginFolder();
    std::wstring pluginCandidate;
    if (IsFullFolder(pluginFolder)) {
        pluginCandidate = pluginFolder + kSettingsFileName;
        if (PathExists(pluginCandidate) || CreateNewSettingsFile(pluginCandidate) != CreateResult::Failed)
            return pluginCandidate;
    }
    const std::wstring hostFolder = FolderOfPath(hostSettingsPath);
    if (IsFullFolder(hostFolder)) {
        const std::wstring candidate = hostFolder + kSettingsFileName;
        // A file that cannot be made here either stays the settings file: its writes fail
        // silently and every key reads as its default.
        if (!PathExists(candidate)) CreateNewSettingsFile(candidate);
        return candidate;
    }
    // The plugin's own place, where nothing could be created; empty when it is unknown too.
    return pluginCandidate;
}

std::int32_t ParseSettingNumber(const SettingRow& row, const std::wstring& text)
{
    switch (row.Kind) {
    case SettingKind::Flag: return ParseNumber(text) != 0 ? 1 : 0;
    case SettingKind::Int: return std::clamp(ParseNumber(text), row.Min, row.Max);
    case SettingKind::FontSize: return ParseFontSizeTenths(text);
    default: return ParseNumber(text);
    }
}

void ReadRowInto(const SettingRow& row, ViewerSettings& settings)
{
    const std::wstring text = ReadIniString(row.Key, row.Default);
    switch (row.Kind) {
    case SettingKind::Text:
    case SettingKind::List: settings.*row.Field.Text = text; break;
    case SettingKind::SearchKey: {
        // The one key held in two fields: the key's number, and Shift beside it.
        const SearchKeyChoice choice = ParseSearchKey(text);
        row.Field.SetNumber(settings, choice.KeyChar);
        settings.SearchKeyShift = choice.Shift;
        break;
    }
    case SettingKind::CopyIndent: row.Field.SetNumber(settings, ToLower(text) == L"tab"); break;
    default: row.Field.SetNumber(settings, ParseSettingNumber(row, text)); break;
    }
}

} // namespace

void EnsureIniFile(const std::wstring& hostSettingsPath)
{
    std::lock_guard<std::mutex> lock(g_placeMutex);
    if (g_settled) return;
    g_settled = true;
    g_settingsPath = SettleSettingsPath(hostSettingsPath);
}

std::wstring SettingsPath()
{
    std::lock_guard<std::mutex> lock(g_placeMutex);
    return g_settingsPath;
}

void ResetSettingsPathForTesting()
{
    {
        std::lock_guard<std::mutex> lock(g_placeMutex);
        g_settled = false;
        g_settingsPath.clear();
    }
    ForgetReads();
}

SettingsReadScope::SettingsReadScope() { ++t_scopeDepth; }

SettingsReadScope::~SettingsReadScope()
{
    if (--t_scopeDepth == 0) t_looked = false;
}

std::wstring ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText)
{
    const std::wstring path = SettingsPath();
    if (path.empty()) return defaultText;
    // The section's lines, read whole once: one read of the file serves every key of it.
    // Cached apart from the key reads (section, key, default) and the cut section reads (section).
    std::wstring name = section;
    name += std::wstring_view(L"\0*", 2);
    const std::wstring lines = CachedRead(path, name, [&] { return WholeSection(path, section); });
    if (lines != kSectionTooLong) return ValueInSection(lines, key, defaultText);
    name = section;
    name += L'\0';
    name += key;
    name += L'\0';
    name += defaultText;
    return CachedRead(path, name, [&] {
        wchar_t buffer[kSettingTextChars] = {};
        GetPrivateProfileStringW(section, key, defaultText, buffer, DWORD(kSettingTextChars), path.c_str());
        return std::wstring(buffer);
    });
}

std::wstring ReadProfileSection(const wchar_t* section, std::size_t maxChars)
{
    const std::wstring path = SettingsPath();
    if (path.empty()) return {};
    std::wstring name = section;
    name += L'\0';
    return CachedRead(path, name, [&] {
        std::vector<wchar_t> buffer(std::max<std::size_t>(maxChars, 2));
        const DWORD got = GetPrivateProfileSectionW(section, buffer.data(), DWORD(buffer.size()), path.c_str());
        return std::wstring(buffer.data(), std::min<std::size_t>(got, buffer.size() - 1));
    });
}

std::wstring ReadIniString(const wchar_t* key, const wchar_t* defaultText)
{
    return ReadProfileString(kSettingsSection, key, defaultText);
}

std::int32_t ReadIniInt(const wchar_t* key, std::int32_t defaultValue)
{
    // Read as text: the platforms' integer reads disagree on empty and signed values.
    const std::wstring text = ReadIniString(key, kMissingMark);
    return text == kMissingMark ? defaultValue : ParseNumber(text);
}

std::int32_t ReadIntSetting(SettingId id)
{
    const SettingRow& row = RowOf(id);
    return ParseSettingNumber(row, ReadIniString(row.Key, row.Default));
}

bool ReadFlagSetting(SettingId id) { return ReadIntSetting(id) != 0; }

std::wstring ReadTextSetting(SettingId id)
{
    const SettingRow& row = RowOf(id);
    return ReadIniString(row.Key, row.Default);
}

ViewerSettings ReadViewerSettings()
{
    const SettingsReadScope once;
    ViewerSettings settings;
    for (const SettingRow& row : kSettingRows) {
        if (!row.Field.Held()) continue;
        ReadRowInto(row, settings);
        // The older key only ever asked for the buttons in the status bar.
        if (row.Id == SettingId::Buttons && ReadIniInt(kTopBarKey, -1) == 0 && settings.Buttons == ButtonsPlace::Toolbar)
            settings.Buttons = ButtonsPlace::StatusBar;
    }
    return settings;
}

std::int32_t ParseFontSizeTenths(std::wstring_view text)
{
    const SettingRow& row = RowOf(SettingId::FontSize);
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // Digits beyond the largest size only need to stay above it.
    std::int64_t whole = 0;
    bool digits = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        whole = std::min<std::int64_t>(row.Max, whole * 10 + (text[i] - L'0'));
        digits = true;
    }
    int tenth = 0, hundredth = 0;
    if (i < text.size() && text[i] == L'.') {
        ++i;
        if (i < text.size() && IsDigit(text[i])) {
            tenth = text[i++] - L'0';
            digits = true;
            if (i < text.size() && IsDigit(text[i])) hundredth = text[i] - L'0';
        }
    }
    if (!digits || negative) return row.Min;
    // Points times ten plus a half, truncated: the hundredths round the tenth.
    const std::int64_t tenths = whole * 10 + tenth + (hundredth >= 5 ? 1 : 0);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(tenths, row.Min, row.Max));
}

std::wstring FormatFontSize(std::int32_t tenths)
{
    std::wstring text = std::to_wstring(tenths / 10);
    if (tenths % 10 != 0) text += L"." + std::to_wstring(std::abs(tenths % 10));
    return text;
}

SearchKeyChoice ParseSearchKey(std::wstring_view text)
{
    SearchKeyChoice choice;
    choice.Shift = StartsWithAsciiNoCase(text, L"Ctrl+Shift+") || StartsWithAsciiNoCase(text, L"Shift+");
    if (text.empty()) return choice;
    const size_t plus = text.rfind(L'+');
    wchar_t key = 0;
    if (plus == std::wstring_view::npos) key = text.front();
    else if (plus + 1 < text.size()) key = text[plus + 1];
    // The key becomes a virtual-key code, which only ASCII letters and digits are by themselves.
    if (IsAsciiLetter(key) || IsAsciiDigit(key)) choice.KeyChar = AsciiUpper(key);
    return choice;
}

void WriteSavedSettings(const ViewerSettings& settings, const SettingWriter& write)
{
    for (const SettingId id : kSaveOrder) {
        const SettingRow& row = RowOf(id);
        std::wstring value;
        switch (row.Kind) {
        case SettingKind::Flag: value = row.Field.Number(settings) != 0 ? L"1" : L"0"; break;
        case SettingKind::FontSize: value = FormatFontSize(row.Field.Number(settings)); break;
        case SettingKind::Int: value = std::to_wstring(row.Field.Number(settings)); break;
        default: value = settings.*row.Field.Text; break;
        }
        write(row.Key, value.c_str());
        if (id == kTopBarDeletedAfter) write(kTopBarKey, nullptr);
    }
}

void SaveSettings(const ViewerSettings& settings)
{
    const std::wstring path = SettingsPath();
    if (path.empty()) return;
    WriteSavedSettings(settings, [&path](const wchar_t* key, const wchar_t* value) {
        WritePrivateProfileStringW(kSettingsSection, key, value, path.c_str());
    });
    ForgetReads();
}

std::wstring DefaultSettingsText()
{
    std::wstring text = L"[";
    text += kSettingsSection;
    text += L"]\r\n";
    for (const SettingRow& row : kSettingRows) {
        text += row.Key;
        text += L'=';
        text += row.Default;
        text += L"\r\n";
    }
    return text;
}

} // namespace orlix
