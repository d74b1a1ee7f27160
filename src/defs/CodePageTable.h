#pragma once
// The selectable code pages, in the order that code-page detection tries them and the
// Encoding menu lists them (menu id 210 + row).

#include <array>
#include <cstdint>
#include <string>

namespace orlix {

struct CodePageRow {
    std::int32_t CodePage;
    const wchar_t* Name;  // shown as it is, never translated
};

inline constexpr std::size_t kCodePageCount = 19;

inline constexpr auto CodePageTable = std::to_array<CodePageRow>({
    {1252, L"Windows-1252"}, {1250, L"Windows-1250"}, {1251, L"Windows-1251"}, {1253, L"Windows-1253"},
    {1254, L"Windows-1254"}, {1255, L"Windows-1255"}, {1256, L"Windows-1256"}, {1257, L"Windows-1257"},
    {866, L"CP866"},         {850, L"CP850"},         {437, L"CP437"},         {852, L"CP852"},
    {20866, L"KOI8-R"},      {21866, L"KOI8-U"},      {874, L"Windows-874"},   {932, L"Shift-JIS"},
    {936, L"GBK"},           {949, L"EUC-KR"},        {950, L"Big5"},
});
static_assert(CodePageTable.size() == kCodePageCount);

// The table's name for the code page, else "Windows-" and its number.
std::wstring CodePageName(std::uint32_t codePage);

} // namespace orlix
