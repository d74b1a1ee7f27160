#pragma once
// What the text view reads of the viewer that holds it: its part of the viewer's settings, the
// drawing resources, the Lang and Scheme in use, its windows and the status-bar area that a caret
// move repaints. The viewer itself (the plugin shell) derives from this and owns everything here.

#include "defs/Lang.h"
#include "defs/Scheme.h"
#include "view/CommandId.h"
#include "view/TextSearch.h"
#include "view/UiResources.h"
#include "view/ViewSettings.h"
#include "view/WindowBase.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

namespace orlix {

// The main window's object, made with new and owned by that window from CreateBound on: freed
// after its final destroy message (later while a nested loop still runs on it: BusyScope), or
// when its creation fails. The text view is part of it.
class ViewerBase : public WindowBase {
public:
    // The text view's part of the viewer's settings; the viewer holds the whole record.
    virtual const ViewSettings& Settings() const = 0;

    // The OrlixMain window, bound to the viewer.
    HWND MainWindow() const noexcept { return Window(); }
    // The host's window, where unbound keys and the scroll percentage go; null for none.
    HWND HostWindow() const noexcept { return ListerWindow; }
    UiResources Ui;  // released last, after the Scheme and Lang below are dropped
    SchemePtr ActiveScheme;
    LangPtr ActiveLang;

    // The status bar's area of the main window, as the last layout placed it.
    const RECT& StatusBarRect() const noexcept { return StatusRect; }
    // The status bar painted anew: a caret move changes its texts.
    void InvalidateStatusBar() const
    {
        if (MainWindow()) InvalidateRect(MainWindow(), &StatusRect, FALSE);
    }

    // An Alt key that ran a command swallows its WM_SYSCHAR, which would beep; only that key's.
    void SwallowNextSysChar(bool swallow) noexcept { SwallowSysChar = swallow; }
    bool SwallowsNextSysChar() const noexcept { return SwallowSysChar; }
    // True once for a swallowed WM_SYSCHAR.
    bool TakeSwallowedSysChar() noexcept { return std::exchange(SwallowSysChar, false); }

    // The language the text is coloured, folded and printed by: the chosen one, else plain text.
    LangPtr LangOrPlainText() const { return ActiveLang ? ActiveLang : PlainTextLang(); }
    // The Scheme the text is painted in: the active one, else the built-in one of the darkness.
    SchemePtr SchemeOrBuiltin() const { return ActiveScheme ? ActiveScheme : BuiltinScheme(Ui.Dark); }

    // The shell's searches, which the view's vim mode calls out to. The viewer provides them;
    // here they do nothing, for a stand-in without a shell.
    // A search from the selection, over again from the start (the end backwards) with
    // SearchFindFirst; a hit selects the match and becomes the last search.
    virtual bool RunSearch(const wchar_t* text, std::uint32_t flags) { (void)text, (void)flags; return false; }
    // How the last RunSearch that found nothing ended: not stopped, stopped by the user (Esc), or
    // replaced (a newer search, or the window went): then nothing more may change for it.
    enum class SearchStop { None, ByUser, Replaced };
    virtual SearchStop LastSearchStop() const { return SearchStop::None; }
    // One request that only finds, in doc, wrapping as FindWrapping does: the viewer runs it on
    // a worker while its windows keep answering; here it runs at once.
    virtual SearchResult FindWaiting(const Document* doc, const SearchRequest& request, bool wrap = false)
    {
        return FindWrapping(request, wrap, [doc](const SearchRequest& r) {
            return (r.Flags & SearchRegex) ? FindRegex(doc, r) : FindPlain(doc, r);
        });
    }
    // The last search's text and flags (without SearchFindFirst); false when none was made.
    virtual bool LastSearch(std::wstring& text, std::uint32_t& flags) const { (void)text, (void)flags; return false; }
    // A key binding exists for the key with the modifiers now held.
    virtual bool HasKeyBinding(UINT virtualKey) const { (void)virtualKey; return false; }

    // What the text window hands up to the shell.
    // Carries out one of the viewer's commands, as from its key, menu item or button; false when
    // it declines (and for a stand-in without a shell).
    virtual bool Run(CommandId command) { (void)command; return false; }
    // Runs the command bound to the key under the held modifiers; false when none is bound or it
    // declines (a fold key while the view does not fold), and the caller then posts the key to
    // the host.
    virtual bool HandleKey(std::int32_t virtualKey) { (void)virtualKey; return false; }
    virtual void SetZoom(std::int32_t percent) { (void)percent; }
    // The context menu at a point in screen coordinates, owned by owner.
    virtual void ShowContextMenu(int x, int y, HWND owner) { (void)x; (void)y; (void)owner; }

    // Posts a message unchanged to the host's window; nothing without one.
    void PostToHost(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        if (ListerWindow) PostMessageW(ListerWindow, message, wParam, lParam);
    }

protected:
    HWND ListerWindow = nullptr;  // set as the viewer is created
    RECT StatusRect{};            // set by the viewer's layout
    bool SwallowSysChar = false;
};

} // namespace orlix
