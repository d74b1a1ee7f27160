#include "plugin/LoadFile.h"

#include "defs/DefinitionRegistry.h"
#include "defs/LangChoice.h"
#include "defs/TextDecoding.h"
#include "defs/TextFunctions.h"
#include "engine/Document.h"
#include "plugin/Settings.h"
#include "uilang/SystemHandles.h"
#include "uilang/UiText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace orlix {
namespace {

constexpr std::int32_t kCodePageOem437 = 437;
constexpr wchar_t kCodePagesSection[] = L"Codepages";

bool IsListSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L',' || c == L';'; }

// Whether the lower-case list holds the extension as one of its entries.
bool ListHasExtension(std::wstring_view list, std::wstring_view extension)
{
    size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && IsListSeparator(list[i])) ++i;
        size_t end = i;
        while (end < list.size() && !IsListSeparator(list[end])) ++end;
        std::wstring_view entry = list.substr(i, end - i);
        while (!entry.empty() && (entry.front() == L'*' || entry.front() == L'.')) entry.remove_prefix(1);
        if (!entry.empty() && entry == extension) return true;
        i = end;
    }
    return false;
}

// The lower-case text after the file name's last '.'; empty when the name has no '.', and for
// a name that ends in one.
std::wstring ExtensionOf(std::wstring_view path)
{
    const std::wstring name = FileNameOf(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : ToLower(std::wstring_view(name).substr(dot + 1));
}

bool HasZeroByte(const std::vector<std::uint8_t>& bytes)
{
    return std::find(bytes.begin(), bytes.end(), std::uint8_t(0)) != bytes.end();
}

bool StartsWithUtf16Mark(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
}

bool IsUtf16Encoding(std::wstring_view encoding) { return encoding.substr(0, 6) == L"UTF-16"; }

unsigned DecodeFlagsFor(bool cut) { return kDecodeDropLeadingMark | (cut ? kDecodeCutAtCap : 0u); }

// The language for a file that no language claims by name or extension, from the head of its
// content; null when the file is declined.
LangPtr LangFromHead(const std::wstring& path, const std::vector<std::uint8_t>& head, const std::wstring& headText)
{
    const std::wstring_view firstLine = std::wstring_view(headText).substr(0, headText.find_first_of(L"\r\n"));
    if (LangPtr lang = FindLangForFile(path, firstLine)) return lang;
    if (StartsWithAsciiNoCase(firstLine, L"Windows Registry Editor") || StartsWithAsciiNoCase(firstLine, L"REGEDIT"))
        if (LangPtr lang = FindLangByName(L"Registry")) return lang;
    const bool extensionless = FileNameOf(path).find(L'.') == std::wstring::npos;
    if (!extensionless || !ReadFlagSetting(SettingId::ExtensionlessText)) return nullptr;
    const bool looksLikeText = !head.empty() && (StartsWithUtf16Mark(head) || !HasZeroByte(head));
    if (!looksLikeText) return nullptr;
    if (LangPtr text = FindLangByName(L"Text")) return text;
    return PlainTextLang();
}

bool LoadFileOrThrow(const std::wstring& path, LoadedFile& file)
{
    const bool detect = ReadFlagSetting(SettingId::DetectEncoding);
    const SettingRow& excluded = RowOf(SettingId::ExcludeExtensions);
    if (ExtensionInList(path, excluded.Key, excluded.Default)) return false;
    const std::int32_t defaultCodePage = DefaultCodePageFor(path);

    file.Lang = FindLangForFile(path, L"");
    // One opening for the look at the head and the whole read.
    const FileHandle handle(OpenForReading(path));
    if (!handle.Valid()) return false;
    {
        std::vector<std::uint8_t> head;
        bool headCut = false;
        if (!ReadOpenFileBytes(handle.Get(), head, kHeadBytes, &headCut)) return false;
        std::wstring headText, headEncoding;
        if (file.Lang) {
            // Binary content behind a claimed extension (.ts is also a video container) is left
            // to the host; UTF-16 text has zero bytes too.
            if (HasZeroByte(head)) {
                DecodeText(head, headText, headEncoding, 0, false, defaultCodePage, DecodeFlagsFor(headCut));
                if (!IsUtf16Encoding(headEncoding)) return false;
            }
        } else {
            DecodeText(head, headText, headEncoding, 0, false, defaultCodePage, DecodeFlagsFor(headCut));
            file.Lang = LangFromHead(path, head, headText);
            if (!file.Lang) return false;
        }
    }

    // Read and converted in blocks: the file's bytes and its whole text are never held together.
    LineBreakKinds breaks;
    if (!ReadAndDecodeOpenFile(handle.Get(), kMaxShownFileBytes, file.Text, file.Encoding, 0, detect,
                               defaultCodePage, kDecodeDropLeadingMark, nullptr, &breaks))
        return false;
    file.Breaks = breaks;
    return true;
}

} // namespace

bool LoadFile(const std::wstring& path, LoadedFile& file)
{
    try {
        return LoadFileOrThrow(path, file);
    } catch (...) {
        // Out of memory on a large file: declined, and the host shows it some other way.
        file = LoadedFile{};
        return false;
    }
}

LineEndKind LineEndKindOf(const LineBreakKinds& breaks)
{
    if ((breaks.CrLf > 0) + (breaks.Cr > 0) + (breaks.Lf > 0) > 1) return LineEndKind::Mixed;
    if (breaks.Lf > 0) return LineEndKind::Lf;
    if (breaks.Cr > 0) return LineEndKind::Cr;
    return LineEndKind::Crlf;
}

const wchar_t* LineEndName(LineEndKind kind)
{
    switch (kind) {
    case LineEndKind::Lf: return L"LF";
    case LineEndKind::Cr: return L"CR";
    case LineEndKind::Mixed: return UiText(L"Gemischt", L"Mixed");
    case LineEndKind::Crlf: break;
    }
    return L"CRLF";
}

bool ExtensionInList(std::wstring_view path, const wchar_t* key, const wchar_t* defaultList)
{
    const std::wstring extension = ExtensionOf(path);
    if (extension.empty()) return false;
    return ListHasExtension(ToLower(ReadIniString(key, defaultList)), extension);
}

bool UsableCodePage(std::int32_t codePage)
{
    if (codePage <= 0) return false;
    if (codePage == std::int32_t(kCodePageUtf8) || codePage == std::int32_t(kCodePageUtf16Le) ||
        codePage == std::int32_t(kCodePageUtf16Be))
        return true;
    return IsValidCodePage(static_cast<UINT>(codePage)) != FALSE;
}

std::int32_t CodePageFromSection(std::wstring_view extension)
{
    const std::wstring path = SettingsPath();
    if (path.empty() || extension.empty()) return 0;
    const std::wstring lines = ReadProfileSection(kCodePagesSection, kCodePageSectionChars);
    const wchar_t* const end = lines.data() + lines.size();
    std::int32_t result = 0;
    for (const wchar_t* line = lines.data(); line < end;) {
        const std::wstring_view entry(line, std::find(line, end, L'\0') - line);
        line += entry.size() + 1;
        const size_t equals = entry.find(L'=');
        if (entry.empty() || entry.front() == L';' || equals == std::wstring_view::npos) continue;
        const std::int32_t codePage = ParseNumber(entry.substr(0, equals));
        // 0, negative and unknown code pages would decode nothing useful: such lines are ignored.
        if (!UsableCodePage(codePage)) continue;
        if (ListHasExtension(ToLower(entry.substr(equals + 1)), extension)) result = codePage;
    }
    return result;
}

std::int32_t DefaultCodePageFor(std::wstring_view path)
{
    std::int32_t codePage = ReadIntSetting(SettingId::DefaultCodepage);
    if (!UsableCodePage(codePage)) codePage = 0;
    const std::wstring extension = ExtensionOf(path);
    if (extension.empty()) return codePage;
    if (extension == L"nfo" || extension == L"diz" || extension == L"asc" || extension == L"ans")
        codePage = kCodePageOem437;
    const std::int32_t fromSection = CodePageFromSection(extension);
    return fromSection != 0 ? fromSection : codePage;
}

} // namespace orlix
