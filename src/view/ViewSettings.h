#pragma once
// The view settings of one viewer. They live here, below the plugin shell, because the text
// view reads them; the plugin's settings file fills them and writes them back.

#include <cstdint>
#include <string>

namespace orlix {

// The settings that a viewer reads once, when it is made, and saves back where the user changed
// one. The initial values are the defaults of the key table.
struct ViewSettings {
    std::int32_t Theme = 0;
    std::wstring LightScheme = L"Ayu Light";
    std::wstring DarkScheme = L"Ayu Dark";
    std::wstring FontName = L"Cascadia Mono";
    std::int32_t FontSize = 100;  // tenths of a point
    std::int32_t Zoom = 100;
    std::int32_t ZoomDefault = 100;
    std::int32_t TabWidth = 4;
    bool Wrap = false;
    bool LineNumbers = true;
    bool Formatted = false;
    bool Minimap = false;
    std::int32_t Buttons = 1;
    bool Cursor = true;
    std::int32_t LineSpacing = 4;
    bool LinkClick = false;
    bool LinkUnderline = false;
    bool LineBackground = false;
    bool AlternateRows = false;
    bool PrintLineNumbers = true;
    bool FoldCount = false;
    bool IndentGuides = true;
    bool ColumnGuide = false;
    bool Occurrences = true;
    std::int32_t Search = 0;
    bool SearchRegex = false;
    std::int32_t SearchKeyChar = L'F';  // virtual-key code of the Find key; 0 = none
    bool SearchKeyShift = true;
    bool AutoTight = true;
    bool WrapHomeEnd = true;
    bool SmartHome = true;
    bool CopyIndentTab = false;
    bool VimMode = false;
    bool RelativeNumbers = false;

    bool operator==(const ViewSettings&) const = default;
};

}  // namespace orlix
