/*
 * Builds and shows the modal About box. MeasureAboutBox word-wraps the description at the
 * DPI-scaled inner width to fix the description height, the OK rectangle and the client size.
 * ShowAboutBox creates an AboutBox with that layout, shows its window and runs the modal loop. The
 * box paints the icon, name, version, description and OK button, and sets Done when OK is
 * released. All layout numbers are at 96 DPI and pass through ScaleForDpi where they are used.
 */
#include "plugin/DialogFrame.h"

#include "uilang/UiText.h"
#include "view/Drawing.h"
#include "view/WindowClasses.h"

#include <optional>

namespace orlix {
namespace {

// Layout in pixels at 96 DPI.
constexpr int kWidth = 440;
constexpr int kMargin = 24;
constexpr int kIconTop = 24, kIconSize = 48, kIconRadius = 8;
constexpr int kTextLeft = 88;
constexpr int kNameTop = 24, kNameBottom = 48, kVersionBottom = 68;
constexpr int kDescriptionTop = 88;
constexpr int kDescriptionPad = 4;
// The OK button's top lies this far below the description's end.
constexpr int kOkTopParts[] = {88, 88, 20, 16};
constexpr int kButtonWidth = 96, kButtonHeight = 32;
constexpr int kBottomMargin = 20;
constexpr wchar_t kAboutGlyph = 0xE943;

class AboutBox : public ModalBox {
public:
    AboutBox(const UiResources& ui, std::wstring description, const AboutLayout& layout)
        : ui_(ui), description_(std::move(description)), layout_(layout) {}

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc, const RECT& client) const override;
    // Reports 1 while the point in lParam lies inside the OK rectangle, else 0.
    int ButtonAt(LPARAM lParam) const override { return MessageHits(lParam, layout_.Ok) ? 1 : 0; }

private:
    // Turns a 96-DPI value into pixels at the resources' DPI.
    int S(int value) const { return ScaleForDpi(value, ui_.Dpi); }

    const UiResources& ui_;
    std::wstring description_;
    AboutLayout layout_;
};

LRESULT AboutBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A button release inside OK sets Done and consumes the message; every other message goes on
    // to ModalBox.
    if (message == WM_LBUTTONUP && MessageHits(lParam, layout_.Ok)) {
        Done = true;
        return 0;
    }
    return ModalBox::HandleMessage(message, wParam, lParam);
}

void AboutBox::Paint(HDC dc, const RECT& client) const
{
    FillRectColor(dc, client, ui_.BarBackground);
    const int width = S(kWidth);

    // A 48-pixel square at (24, 24) before scaling, with corners rounded by 8.
    const RECT icon{S(kIconTop), S(kIconTop), S(kIconTop) + S(kIconSize), S(kIconTop) + S(kIconSize)};
    FillRoundRect(dc, icon, S(kIconRadius), ui_.AccentColor, ui_.AccentColor);
    LOGFONTW big{};
    // The glyph appears only when IconFont exists and its LOGFONT can be read; otherwise the
    // rounded square stays empty. The doubled font lives only until this block ends.
    if (ui_.IconFont.Valid() && GetObjectW(ui_.IconFont.Get(), sizeof(big), &big)) {
        big.lfHeight *= 2;
        const UniqueFont glyphFont(CreateFontIndirectW(&big));
        DrawGlyph(dc, kAboutGlyph, icon, ui_.AccentTextColor, glyphFont.Get());
    }

    constexpr UINT oneLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    DrawTextIn(dc, kProductName, RECT{S(kTextLeft), S(kNameTop), width - S(kMargin), S(kNameBottom)},
               ui_.TextColor, ui_.TitleFont.Get(), oneLine);
    // The version string is shown in English in both interface languages.
    const std::wstring version = std::wstring(L"Version ") + kProductVersion;
    DrawTextIn(dc, version, RECT{S(kTextLeft), S(kNameBottom), width - S(kMargin), S(kVersionBottom)},
               ui_.SecondaryTextColor, ui_.UiFont.Get(), oneLine);
    // The height is the one MeasureAboutBox measured, and the width is the same 440 - 2 × 24 = 392
    // at 96 DPI, so the text wraps where it was measured.
    const RECT text{S(kMargin), S(kDescriptionTop), width - S(kMargin), S(kDescriptionTop) + layout_.DescriptionHeight};
    DrawTextIn(dc, description_, text, ui_.SecondaryTextColor, ui_.UiFont.Get(), DT_LEFT | DT_TOP | DT_WORDBREAK);
    DrawButton(dc, ui_, layout_.Ok, L"OK", false, Hover != 0);
}

}  // namespace

const wchar_t* AboutText()
{
    return UiText(L"Zeigt Quelltext im Lister von Total Commander mit Syntaxhervorhebung an, auf Wunsch formatiert. "
                  L"Sprachen und Farbschemen sind Textdateien in den Ordnern \u201ESyntaxes\u201C und \u201EThemes\u201C "
                  L"und lassen sich erweitern.",
                  L"Shows source code in Total Commander's Lister with syntax highlighting, formatted on request. "
                  L"Languages and color schemes are text files in the \"Syntaxes\" and \"Themes\" folders and can be "
                  L"extended.");
}

std::wstring AboutTitle() { return std::wstring(UiText(L"\u00DCber ", L"About ")) + kProductName; }

AboutLayout MeasureAboutBox(HWND mainWindow, const UiResources& ui, const std::wstring& description)
{
    auto S = [&](int value) { return ScaleForDpi(value, ui.Dpi); };
    AboutLayout layout;
    const int width = S(kWidth);
    // Wrap width at 96 DPI is 440 - 48 = 392; DT_CALCRECT fills in only the bottom.
    RECT measured{0, 0, width - 2 * S(kMargin), 0};
    {
        WindowDc dc(mainWindow);
        SelectedObject font(dc.Get(), ui.UiFont.Get());
        // With no device context or an empty description, the rectangle keeps zero height and
        // DescriptionHeight is only the 4-pixel pad.
        if (dc.Valid() && !description.empty())
            DrawTextW(dc.Get(), description.c_str(), int(description.size()), &measured,
                      DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    layout.DescriptionHeight = (measured.bottom - measured.top) + S(kDescriptionPad);
    int okTop = layout.DescriptionHeight;
    // The OK top is counted from the description height plus the four parts. At 96 DPI, a 36-pixel
    // text gives 40 + 88 + 88 + 20 + 16 = 252.
    for (int part : kOkTopParts) okTop += S(part);
    // Right-aligned to the margin: at 96 DPI the button runs from x = 440 - 96 - 24 = 320 to 416.
    layout.Ok = RECT{width - S(kButtonWidth) - S(kMargin), okTop, width - S(kMargin), okTop + S(kButtonHeight)};
    // The client is as wide as the layout and reaches 20 pixels below the OK button.
    layout.Client = SIZE{width, layout.Ok.bottom + S(kBottomMargin)};
    return layout;
}

bool ShowAboutBox(const DialogContext& context)
{
    // Without UI resources nothing is shown, and the result is true.
    if (!context.Ui) return true;
    // When a keeper is given, it stays busy until this function returns, after the modal loop.
    std::optional<BusyScope> keep;
    if (context.Keeper) keep.emplace(*context.Keeper);
    const UiResources& ui = *context.Ui;
    // The box is owned by the top-level window above MainWindow, or by none when there is no main
    // window.
    const HWND root = context.MainWindow ? GetAncestor(context.MainWindow, GA_ROOT) : nullptr;
    std::wstring description = AboutText();
    const AboutLayout layout = MeasureAboutBox(context.MainWindow, ui, description);
    // Its window owns the box; the scope keeps it until the loop is done with it.
    auto* box = new AboutBox(ui, std::move(description), layout);
    const BusyScope keepBox(*box);
    // If the window cannot be made, no loop runs and the result is true.
    if (!CreateDialogWindow(*box, kAboutWindowClass, AboutTitle(), root, layout.Client.cx, layout.Client.cy, ui.Dark))
        return true;
    ShowWindow(box->Window(), SW_SHOW);
    // The result is whatever RunModalLoop reports.
    return RunModalLoop(*box, context, root);
}

}  // namespace orlix
