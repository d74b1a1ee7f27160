#pragma once
// A colour scheme: editor colours and a colour with bold/italic flags for every Style.
// Made by the .theme parser, the JSON theme importer or as one of the two built-in schemes;
// never changed once handed out, shared by reference count.

#include "defs/ColorBlend.h"
#include "defs/IniFile.h"
#include "defs/Style.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orlix {

constexpr std::uint8_t kStyleBold = 1;
constexpr std::uint8_t kStyleItalic = 2;

struct Scheme {
    std::wstring Name;
    std::wstring Path;
    bool Dark = false;
    Color Background = 0;
    Color Foreground = 0;
    Color Gutter = 0;
    Color LineNumber = 0;
    Color LineNumberActive = 0;
    Color CurrentLine = 0;
    Color Selection = 0;
    Color SelectionInactive = 0;
    Color Match = 0;
    Color IndentGuide = 0;
    Color OccurrenceColor = kNoColor;
    Color BracketColor = kNoColor;
    Color BracketBorderColor = kNoColor;
    Color SelectionForeground = kNoColor;
    Color AlternateRow = kNoColor;
    std::array<Color, kStyleCount> StyleColors{};
    std::array<std::uint8_t, kStyleCount> StyleFlags{};
};

using SchemePtr = std::shared_ptr<const Scheme>;

std::shared_ptr<Scheme> NewScheme();

// The scheme of one .theme file's records, starting from the built-in text of its darkness.
// errors, when given, receives the file's error lines.
SchemePtr ParseThemeRecords(const std::vector<IniEntry>& records, const std::wstring& path,
                            std::vector<std::wstring>* errors);

// "Ayu Light" or "Ayu Dark", made once per darkness and shared.
SchemePtr BuiltinScheme(bool dark);

// The built-in text of one darkness in .theme syntax, lines separated by LF.
const wchar_t* BuiltinThemeText(bool dark);

} // namespace orlix
