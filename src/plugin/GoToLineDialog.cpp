/*
 * The Go-to-line box: ShowGoToLineBox creates a GoToLineBox window and an edit field holding the
 * caret's line, runs the shared modal loop, and reads ChosenLine afterwards. Accept, reached by
 * Enter or a click on OK, turns the field's text into a line clamped to the line count; Esc,
 * Cancel or closing leave ChosenLine at 0. The box paints its own frame around the field and a
 * focus underline, repainting when the field gains or loses focus; edit colours come from
 * WM_CTLCOLOREDIT with a brush created on first use.
 */
#include "plugin/DialogFrame.h"

#include "defs/TextFunctions.h"
#include "uilang/PluginModule.h"
#include "uilang/UiText.h"
#include "view/Drawing.h"
#include "view/WindowClasses.h"

#include <algorithm>
#include <optional>

namespace orlix {
namespace {

// Layout in pixels at 96 DPI.
constexpr int kWidth = 320, kHeight = 146;
constexpr RECT kLabel{20, 16, 300, 36};
constexpr RECT kFrame{20, 42, 300, 74};
constexpr RECT kOk{100, 94, 196, 126};
constexpr RECT kCancel{204, 94, 300, 126};
constexpr int kEditLeft = 30, kEditWidth = 260, kEditHeight = 20;
constexpr int kFrameRadius = 4;
constexpr int kFocusLine = 2, kIdleLine = 1;
// The field's text is read into a buffer of this size (31 characters and the null).
constexpr int kEntryMax = 32;

enum Button { kNoButton, kOkButton, kCancelButton };

class GoToLineBox : public ModalBox {
public:
    // The rectangles are scaled once here with the box's DPI; kLabel is scaled at every paint
    // instead.
    GoToLineBox(const UiResources& ui, int lineCount)
        : ui_(ui), lineCount_(lineCount), frame_(Scaled(kFrame)), ok_(Scaled(kOk)), cancel_(Scaled(kCancel)) {}

    HWND Edit = nullptr;
    int ChosenLine = 0;

    void OnEnter() override { Accept(); }

    // The field's number, when above 0, clamped to the last line; closes the box in every case.
    void Accept()
    {
        // GetWindowTextW stops at 31 characters, so a longer entry is cut before it is parsed.
        wchar_t entry[kEntryMax] = {};
        if (Edit) GetWindowTextW(Edit, entry, kEntryMax);
        const int number = ParseNumber(entry);
        // With 50 lines, an entry of 80 gives 50; a number of 0 or below leaves ChosenLine at 0,
        // which means none chosen.
        if (number > 0) ChosenLine = std::min(number, lineCount_);
        Done = true;
    }

    int S(int value) const { return ScaleForDpi(value, ui_.Dpi); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc, const RECT& client) const override;
    int ButtonAt(LPARAM lParam) const override
    {
        return MessageHits(lParam, ok_) ? kOkButton : MessageHits(lParam, cancel_) ? kCancelButton : kNoButton;
    }

private:
    RECT Scaled(const RECT& r) const { return RECT{S(r.left), S(r.top), S(r.right), S(r.bottom)}; }

    const UiResources& ui_;
    int lineCount_;
    RECT frame_, ok_, cancel_;
    UniqueBrush editBrush_;
};

LRESULT GoToLineBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // The field's focus changes repaint the box, so the underline switches between its focused
        // and idle look.
        if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS) InvalidateRect(Window(), nullptr, FALSE);
        return 0;
    case WM_CTLCOLOREDIT: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, ui_.TextColor);
        SetBkColor(dc, ui_.ControlBackground);
        // Made once and reused for every WM_CTLCOLOREDIT; WM_DESTROY frees it.
        if (!editBrush_.Valid()) editBrush_.Reset(CreateSolidBrush(ui_.ControlBackground));
        return reinterpret_cast<LRESULT>(editBrush_.Get());
    }
    case WM_LBUTTONUP:
        // The button is chosen by where the mouse is released.
        if (ButtonAt(lParam) == kOkButton)
            Accept();
        else if (ButtonAt(lParam) == kCancelButton)
            Done = true;
        return 0;
    case WM_DESTROY:
        editBrush_.Reset();
        break;
    }
    return ModalBox::HandleMessage(message, wParam, lParam);
}

void GoToLineBox::Paint(HDC dc, const RECT& client) const
{
    FillRectColor(dc, client, ui_.BarBackground);
    DrawTextIn(dc, GoToLineLabel(lineCount_), Scaled(kLabel), ui_.TextColor, ui_.UiFont.Get(),
               DT_LEFT | DT_VCENTER | DT_SINGLELINE);

    const Color outline = ui_.Dark ? BlendColor(ui_.ControlBackground, ui_.TextColor, 0.12) : ui_.BorderColor;
    FillRoundRect(dc, frame_, S(kFrameRadius), ui_.ControlBackground, outline);
    // The underline's thickness and colour show whether the field has the focus.
    const bool focused = Edit && GetFocus() == Edit;
    const int line = S(focused ? kFocusLine : kIdleLine);
    FillRectColor(dc, RECT{frame_.left + 1, frame_.bottom - line, frame_.right - 1, frame_.bottom},
                  focused ? ui_.AccentColor : BlendColor(ui_.ControlBackground, ui_.TextColor, 0.4));

    DrawButton(dc, ui_, ok_, L"OK", true, Hover == kOkButton);
    DrawButton(dc, ui_, cancel_, UiText(L"Abbrechen", L"Cancel"), false, Hover == kCancelButton);
}

}  // namespace

const wchar_t* GoToLineTitle() { return UiText(L"Gehe zu Zeile", L"Go to line"); }

std::wstring GoToLineLabel(int lineCount)
{
    // A line count below 1 still shows 1 as the upper bound.
    return UiText(L"Zeilennummer (1\u2013", L"Line number (1\u2013") + std::to_wstring(std::max(lineCount, 1)) + L"):";
}

GoToLineChoice ShowGoToLineBox(const DialogContext& context, int lineCount, int caretLine)
{
    GoToLineChoice choice;
    if (!context.Ui) return choice;
    std::optional<BusyScope> keep;
    if (context.Keeper) keep.emplace(*context.Keeper);
    const UiResources& ui = *context.Ui;
    const HWND root = context.MainWindow ? GetAncestor(context.MainWindow, GA_ROOT) : nullptr;
    // Its window owns the box; the scope keeps it until the choice is read.
    auto* box = new GoToLineBox(ui, std::max(lineCount, 1));
    // Keeps the box alive past its window's destruction, so ChosenLine can still be read after the
    // loop.
    const BusyScope keepBox(*box);
    // A failed creation returns no line and does not report the owner as gone.
    if (!CreateDialogWindow(*box, kGoToLineWindowClass, GoToLineTitle(), root, box->S(kWidth), box->S(kHeight),
                            ui.Dark))
        return choice;

    // Centres the field in the frame: at 96 DPI, (42 + 74 − 20) / 2 = 48.
    const int editTop = (box->S(kFrame.top) + box->S(kFrame.bottom) - box->S(kEditHeight)) / 2;
    // Widened before adding 1, so a caretLine of INT_MAX cannot overflow; the field shows the
    // 1-based line.
    box->Edit = CreateWindowExW(0, L"EDIT", std::to_wstring(std::int64_t{caretLine} + 1).c_str(),
                                WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_AUTOHSCROLL, box->S(kEditLeft), editTop,
                                box->S(kEditWidth), box->S(kEditHeight), box->Window(), nullptr,
                                static_cast<HINSTANCE>(PluginModuleHandle()), nullptr);
    if (box->Edit) {
        SendMessageW(box->Edit, WM_SETFONT, reinterpret_cast<WPARAM>(ui.UiFont.Get()), FALSE);
        // Selects the whole number, so typing replaces it.
        SendMessageW(box->Edit, EM_SETSEL, 0, -1);
    }
    ShowWindow(box->Window(), SW_SHOW);
    if (box->Edit) SetFocus(box->Edit);
    choice.OwnerGone = !RunModalLoop(*box, context, root);
    // When the owner went, no line is reported and the caller touches nothing of the viewer.
    if (!choice.OwnerGone) choice.Line = box->ChosenLine;
    return choice;
}

}  // namespace orlix
