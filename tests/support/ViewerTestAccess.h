#pragma once
// The tests' one way into a viewer's state: references to what only the viewer itself writes,
// so that a test can arrange a state the user reaches through windows, files or time, and read
// back what the viewer keeps to itself. Product code never includes this.

#include "plugin/Viewer.h"

namespace orlix::test {

struct ViewerTestAccess {
    explicit ViewerTestAccess(Viewer& v)
        : Settings(v), ListerWindow(v.ListerWindow), Ui(v.Ui), ActiveLang(v.ActiveLang), ActiveScheme(v.ActiveScheme),
          HostDark(v.HostDark), SearchShown(v.SearchShown), RegexError(v.RegexError), FilePath(v.FilePath),
          EncodingName(v.EncodingName), LineEnd(v.LineEnd), ChosenCodePage(v.ChosenCodePage),
          PlainDocument(v.PlainDocument), FormattedDocument(v.FormattedDocument), FormattedBuilt(v.FormattedBuilt),
          KeyBindings(v.KeyBindings), LastSearchText(v.LastSearchText), LastSearchFlags(v.LastSearchFlags),
          LastMatchStart(v.LastMatchStart), LastMatchEnd(v.LastMatchEnd), ToolbarItems(v.ToolbarItems),
          HotItem(v.HotItem), PressedItem(v.PressedItem), Tooltip(v.Tooltip), SearchBox(v.SearchBox),
          SearchBoxBrush(v.SearchBoxBrush), NotFound(v.NotFound), TrackingMouse(v.TrackingMouse),
          ToolbarRect(v.ToolbarRect), ErrorsRect(v.ErrorsRect), BoxOpen(v.BoxOpen)
    {
    }

    ViewerSettings& Settings;
    HWND& ListerWindow;
    UiResources& Ui;
    LangPtr& ActiveLang;
    SchemePtr& ActiveScheme;
    bool& HostDark;
    bool& SearchShown;
    bool& RegexError;
    std::wstring& FilePath;
    std::wstring& EncodingName;
    LineEndKind& LineEnd;
    std::int32_t& ChosenCodePage;
    std::shared_ptr<Document>& PlainDocument;
    std::shared_ptr<Document>& FormattedDocument;
    bool& FormattedBuilt;
    std::vector<KeyBinding>& KeyBindings;
    std::wstring& LastSearchText;
    std::int32_t& LastSearchFlags;
    std::uint64_t& LastMatchStart;
    std::uint64_t& LastMatchEnd;
    std::vector<ToolbarItem>& ToolbarItems;
    std::int32_t& HotItem;
    std::int32_t& PressedItem;
    UniqueWindow& Tooltip;
    UniqueWindow& SearchBox;
    UniqueBrush& SearchBoxBrush;
    bool& NotFound;
    bool& TrackingMouse;
    RECT& ToolbarRect;
    RECT& ErrorsRect;
    bool& BoxOpen;
};

inline ViewerTestAccess Inside(Viewer& v) { return ViewerTestAccess(v); }
// For reading a const viewer's state; a test never writes through it.
inline ViewerTestAccess Inside(const Viewer& v) { return ViewerTestAccess(const_cast<Viewer&>(v)); }

}  // namespace orlix::test
