#include "plugin/Viewer.h"

#include "defs/LangChoice.h"
#include "defs/TextDecoding.h"
#include "engine/Beautify.h"
#include "plugin/ListerApi.h"
#include "plugin/Settings.h"
#include "uilang/SystemHandles.h"
#include "view/ViewTestSeams.h"
#include "view/WindowClasses.h"

#include <uxtheme.h>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace orlix {

namespace {

// Drawn font sizes in tenths of a point, after zoom.
constexpr std::int32_t kMinDrawnSize = 60;
constexpr std::int32_t kMaxDrawnSize = 400;

std::int32_t DrawnFontSize(std::int32_t zoom, std::int32_t tenths)
{
    return std::clamp((zoom * tenths + 50) / 100, kMinDrawnSize, kMaxDrawnSize);
}

// The wait cursor for the scope's life.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursor(BusyCursor())) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

// A Document's widths for a new font, measured aside and then taken in: in a copy while a print
// job holds the Document, else in the Document itself.
class Remeasure {
public:
    Remeasure(const std::shared_ptr<Document>& doc, int tabWidth)
    {
        if (!doc->FontDependentWidths) return;
        if (doc.use_count() > 1) {
            copy_ = std::make_shared<Document>(*doc);
            copy_->MeasureWidths(tabWidth);
        } else {
            widths_ = doc->MeasureWidthsFor(tabWidth);
        }
    }
    void Apply(std::shared_ptr<Document>& doc) noexcept
    {
        if (copy_) doc = std::move(copy_);
        else doc->TakeWidths(std::move(widths_));
    }

private:
    std::shared_ptr<Document> copy_;
    MeasuredWidths widths_;
};

void GiveScrollBarTheme(HWND textWindow, bool dark)
{
    if (textWindow) SetWindowTheme(textWindow, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
}

}  // namespace

bool Viewer::FormatterApplies() const { return ActiveLang && ActiveLang->BeautifyStyle != BeautifyNone; }

int Viewer::IndentWidth() const { return TabWidthFor(ActiveLang.get(), TabWidth); }

bool Viewer::Create(HWND host, std::int32_t showFlags, LoadedFile* file, const std::wstring& path)
{
    // Held to the end: a creation that fails frees the viewer as this returns.
    const BusyScope busy(*this);
    try {
        ListerWindow = host;
        HostDark = (showFlags & kShowFlagDarkMode) != 0;
        EnsureIniFile(L"");
        static_cast<ViewerSettings&>(*this) = ReadViewerSettings();
        Ui.FontName = FontName;
        Ui.LineSpacing = LineSpacing;
        Ui.EffectiveFontSize = DrawnFontSize(Zoom, FontSize);
        KeyBindings = LoadKeyBindings(SearchKeyChar, SearchKeyShift);

        const bool dark = IsDark();
        Ui.Create(host, dark);
        ActiveScheme = ChosenScheme(dark);

        RegisterWindowClasses();
        RECT client{};
        GetClientRect(host, &client);
        // The main window owns the viewer from here, and frees it when its creation fails.
        if (!CreateBound(0, kMainWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right,
                         client.bottom, host))
            return false;
        // A viewer without its text window shows nothing: the whole creation fails.
        if (!View.CreateBound(0, kTextWindowClass, L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 0,
                              MainWindow())) {
            DestroyWindow(MainWindow());
            return false;
        }
        View.UpdateCaretMode();
        GiveScrollBarTheme(TextWindow(), Ui.Dark);
        if (file)
            SetFile(std::move(*file), path);  // lays the windows out
        else
            Layout();
        return true;
    } catch (...) {
        if (MainWindow())
            DestroyWindow(MainWindow());
        else
            Release();
        return false;
    }
}

void Viewer::SetFile(LoadedFile&& file, const std::wstring& path)
{
    WaitCursor wait;
    // Everything that can fail is made aside first: when memory runs out, the shown file stays.
    std::wstring newPath = path;
    std::wstring encoding = std::move(file.Encoding);
    // An edited theme shows with the next file.
    SchemePtr scheme = ChosenScheme(Ui.Dark);
    const bool tight = AutoTight && ExtensionInList(path, L"TightExtensions", L"nfo diz ans");
    auto plain = std::make_shared<Document>();
    auto formatted = std::make_shared<Document>();
    const LangPtr shownLang = file.Lang ? file.Lang : PlainTextLang();
    plain->SetText(std::move(file.Text), *shownLang, TabWidthFor(shownLang.get(), TabWidth),
                   file.Breaks ? &*file.Breaks : nullptr);
    FaultPoint(FaultSite::SetFile);
    MeasureForLayout(*plain, Wrap);

    // The view is laid out once, for the new file.
    View.DetachDocument();
    PlainDocument = std::move(plain);
    FormattedDocument = std::move(formatted);
    FormattedBuilt = false;
    FilePath.swap(newPath);
    EncodingName.swap(encoding);
    LineEnd = LineEndKindOf(PlainDocument->Breaks);
    ChosenCodePage = 0;
    ActiveLang = std::move(file.Lang);
    ActiveScheme = std::move(scheme);
    MemoryNotice = false;
    Ui.Tight = tight;
    Ui.UpdateLineHeight();
    // The former file's Documents are gone by now, which leaves the most room for this one.
    try {
        if (Formatted) BuildFormatted();
    } catch (...) {
        View.SetDocument(nullptr, false);
        throw;
    }
    View.SetDocument(&FormattedOrPlain(), false);
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
    Layout();
}

void Viewer::ShowMemoryNotice()
{
    MemoryNotice = true;
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
}

void Viewer::ClearMemoryNotice()
{
    if (!MemoryNotice) return;
    MemoryNotice = false;
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
}

void Viewer::MeasureForLayout(const Document& doc, bool wrap) const
{
    if (!wrap) return;
    doc.LineWidths();
    FaultPoint(FaultSite::Build);
}

std::shared_ptr<Document> Viewer::MakeFormatted(const Document& plain) const
{
    std::wstring formatted;
    if (!BeautifyTextOrThrow(*ActiveLang, plain.Text, formatted, IndentWidth())) return nullptr;
    FaultPoint(FaultSite::Build);
    auto doc = std::make_shared<Document>();
    doc->SetText(std::move(formatted), *ActiveLang, IndentWidth());
    FaultPoint(FaultSite::Build);
    MeasureForLayout(*doc, Wrap);
    return doc;
}

bool Viewer::BuildFormatted()
{
    if (!FormatterApplies()) return true;
    std::shared_ptr<Document> doc;
    try {
        doc = MakeFormatted(*PlainDocument);
    } catch (const std::bad_alloc&) {
        ShowMemoryNotice();
        return false;
    }
    if (!doc) return true;
    FormattedDocument = std::move(doc);
    FormattedBuilt = true;
    return true;
}

bool Viewer::Rebuild(std::wstring&& text, bool keepTopLine, std::wstring* home)
{
    WaitCursor wait;
    std::shared_ptr<Document> plain, formatted;
    bool built = false;
    try {
        plain = std::make_shared<Document>();
        plain->SetText(std::move(text), *LangOrPlainText(), IndentWidth());
        FaultPoint(FaultSite::Build);
        MeasureForLayout(*plain, Wrap);
        if (Formatted && FormatterApplies()) formatted = MakeFormatted(*plain);
        built = formatted != nullptr;
        if (!formatted) formatted = std::make_shared<Document>();
    } catch (const std::bad_alloc&) {
        // SetText keeps the text it was given when it fails.
        std::wstring& kept = plain ? plain->Text : text;
        if (home && home != &kept) *home = std::move(kept);
        ShowMemoryNotice();
        return false;
    }
    // Nothing below allocates: the view's layout reuses its row table, and degrades without one.
    TextView& view = View;
    const bool keep = keepTopLine && view.ViewedDocument();
    const std::int32_t topLine = keep ? view.TopLine() : 0;
    PlainDocument = std::move(plain);
    FormattedDocument = std::move(formatted);
    FormattedBuilt = built;
    view.SetDocument(&FormattedOrPlain(), false);
    if (keep) view.ScrollToLine(topLine);
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
    return true;
}

bool Viewer::RebuildDocuments(bool keepTopLine)
{
    ClearMemoryNotice();
    // The text moves into the new Document, and back when the rebuild fails; a print job that
    // shares the shown one reads it meanwhile, so then it is copied.
    if (PlainDocument.use_count() == 1) return Rebuild(std::move(PlainDocument->Text), keepTopLine, &PlainDocument->Text);
    std::wstring copy;
    try {
        copy = PlainDocument->Text;
    } catch (const std::bad_alloc&) {
        ShowMemoryNotice();
        return false;
    }
    return Rebuild(std::move(copy), keepTopLine, nullptr);
}

void Viewer::SetLang(LangPtr lang)
{
    if (!lang || lang == ActiveLang) return;
    LangPtr former = std::exchange(ActiveLang, std::move(lang));
    if (!RebuildDocuments(true)) {
        ActiveLang = std::move(former);
        return;
    }
    Layout();
}

void Viewer::ReloadWithCodePage(std::int32_t codePage)
{
    if (FilePath.empty()) return;
    ClearMemoryNotice();
    std::wstring text, encoding;
    try {
        // Read and decoded as at its load, with the code page forced (0: detected). A file that
        // can no longer be read changes nothing.
        if (!ReadAndDecodeFile(FilePath, kMaxShownFileBytes, text, encoding, static_cast<std::uint32_t>(codePage),
                               ReadFlagSetting(SettingId::DetectEncoding), DefaultCodePageFor(FilePath),
                               kDecodeDropLeadingMark))
            return;
        FaultPoint(FaultSite::Build);
    } catch (const std::bad_alloc&) {
        ShowMemoryNotice();
        return;
    }
    if (!Rebuild(std::move(text), true, nullptr)) return;
    EncodingName = std::move(encoding);
    ChosenCodePage = codePage;
    Layout();
}

void Viewer::SetFormatted(bool on)
{
    if (!FormatterApplies()) return;
    ClearMemoryNotice();
    {
        WaitCursor wait;
        if (on && !FormattedBuilt && !BuildFormatted()) return;
        // The Document to show is measured for the layout before it is shown.
        const Document& shown = on && FormattedBuilt ? *FormattedDocument : *PlainDocument;
        try {
            MeasureForLayout(shown, Wrap);
        } catch (const std::bad_alloc&) {
            ShowMemoryNotice();
            return;
        }
    }
    Formatted = on;
    SaveSettings();
    View.SetDocument(&FormattedOrPlain(), false);
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
}

void Viewer::SwitchRows(bool& setting, bool on, bool goToTopLine)
{
    const std::int32_t topLine = View.TopLine();
    setting = on;
    SaveSettings();
    View.RelayoutAndInvalidateAll();
    if (goToTopLine) View.GoToLine(std::int64_t{topLine} + 1);
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
}

void Viewer::SetWrap(bool on)
{
    ClearMemoryNotice();
    try {
        MeasureForLayout(FormattedOrPlain(), on);
    } catch (const std::bad_alloc&) {
        ShowMemoryNotice();
        return;
    }
    SwitchRows(Wrap, on, true);
}

void Viewer::SetMinimap(bool on) { SwitchRows(Minimap, on, Wrap); }

void Viewer::SetZoom(std::int32_t percent)
{
    TakeFont(Ui.FontName, FontSize, std::clamp(percent, kMinZoomPercent, kMaxZoomPercent));
}

void Viewer::TakeFont(std::wstring face, std::int32_t tenths, std::int32_t zoom)
{
    ClearMemoryNotice();
    std::wstring formerFace = Ui.FontName;
    const std::int32_t formerTenths = FontSize;
    const std::int32_t formerZoom = Zoom;
    Ui.FontName = std::move(face);
    FontSize = tenths;
    Zoom = zoom;
    Ui.EffectiveFontSize = DrawnFontSize(Zoom, FontSize);
    try {
        ApplyLooks(HostDark, true);
    } catch (const std::bad_alloc&) {
        // The former font again; the Documents still hold its widths.
        Ui.FontName = std::move(formerFace);
        FontSize = formerTenths;
        Zoom = formerZoom;
        Ui.EffectiveFontSize = DrawnFontSize(Zoom, FontSize);
        ApplyLooks(HostDark, false);
        ShowMemoryNotice();
        return;
    }
    SaveSettings();
}

SchemePtr Viewer::ChosenScheme(bool dark) const { return FindScheme(dark ? DarkScheme : LightScheme, dark); }

bool Viewer::IsDark() const
{
    switch (Theme) {
    case ThemeChoice::Dark: return true;
    case ThemeChoice::LikeHost: return HostDark;
    case ThemeChoice::Light: return false;
    case ThemeChoice::Automatic: break;
    }
    if (HostDark) return true;
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 0;
}

void Viewer::ApplyAppearance(bool hostDark) { ApplyLooks(hostDark, true); }

void Viewer::ApplyLooks(bool hostDark, bool remeasure)
{
    HostDark = hostDark;
    const bool dark = IsDark();
    Ui.Create(ListerWindow, dark);
    ActiveScheme = ChosenScheme(dark);
    GiveScrollBarTheme(TextWindow(), Ui.Dark);
    SearchBoxBrush.Reset();
    RestyleSearchBox();
    // Only widths in cells depend on the font, and only for characters from U+0300 up: line
    // states, the formatted text, selection, folds and the top line stay.
    const std::int32_t topLine = View.ViewedDocument() ? View.TopLine() : 0;
    if (Ui.FontChanged && remeasure) {
        // Both measured before either changes: when memory runs out, both keep the former widths.
        Remeasure plainWidths(PlainDocument, IndentWidth());
        std::optional<Remeasure> formattedWidths;
        if (FormattedBuilt) formattedWidths.emplace(FormattedDocument, IndentWidth());
        FaultPoint(FaultSite::Build);
        const Document* plain = PlainDocument.get();
        const Document* formatted = FormattedDocument.get();
        plainWidths.Apply(PlainDocument);
        if (formattedWidths) formattedWidths->Apply(FormattedDocument);
        if (View.ViewedDocument() == plain && plain != PlainDocument.get()) View.FollowDocument(PlainDocument.get());
        if (View.ViewedDocument() == formatted && formatted != FormattedDocument.get())
            View.FollowDocument(FormattedDocument.get());
    }
    Layout();
    View.RelayoutAndInvalidateAll();
    if (Ui.FontChanged && remeasure && View.ViewedDocument()) View.ScrollToLine(topLine);
    if (MainWindow()) InvalidateRect(MainWindow(), nullptr, FALSE);
}

void Viewer::SaveSettings()
{
    FontName = Ui.FontName;
    LineSpacing = Ui.LineSpacing;
    orlix::SaveSettings(Settings());
}

}  // namespace orlix
