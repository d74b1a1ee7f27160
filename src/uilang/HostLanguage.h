#pragma once
// The host's interface language, told from the name of the language file its settings name.

#include <array>
#include <string>
#include <string_view>

namespace orlix {

struct HostLanguageSuffix {
    const wchar_t* Suffix;  // the part of the host's language file name after its last '_'
    const wchar_t* Code;
};

inline constexpr auto kHostLanguageSuffixes = std::to_array<HostLanguageSuffix>({
    {L"deu", L"de"}, {L"fra", L"fr"}, {L"esp", L"es"}, {L"rus", L"ru"}, {L"ukr", L"uk"},
    {L"chn", L"zh"}, {L"cht", L"zh"}, {L"por", L"pt"}, {L"bra", L"pt"}, {L"ita", L"it"},
    {L"nld", L"nl"}, {L"hol", L"nl"}, {L"pol", L"pl"}, {L"cze", L"cs"}, {L"hun", L"hu"},
    {L"jpn", L"ja"}, {L"kor", L"ko"}, {L"tur", L"tr"}, {L"swe", L"sv"}, {L"dan", L"da"},
    {L"nor", L"no"}, {L"fin", L"fi"}, {L"rom", L"ro"}, {L"gre", L"el"}, {L"heb", L"he"},
    {L"ara", L"ar"}, {L"per", L"fa"}, {L"far", L"fa"}, {L"hin", L"hi"}, {L"bul", L"bg"},
    {L"slk", L"sk"}, {L"svk", L"sk"}, {L"slv", L"sl"}, {L"hrv", L"hr"}, {L"srb", L"sr"},
    {L"cat", L"ca"}, {L"est", L"et"}, {L"lat", L"lv"}, {L"lit", L"lt"}, {L"vie", L"vi"},
    {L"ind", L"id"}, {L"tha", L"th"}, {L"eng", L"en"}, {L"usa", L"en"}, {L"enu", L"en"},
});
static_assert(kHostLanguageSuffixes.size() == 45);

// The code for the host's LanguageIni value: "en" when it names no file, empty when the name
// has no '_' or an unknown suffix.
std::wstring HostLanguageCodeFor(std::wstring_view languageIni);

// The two-letter code of the host's interface language; empty when it cannot be told.
std::wstring HostLanguageCode();

} // namespace orlix
