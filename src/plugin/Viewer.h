#pragma once
// One viewer per plugin window: it shows one file at a time and holds everything of that
// window: the two windows, the drawing resources, the settings read when it was made, the
// shared Scheme and Lang, the text view, the plain and the formatted Document, the key bindings,
// the last search and the toolbar state. Its main window owns it and frees it after its final
// destroy message (later than that while a nested loop runs on it: BusyScope).

#include "engine/Document.h"
#include "plugin/KeyBindings.h"
#include "plugin/LoadFile.h"
#include "plugin/PrintTarget.h"
#include "plugin/Settings.h"
#include "view/TextView.h"
#include "view/ViewerBase.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orlix {

// The zoom range, in percent of the font size: SetZoom clamps to it, the menu greys at its ends.
inline constexpr std::int32_t kMinZoomPercent = 30;
inline constexpr std::int32_t kMaxZoomPercent = 400;
// One zoom step of the menu and the keys.
inline constexpr std::int32_t kZoomStepPercent = 10;

// One toolbar button or field, in the main window's client coordinates.
struct ToolbarItem {
    std::int32_t Id = 0;
    std::uint16_t Glyph = 0;  // icon-font code point; 0 for drawn pictures, text and the field
    std::wstring Label;       // the text of items 1 and 2, else the tooltip (empty: none)
    RECT Rect{};
};

struct PrintJob;

// What kind of loop a BoxScope holds: the viewer's own box, a popup menu, or a box of the
// system (the font, print and message boxes), whose window the scope notes as it opens.
enum class BoxKind { Own, Menu, SystemBox };

// What the status bar says of long work in front of its left text: a search or a print job
// that runs, or how the last one ended when it did not end as asked.
struct StatusActivity {
    enum class Kind { None, Searching, SearchStopped, SearchAbandoned, Printing, PrintStopped };
    Kind What = Kind::None;
    std::int32_t Percent = 0;  // of the text the search has come to
    std::int32_t Page = 0;     // the page being printed, 1-based, and the pages in all
    std::int32_t Pages = 0;

    bool operator==(const StatusActivity&) const = default;
    bool IsSearch() const { return What == Kind::Searching || What == Kind::SearchStopped || What == Kind::SearchAbandoned; }
    bool IsPrint() const { return What == Kind::Printing || What == Kind::PrintStopped; }
    // The text in the interface language; empty for None.
    std::wstring Text() const;
};

namespace test {
struct ViewerTestAccess;
}

class Viewer : public ViewerBase, private ViewerSettings {
public:
    Viewer();
    ~Viewer() override;

    // The Document shown: the formatted one when it is on, applies and is built.
    const Document& FormattedOrPlain() const { return *FormattedOrPlainShared(); }
    const std::shared_ptr<Document>& FormattedOrPlainShared() const;
    // The active Lang has a formatter.
    bool FormatterApplies() const;
    // The formatted text is the one shown; the "formatted" mark and item 5 follow it.
    bool FormattedShown() const { return Formatted && FormatterApplies() && FormattedBuilt; }
    // The indent width of both Documents and the formatter: the Lang's indentsize, else TabWidth.
    int IndentWidth() const;
    HWND TextWindow() const { return View.Window(); }

    // Operations (ViewerOperations.cpp). Each builds what it will show before it shows it: when
    // memory runs out the viewer shows exactly what it showed before (text, line index, language,
    // encoding, top line, settings), and one the user asked for puts the memory notice in the
    // status bar.
    // Reads the settings and creates the main and the text window inside the host's window,
    // handing the viewer (made with new) to the main window. False when anything of it fails:
    // the viewer is then freed, as any window's object whose creation fails. A file given is
    // shown before the text window takes its size, so that its layout and scroll bars are set
    // once, for that file: a window's bars changed after it is shown cost more than its paint.
    bool Create(HWND host, std::int32_t showFlags, LoadedFile* file = nullptr, const std::wstring& path = {});
    // Shows a loaded file; its text is taken over. Throws when memory runs out before the file
    // is shown, the former file still shown; a formatted view that does not fit leaves the new
    // file shown plain, with the notice.
    void SetFile(LoadedFile&& file, const std::wstring& path);
    // Both Documents built anew from the plain text for the active Lang and tab width; false, with
    // the notice, when memory runs out.
    bool RebuildDocuments(bool keepTopLine);
    void SetLang(LangPtr lang);
    void ReloadWithCodePage(std::int32_t codePage);
    void SetFormatted(bool on);
    void SetWrap(bool on);
    void SetMinimap(bool on);
    void SetZoom(std::int32_t percent) override;
    // The editor font (face, size in tenths of a point) at the zoom, the Documents measured again
    // for it, and the settings saved.
    void TakeFont(std::wstring face, std::int32_t tenths, std::int32_t zoom);
    bool IsDark() const;
    // The light or dark Scheme the settings name, else the first of that darkness, else the
    // built-in one.
    SchemePtr ChosenScheme(bool dark) const;
    // Every setting as the file holds it; the text view reads its part of them.
    const ViewerSettings& Settings() const override { return *this; }
    // Everything drawn anew for the host's dark flag and the settings of the looks (theme,
    // scheme, font, zoom, line spacing): the drawing resources, the Scheme, the widths measured
    // with the font, the layout and both windows, the top line kept.
    void ApplyAppearance(bool hostDark);
    void SaveSettings();

    // Toolbar and status bar (ViewerBars.cpp, ViewerPaint.cpp).
    void Layout();
    // The index of the item under the point; item 5 does not count without a formatter.
    int ToolbarItemAt(POINT pt) const;
    void PaintBars(HDC dc, const RECT& client);
    // The status texts as PaintBars draws them.
    std::wstring LeftStatusText() const;
    std::wstring RightStatusText() const;
    // The definition-errors notice; empty without errors.
    std::wstring ErrorsText() const;

    // The search field (SearchBox.cpp).
    void PlaceSearchBox(const RECT& rect);
    // The field's font and cue banner, anew after a zoom, a theme or an interface-language change.
    void RestyleSearchBox();
    void FocusSearchBox();
    // Escape in the field: the focus back to the text window; a field on demand closes.
    void LeaveSearchBox();
    void SearchFromBox(bool backward);

    // The commands (ViewerCommands.cpp).
    // Carries out one command, whatever raised it; false when it declines (Find without the
    // field, a repeated search the host makes itself, a fold command while the view does not
    // fold) or for None. A command that opens a box or a menu may see the window go meanwhile:
    // a caller with more to do holds a BusyScope and asks it.
    bool Run(CommandId command) override;
    // The command bound to the key under the held modifiers, run; false as Run, or when none is.
    bool HandleKey(std::int32_t virtualKey) override;
    // The shown file in the external editor, at the caret of its own text.
    void EditShownFile();
    void ShowAbout();

    // A clicked toolbar item and the main window's own input (MainWindow.cpp).
    void OnToolbarItem(std::int32_t id);
    // The language or encoding drop-down of item 1 or 2 under (or, in the status bar, above)
    // its button; the chosen id goes to OnCommand unless the main window went meanwhile.
    void ShowToolbarDropDown(std::int32_t id);
    void OnToolbarRelease(POINT pt);

    // The context menu (ContextMenu.cpp, ViewerCommands.cpp).
    // Builds and tracks the menu at a point in screen coordinates for owner (null: the main
    // window), then runs the chosen id unless the main window went meanwhile.
    void ShowContextMenu(int x, int y, HWND owner = nullptr);
    // Runs one menu id: a choice from a list, else its command; false for the ids below 100 and
    // from 149 to 199, which are not the menu's.
    bool OnCommand(std::int32_t id);
    // Fills the encoding popup, ticked on ChosenCodePage; the toolbar's drop-down shares it.
    void BuildEncodingMenu(HMENU popup) const;
    // The font dialog; the definition-errors box. Both run nested loops.
    void ChooseEditorFont();
    void ShowDefinitionErrors();

    // Puts the selection on the clipboard as text with CR LF line ends; nothing without one.
    void CopySelection();

    // The notice of an operation the user asked for that ran out of memory, shown first in the
    // status bar until the next operation or file.
    bool MemoryNoticeShown() const { return MemoryNotice; }

    // One request to the plain or, with SearchRegex, the regular-expression search of the view.
    bool FindOnce(const wchar_t* text, std::uint32_t flags);
    // Every search of the plugin: from the caret or selection, and with find first over again
    // from the start (the end backwards) when nothing lies ahead. A hit becomes the last search.
    bool RunSearch(const wchar_t* text, std::uint32_t flags) override;
    SearchStop LastSearchStop() const override { return LastStop; }
    // Runs the request on a worker while this thread dispatches messages, the status bar showing
    // how far it got after a short delay; Esc in the viewer, a newer search or the window going
    // stops it. A plain request looks near its start on this thread first. Requests in another
    // Document than the shown one, and viewers without a window, search at once.
    SearchResult FindWaiting(const Document* doc, const SearchRequest& request, bool wrap = false) override;
    bool LastSearch(std::wstring& text, std::uint32_t& flags) const override;
    const StatusActivity& Activity() const { return StatusBarActivity; }
    bool HasKeyBinding(UINT virtualKey) const override;
    // The Go-to-line box; a chosen line moves the caret to its start.
    void ShowGoToLine();

    // The print dialog, then the job on a worker while this thread dispatches messages: 0 printed
    // or cancelled, 1 failed or the window went meanwhile. margins may be null.
    int Print(int flags, const RECT* margins);
    // The job onto a printer (or a stand-in), on a worker thread, dispatching messages until it
    // ends; the selection range is two text offsets (both 0: the whole text). Same answers.
    int PrintTo(std::unique_ptr<PrintTarget> printer, int flags, const RECT* margins, std::uint64_t selectionStart,
                std::uint64_t selectionEnd);
    // Renders a job onto its printer: 0 printed (or nothing to print), 1 failed or stopped. Reads
    // only the job, so it runs on the job's worker; the printer is released on every way out.
    static int PrintPages(PrintJob& job);
    // The job on its worker, this thread dispatching messages until it ends; stops it once the
    // window has gone.
    int RunJob(PrintJob& job, const BusyScope& busy);
    // A job of the shown text, with what its worker reads taken now.
    std::unique_ptr<PrintJob> MakePrintJob(std::unique_ptr<PrintTarget> printer, int flags, const RECT* margins,
                                           std::uint64_t selectionStart, std::uint64_t selectionEnd);

    const std::vector<KeyBinding>& Bindings() const { return KeyBindings; }

private:
    friend class BoxScope;
    friend struct test::ViewerTestAccess;  // the tests' one way to the state below

    // The helpers of the operations (ViewerOperations.cpp, ViewerCommands.cpp, ViewerBars.cpp).
    // The formatted Document of plain for the active Lang, its widths measured for the layout;
    // null when the formatter declines. Throws when memory runs out.
    std::shared_ptr<Document> MakeFormatted(const Document& plain) const;
    // The widths a wrapped layout of the Document needs, measured before it is shown wrapped.
    void MeasureForLayout(const Document& doc, bool wrap) const;
    // Formats the plain text into FormattedDocument; when the formatter declines the plain
    // Document stays the one shown. False, with the notice, when memory runs out.
    bool BuildFormatted();
    // Both Documents made anew from text (taken over), shown with the top line kept when asked.
    // When memory runs out nothing changes, text goes back to home when given, and the notice
    // shows: false.
    bool Rebuild(std::wstring&& text, bool keepTopLine, std::wstring* home);
    // ApplyAppearance, with the Documents measured again for a new font only when asked.
    void ApplyLooks(bool hostDark, bool remeasure);
    void ShowMemoryNotice();
    void ClearMemoryNotice();
    // Wrap and minimap change the rows; the caret goes to the former top line, in view.
    void SwitchRows(bool& setting, bool on, bool goToTopLine);
    bool RepeatSearch(bool backward);
    void Toggle(bool& setting);
    void ToggleAndRepaint(bool& setting);
    // The toggles and the choices among the commands: false for a command that is not one.
    bool RunToggle(CommandId command);
    bool RunChoice(CommandId command);
    // The text of a toolbar item: its label or its tooltip.
    std::wstring ToolbarLabel(std::int32_t id) const;
    // The steps of Layout: the bars' rectangles and the text window, then the items (false
    // without buttons, when About is the only one), each added with its glyph and label. The
    // drop-downs, and the search toggle or field with its buttons where they fit left of right,
    // each return the x after them.
    void PlaceBarsAndText();
    bool PlaceItems();
    void AddItem(std::int32_t id, const RECT& rect);
    int PlaceDropDowns(int x, int y, int h);
    int PlaceSearchGroup(int x, int y, int h, int right);
    // The status texts between the status bar's items and the errors notice, for PaintBars.
    void PaintStatusTexts(HDC dc, int width);

    // The settings are the ViewerSettings base; the drawing resources, Scheme, Lang, windows and
    // StatusRect are in ViewerBase.
    bool HostDark = false;     // the host asked for dark mode
    bool SearchShown = false;  // the on-demand search field is open
    bool RegexError = false;   // the last regular-expression pattern was invalid
    bool MemoryNotice = false; // an operation the user asked for ran out of memory

public:
    TextView View;  // the text window, which the shell and the exports drive

private:
    std::wstring FilePath;
    std::wstring EncodingName;
    LineEndKind LineEnd = LineEndKind::Crlf;  // named anew at each paint, in the language then
    std::int32_t ChosenCodePage = 0;  // from the Encoding menu; 0 = automatic
    // Never null. A print job shares the one it prints, so a shared Document is never changed: a
    // new text, language or tab width makes a new one, and a new font measures the widths again
    // in place only while no job holds the Document, else in a copy that replaces it (Remeasure).
    std::shared_ptr<Document> PlainDocument = std::make_shared<Document>();
    std::shared_ptr<Document> FormattedDocument = std::make_shared<Document>();
    bool FormattedBuilt = false;  // FormattedDocument belongs to the current text
    std::vector<KeyBinding> KeyBindings;
    std::wstring LastSearchText;
    std::int32_t LastSearchFlags = 0;  // without find first
    std::uint64_t LastMatchStart = 0;
    std::uint64_t LastMatchEnd = 0;
    std::vector<ToolbarItem> ToolbarItems;
    std::int32_t HotItem = -1;
    std::int32_t PressedItem = -1;
    UniqueWindow Tooltip;        // a popup of the host's top-level window: destroyed with the main one
    UniqueWindow SearchBox;      // a child of the main window, subclassed
    UniqueBrush SearchBoxBrush;  // released with the main window
    bool NotFound = false;
    bool TrackingMouse = false;
    RECT ToolbarRect{};
    RECT ErrorsRect{};
    // One of the viewer's boxes or menus runs its loop (BoxScope): which kind, and the
    // system box's window once it exists.
    bool BoxOpen = false;
    BoxKind OpenBoxKind = BoxKind::Own;
    HWND SystemBox = nullptr;
    // Ends the open menu or system box; the viewer's own boxes end their loops themselves.
    void EndOpenBox();

public:
    // The system box's window, as the scope's hook sees it made.
    void NoteSystemBox(HWND box);

private:
    // The search that waits for its worker now (the innermost, when a newer one started inside
    // an older one's wait), and how the last one that found nothing ended.
    struct WaitingSearch;
    WaitingSearch* Waiting = nullptr;
    SearchStop LastStop = SearchStop::None;
    StatusActivity StatusBarActivity;
    // The status bar shows activity, repainted when it changed.
    void ShowActivity(const StatusActivity& activity);
    // A search from the selection, wrapping when asked, the hit shown.
    SearchResult SearchAndShow(const std::wstring& pattern, std::uint32_t flags, bool wrap);

    // The steps of the main window's messages (MainWindow.cpp).
    void OnDestroy(UINT message);
    void OnSearchBoxEdited(HWND control);
    bool SetErrorsCursor() const;
    void OnToolbarMouse(UINT message, LPARAM lParam);
    HBRUSH SearchBoxColors(HDC dc, HWND control);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Held by each of the viewer's boxes and menus while it runs its loop: one at a time. Every
// message of the thread passes through that loop, so a posted key or command would otherwise
// open a second box inside the first, whose loop would then take the first box's keys. When
// Taken() is false another is open and the caller opens nothing. The scope keeps the viewer
// alive for its whole life (a BusyScope, which ends last): after the loop the caller asks
// DeletePending() and returns at once when it is true; a caller that goes on to what may open
// another box (the chosen command) calls Close() first. When the main window goes while the
// loop runs, the menu or box is ended (EndOpenBox): none outlives its viewer.
class BoxScope {
public:
    explicit BoxScope(Viewer& viewer, BoxKind kind = BoxKind::Own) noexcept;
    ~BoxScope() { Close(); }
    BoxScope(const BoxScope&) = delete;
    BoxScope& operator=(const BoxScope&) = delete;

    bool Taken() const noexcept { return taken_; }
    // The loop is over: another box may open from here; the viewer is still kept.
    void Close() noexcept;
    // The main window went meanwhile: the caller does nothing more with the viewer.
    bool DeletePending() const noexcept { return busy_.DeletePending(); }

private:
    BusyScope busy_;  // first, so that it ends after Close has written to the viewer
    Viewer& viewer_;
    bool taken_;
    HHOOK hook_ = nullptr;  // notes the system box's window as it is made
};

// The command of a context-menu id (one of 100 to 148 but the line spacings), of a toolbar item
// and of a host command (ListSendCommand); None for every other.
CommandId CommandOfMenuId(UINT id);
CommandId CommandOfToolbarItem(std::int32_t item);
CommandId CommandOfHostCommand(int command);

// Decimal digits in groups of three, separated by "." in German and "," otherwise.
std::wstring FormatThousands(std::uint64_t value);

// The viewer of a plugin window the host passes back: null for null, for a window whose class
// name is not exactly "OrlixMain", for one that another module made, and for a main window that
// is gone.
Viewer* ViewerFromWindow(HWND window);

} // namespace orlix
