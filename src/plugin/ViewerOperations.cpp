#include "plugin/Viewer.h"

#include "defs/LangChoice.h"
#include "defs/TextDecoding.h"
#include "engine/Beautify.h"
#include "plugin/ListerApi.h"
#include "plugin/Settings.h"
#include "view/FaultHook.h"
#include "view/WindowClasses.h"

#include <uxtheme.h>

#include <algorithm>
#include <new>

namespace orlix {

namespace {

// Drawn font sizes in tenths of a point, after zoom.
constexpr std::int32_t kMinDrawnSize = 60;
constexpr std::int32_t kMaxDrawnSize = 400;
// A file read again in another code page is read at most this far, as when it was loaded.
constexpr std::int64_t kReloadCap = std::int64_t{512} * 1024 * 1024;

bool g_failNextCreate = false;

std::int32_t DrawnFontSize(std::int32_t zoom, std::int32_t tenths)
{
    return std::clamp((zoom * tenths + 50) / 100, kMinDrawnSize, kMaxDrawnSize);
}

// The wait cursor for the scope's life.
class WaitCursor {
public:
    WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(previous_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};

// The widths measured again with the new font, in a copy while a print job holds the Document.
void Remeasure(std::shared_ptr<Document>& doc, int tabWidth)
{
    if (!doc->FontDependentWidths) return;
    if (doc.use_count() > 1) doc = std::make_shared<Document>(*doc);
    doc->MeasureWidths(tabWidth);
}

void GiveScrollBarTheme(HWND textWindow, bool dark)
{
    if (textWindow) SetWindowTheme(textWindow, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
}

}  // namespace

void FailNextMainWindowCreateForTesting() { g_failNextCreate = true; }

bool Viewer::FormatterApplies() const { return ActiveLang && ActiveLang->BeautifyStyle != BeautifyNone; }

int Viewer::IndentWidth() const { return TabWidthFor(ActiveLang.get(), TabWidth); }

bool TakeMainWindowCreateFailure()
{
    const bool fail = g_failNextCreate;
    g_failNextCreate = false;
    return fail;
}

bool Viewer::Create(HWND host, std::int32_t showFlags)
{
    ListerWindow = host;
    HostDark = (showFlags & kShowFlagDarkMode) != 0;
    EnsureIniFile(L"");
    const ViewerSettings settings = ReadViewerSettings();
    static_cast<ViewSettings&>(*this) = settings;
    static_cast<ShellSettings&>(*this) = settings;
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
    // The creation parameter makes the window own this viewer; a failed creation leaves it to
    // the caller.
    if (!CreateBound(0, kMainWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right,
                     client.bottom, host))
        return false;
    // A viewer without its text window shows nothing: the whole creation fails.
    if (!View.CreateBound(0, kTextWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL,
                          0, 0, 0, 0, MainWindow)) {
        DestroyKeepingObject();
        return false;
    }
    View.UpdateCaretMode();
    GiveScrollBarTheme(TextWindow(), Ui.Dark);
    Layout();
    return true;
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
    plain->SetText(std::move(file.Text), *shownLang, TabWidthFor(shownLang.get(), TabWidth));
    FaultPoint(FaultSite::SetFile);

    View.SetDocument(nullptr, false);
    PlainDocument = std::move(plain);
    FormattedDocument = std::move(formatted);
    FormattedBuilt = false;
    FilePath.swap(newPath);
    EncodingName.swap(encoding);
    LineEnd = LineEndKindOf(PlainDocument->Breaks);
    ChosenCodePage = 0;
    ActiveLang = std::move(file.Lang);
    ActiveScheme = std::move(scheme);
    Ui.Tight = tight;
    Ui.UpdateLineHeight();
    if (Formatted) BuildFormatted();
    View.SetDocument(&ShownDocument(), false);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
    Layout();
}

void Viewer::DropFormatted()
{
    FormattedBuilt = false;
    FormattedDocument = std::make_shared<Document>();
}

void Viewer::BuildFormatted()
{
    try {
        // The former one goes first: two formatted texts of a huge file may not fit.
        DropFormatted();
        if (!FormatterApplies()) return;
        std::wstring formatted;
        if (!BeautifyText(*ActiveLang, PlainDocument->Text, formatted, IndentWidth())) return;
        auto doc = std::make_shared<Document>();
        doc->SetText(std::move(formatted), *ActiveLang, IndentWidth());
        FormattedDocument = std::move(doc);
        FormattedBuilt = true;
    } catch (const std::bad_alloc&) {
    }
}

void Viewer::Rebuild(std::wstring text, bool keepTopLine)
{
    WaitCursor wait;
    TextView& view = View;
    const bool keep = keepTopLine && view.ShownDoc();
    const std::int32_t topLine = keep ? view.TopLine() : 0;
    auto plain = std::make_shared<Document>();
    plain->SetText(std::move(text), *ShownLang(), IndentWidth());
    PlainDocument = std::move(plain);
    if (Formatted) BuildFormatted();
    else DropFormatted();
    view.SetDocument(&ShownDocument(), false);
    if (keep) view.ScrollToLine(topLine);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

void Viewer::RebuildDocuments(bool keepTopLine)
{
    // The text is taken over unless a print job holds it too.
    std::wstring text = PlainDocument.use_count() == 1 ? std::move(PlainDocument->Text) : PlainDocument->Text;
    Rebuild(std::move(text), keepTopLine);
}

void Viewer::SetLang(LangPtr lang)
{
    if (!lang || lang == ActiveLang) return;
    ActiveLang = std::move(lang);
    RebuildDocuments(true);
    Layout();
}

void Viewer::ReloadWithCodePage(std::int32_t codePage)
{
    if (FilePath.empty()) return;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(FilePath, bytes, kReloadCap)) return;
    std::wstring text, encoding;
    DecodeText(bytes, text, encoding, static_cast<std::uint32_t>(codePage), ReadFlagSetting(SettingId::DetectEncoding),
               DefaultCodePageFor(FilePath), kDecodeDropLeadingMark);
    bytes = {};
    EncodingName = std::move(encoding);
    ChosenCodePage = codePage;
    Rebuild(std::move(text), true);
    Layout();
}

void Viewer::SetFormatted(bool on)
{
    if (!FormatterApplies()) return;
    Formatted = on;
    SaveSettings();
    if (on && !FormattedBuilt) {
        WaitCursor wait;
        BuildFormatted();
    }
    View.SetDocument(&ShownDocument(), false);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

void Viewer::SwitchRows(bool& setting, bool on, bool goToTopLine)
{
    const std::int32_t topLine = View.TopLine();
    setting = on;
    SaveSettings();
    View.Relayout();
    if (goToTopLine) View.GoToLine(std::int64_t{topLine} + 1);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

void Viewer::SetWrap(bool on) { SwitchRows(Wrap, on, true); }

void Viewer::SetMinimap(bool on) { SwitchRows(Minimap, on, Wrap); }

void Viewer::SetZoom(std::int32_t percent)
{
    Zoom = std::clamp(percent, kMinZoomPercent, kMaxZoomPercent);
    Ui.EffectiveFontSize = DrawnFontSize(Zoom, FontSize);
    SaveSettings();
    ApplyAppearance(HostDark);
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

void Viewer::ApplyAppearance(bool hostDark)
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
    const std::int32_t topLine = View.ShownDoc() ? View.TopLine() : 0;
    if (Ui.FontChanged) {
        const Document* plain = PlainDocument.get();
        const Document* formatted = FormattedDocument.get();
        Remeasure(PlainDocument, IndentWidth());
        if (FormattedBuilt) Remeasure(FormattedDocument, IndentWidth());
        if (View.ShownDoc() == plain && plain != PlainDocument.get()) View.FollowDocument(PlainDocument.get());
        if (View.ShownDoc() == formatted && formatted != FormattedDocument.get())
            View.FollowDocument(FormattedDocument.get());
    }
    Layout();
    View.Relayout();
    if (Ui.FontChanged && View.ShownDoc()) View.ScrollToLine(topLine);
    if (MainWindow) InvalidateRect(MainWindow, nullptr, FALSE);
}

ViewerSettings Viewer::Settings() const
{
    ViewerSettings settings;
    static_cast<ViewSettings&>(settings) = *this;
    static_cast<ShellSettings&>(settings) = *this;
    return settings;
}

void Viewer::SaveSettings()
{
    FontName = Ui.FontName;
    LineSpacing = Ui.LineSpacing;
    orlix::SaveSettings(Settings());
}

}  // namespace orlix
