#pragma once
// Colour themes of code editors in JSON (Themes\*.json) turned into Schemes: the file and its
// "include" chain are read into a JsonTheme, then the editor colours come from "colors" with
// fallback keys and derived defaults, and every Style gets a colour and flags by matching the
// "tokenColors" selectors against a fixed list of scope names per Style.

#include "defs/ColorBlend.h"
#include "defs/Scheme.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// Include chains are followed this many levels below the theme file: enough for a theme built
// on a base theme built on another, and a cycle of includes ends here.
constexpr int kMaxJsonIncludeDepth = 8;

// An include names any text: error lines show at most this much of a file name, as much as a
// path may hold.
constexpr std::size_t kMaxShownFileNameChars = 260;

// One entry of "tokenColors". All text is UTF-8.
struct TokenColorRule {
    std::vector<std::string> Scopes;  // may hold one empty selector, or none at all
    std::string Foreground;           // empty when the entry has none
    std::uint8_t FontFlags = 0;       // kStyleBold, kStyleItalic
    bool HasFontStyle = false;        // the entry sets "fontStyle" (possibly to plain)
};

// What a theme file and its includes contribute; a later file of the chain overrides.
struct JsonTheme {
    std::string Name;
    std::string Type;
    std::map<std::string, std::string, std::less<>> Colors;
    std::vector<TokenColorRule> TokenColors;
};

// The Scheme of the theme file at path, or null when the file cannot be read or holds no JSON
// object. errors, when given, receives the error lines of the file and of its includes.
SchemePtr ImportJsonTheme(const std::wstring& path, std::vector<std::wstring>* errors);

// Reads one theme file (depth 0 for the theme itself) and, first, the file it includes, into
// theme. Each file of the chain is read once: an include that leads back to one is a cycle,
// reported with an error line. False, with an error line, when the file cannot be read, is too
// large or is not a JSON object; false without one when depth exceeds kMaxJsonIncludeDepth.
bool ReadJsonTheme(const std::wstring& path, int depth, JsonTheme& theme, std::vector<std::wstring>* errors);

// The selectors of a "scope" string: cut at every ',', blanks (0x20) trimmed from each;
// empty ones stay, so an empty text gives one empty selector.
std::vector<std::string> SplitScopeList(std::string_view text);

// The colour of the first key that colors holds with a text that parses, else fallback.
Color JsonThemeColor(const std::map<std::string, std::string, std::less<>>& colors, Color background,
                     std::initializer_list<std::string_view> keys, Color fallback);

// "<file name>: <message>", the name cut to kMaxShownFileNameChars.
std::wstring FileMessage(std::wstring_view path, std::wstring_view message);

} // namespace orlix
