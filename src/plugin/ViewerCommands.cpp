// The commands that the viewer runs for its key bindings, and the two boxes they open.
#include "plugin/Dialogs.h"
#include "plugin/HostIntegration.h"
#include "plugin/Settings.h"
#include "plugin/Viewer.h"
#include "view/FaultHook.h"

#include <algorithm>

namespace orlix {

namespace {

// The class name of the host's own Lister window, which repeats searches itself.
constexpr wchar_t kHostListerClass[] = L"TLister";
// Enough for the class name compared and one character more, so that a longer name differs.
constexpr int kClassNameChars = 32;

bool ParentIsHostLister(HWND lister)
{
    wchar_t name[kClassNameChars] = {};
    if (!lister || GetClassNameW(lister, name, kClassNameChars) <= 0) return false;
    return std::wstring_view(name) == kHostListerClass;
}

} // namespace

std::int32_t Viewer::BoundCommand(std::int32_t virtualKey) const
{
    return static_cast<std::int32_t>(orlix::CommandForKey(KeyBindings, virtualKey));
}

// F3 and Shift+F3: the field's text first; under the host's own window the host repeats its
// search; elsewhere the last search is repeated from the caret in the asked direction.
static bool RepeatSearch(Viewer& viewer, bool backward)
{
    if (viewer.SearchBox && IsWindowVisible(viewer.SearchBox) && GetWindowTextLengthW(viewer.SearchBox) > 0) {
        viewer.SearchFromBox(backward);
        return true;
    }
    if (ParentIsHostLister(viewer.ListerWindow) || viewer.LastSearchText.empty()) return false;
    std::uint32_t flags = static_cast<std::uint32_t>(viewer.LastSearchFlags) & ~std::uint32_t{SearchBackwards};
    if (backward) flags |= SearchBackwards;
    viewer.RunSearch(viewer.LastSearchText.c_str(), flags);
    return true;
}

bool Viewer::HandleKey(std::int32_t virtualKey)
{
    const auto command = static_cast<CommandId>(BoundCommand(virtualKey));
    if (command != CommandId::None) FaultPoint(FaultSite::KeyCommand);
    switch (command) {
    case CommandId::Edit: EditShownFile(); return true;
    case CommandId::Copy: CopySelection(); return true;
    case CommandId::SelectAll: View.SelectAll(); return true;
    case CommandId::GoToLine: ShowGoToLine(); return true;
    case CommandId::ZoomIn: SetZoom(Zoom + kZoomStepPercent); return true;
    case CommandId::ZoomOut: SetZoom(Zoom - kZoomStepPercent); return true;
    case CommandId::ZoomReset: SetZoom(ZoomDefault); return true;
    case CommandId::Find:
        if (Search == 0 || Buttons == 0) return false;  // the host's own find then
        FocusSearchBox();
        return true;
    case CommandId::GoToBracket: View.GoToBracket(); return true;
    case CommandId::SelectToBracket: View.SelectToBracket(); return true;
    case CommandId::ToggleFormat: SetFormatted(!Formatted); return true;
    case CommandId::ToggleWrap: SetWrap(!Wrap); return true;
    case CommandId::About: ShowAbout(); return true;
    case CommandId::FindNext: return RepeatSearch(*this, false);
    case CommandId::FindPrev: return RepeatSearch(*this, true);
    default: return false;  // unbound, or a fold command of the text window
    }
}

void Viewer::EditShownFile()
{
    EditorRequest request;
    request.Path = FilePath;
    request.ShownFile = true;
    request.Cursor = Cursor;
    request.EditorArgs = ReadTextSetting(SettingId::EditorArgs);
    // The editor knows the file's own text: a caret in the formatted text is mapped back.
    std::uint64_t caret = std::min<std::uint64_t>(View.Caret, View.Doc ? View.Doc->Text.size() : 0);
    if (View.Doc == &FormattedDocument && FormattedBuilt)
        caret = PlainOffsetOfFormatted(PlainDocument.Text, FormattedDocument.Text, static_cast<std::size_t>(caret));
    if (!PlainDocument.LineStarts.empty()) {
        caret = std::min<std::uint64_t>(caret, PlainDocument.Text.size());
        const std::int32_t line = PlainDocument.LineFromOffset(caret);
        request.CaretLine = line;
        request.CaretColumn = static_cast<std::int64_t>(caret - PlainDocument.LineStarts[static_cast<size_t>(line)]);
    }
    OpenInEditor(MainWindow, request);
}

bool Viewer::ShowAbout()
{
    const BusyScope busy(*this);
    const OpenBoxScope open(*this);
    if (!open.Taken()) return true;
    const DialogContext context{MainWindow, TextWindow(), &Ui, this};
    return ShowAboutBox(context);
}

} // namespace orlix
