// What the view's vim mode asks of the viewer: the last search, key bindings and the Go-to-line box.
#include "plugin/Dialogs.h"
#include "plugin/Viewer.h"

namespace orlix {

bool Viewer::LastSearch(std::wstring& text, std::uint32_t& flags) const
{
    if (LastSearchText.empty()) return false;
    text = LastSearchText;
    flags = static_cast<std::uint32_t>(LastSearchFlags);
    return true;
}

bool Viewer::HasKeyBinding(UINT virtualKey) const
{
    return CommandForKey(KeyBindings, static_cast<std::int32_t>(virtualKey)) != CommandId::None;
}

void Viewer::ShowGoToLine()
{
    if (!View.Doc) return;
    const BusyScope busy(*this);
    const OpenBoxScope open(*this);
    if (!open.Taken()) return;
    const DialogContext context{MainWindow, View.Window(), &Ui, this};
    const GoToLineChoice choice = ShowGoToLineBox(context, View.LineCount(), View.CaretLine());
    if (choice.OwnerGone) return;
    if (choice.Line > 0) View.GoToLine(choice.Line);
    if (View.Window()) SetFocus(View.Window());
}

} // namespace orlix
