#pragma once
// The part of a viewer's settings that its text view reads. The shell's record of the settings
// file (ViewerSettings) begins with it; the view sees only this part (ViewerBase::Settings).

#include <cstdint>

namespace orlix {

// Read once, when the viewer is made, and saved back where the user changed one. The initial
// values are the defaults of the settings file's keys.
struct ViewSettings {
    std::int32_t Zoom = 100;  // the wheel steps from it
    std::int32_t TabWidth = 4;
    bool Wrap = false;
    bool LineNumbers = true;
    bool Minimap = false;
    bool Cursor = true;
    bool LinkClick = false;
    bool LinkUnderline = false;
    bool LineBackground = false;
    bool AlternateRows = false;
    bool FoldCount = false;
    bool IndentGuides = true;
    bool ColumnGuide = false;
    bool Occurrences = true;
    bool WrapHomeEnd = true;
    bool SmartHome = true;
    bool VimMode = false;
    bool RelativeNumbers = false;

    bool operator==(const ViewSettings&) const = default;
};

}  // namespace orlix
