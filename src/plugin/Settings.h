#pragma once
// The settings file Orlix.ini: where it lives (settled once per process), the keys of its
// [Orlix] section with their defaults and clamps, the record of them that a viewer holds, how it
// is read from the file and written back. One table of keys serves the reader, the writer of a
// new file and the save.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "view/ViewSettings.h"

namespace orlix {

// The numbers of these choices are the ones the file stores.
enum class ThemeChoice : std::int32_t {
    Automatic = 0,  // the host's dark flag, else the system's app colour mode
    Light = 1,
    Dark = 2,
    LikeHost = 3,   // the host's dark flag only
};
enum class ButtonsPlace : std::int32_t { None = 0, Toolbar = 1, StatusBar = 2 };
enum class SearchFieldMode : std::int32_t { None = 0, Always = 1, OnDemand = 2 };

// Every setting a viewer holds, one record of the settings file's keys: what the file's reader
// fills and a save writes back. Its first part is the text view's; the initial values are the
// defaults of the key table.
struct ViewerSettings : ViewSettings {
    ThemeChoice Theme = ThemeChoice::Automatic;
    std::wstring LightScheme = L"Ayu Light";
    std::wstring DarkScheme = L"Ayu Dark";
    std::wstring FontName = L"Cascadia Mono";
    std::int32_t FontSize = 100;  // tenths of a point
    std::int32_t ZoomDefault = 100;
    bool Formatted = false;
    ButtonsPlace Buttons = ButtonsPlace::Toolbar;
    std::int32_t LineSpacing = 4;
    bool PrintLineNumbers = true;
    SearchFieldMode Search = SearchFieldMode::None;
    bool SearchRegex = false;
    std::int32_t SearchKeyChar = L'F';  // virtual-key code of the Find key; 0 = none
    bool SearchKeyShift = true;
    bool AutoTight = true;
    bool CopyIndentTab = false;

    bool operator==(const ViewerSettings&) const = default;
};

// Where a key's value is held: a number (an int, a flag, or a choice held as an enum, as the
// number the file stores) or a text. Empty for the keys read afresh on each use.
struct SettingField {
    std::int32_t (*Number)(const ViewerSettings&) = nullptr;
    void (*SetNumber)(ViewerSettings&, std::int32_t) = nullptr;
    std::wstring ViewerSettings::*Text = nullptr;

    constexpr bool Held() const { return Number || Text; }
};
template <auto Member>
constexpr SettingField MakeField()
{
    using Value = std::remove_cvref_t<decltype(std::declval<ViewerSettings&>().*Member)>;
    if constexpr (std::is_same_v<Value, std::wstring>) {
        return {nullptr, nullptr, Member};
    } else {
        return {[](const ViewerSettings& s) { return static_cast<std::int32_t>(s.*Member); },
                [](ViewerSettings& s, std::int32_t value) { s.*Member = static_cast<Value>(value); }, nullptr};
    }
}
template <auto Member>
inline constexpr SettingField HeldIn = MakeField<Member>();

inline constexpr wchar_t kSettingsFileName[] = L"Orlix.ini";
inline constexpr wchar_t kSettingsSection[] = L"Orlix";
// Text values are read into a buffer of this many characters, the null included.
inline constexpr std::size_t kSettingTextChars = 256;
// The older key that moved the buttons into the status bar; only read, and deleted on save.
inline constexpr wchar_t kTopBarKey[] = L"TopBar";

// The keys of [Orlix], in the order of a new file.
enum class SettingId : std::uint8_t {
    Theme, LightScheme, DarkScheme, Font, FontSize, Zoom, ZoomDefault, TabWidth, Wrap, LineNumbers, Formatted,
    Minimap, Buttons, Cursor, LineSpacing, DetectEncoding, DefaultCodepage, ExtensionlessText, LinkClick,
    LinkUnderline, LineBackground, AlternateRows, PrintLineNumbers, EditorArgs, ExcludeExtensions, FoldCount,
    IndentGuides, ColumnGuide, Occurrences, Search, SearchRegex, SearchKey, AutoTight, TightExtensions,
    WrapHomeEnd, SmartHome, CopyIndent, VimMode, RelativeNumbers,
};

enum class SettingKind : std::uint8_t {
    Flag,       // on for any non-zero number
    Int,        // a number clamped to Min..Max
    Text,       // as stored, at most 255 characters
    List,       // extensions separated by blanks, commas or semicolons
    FontSize,   // decimal points, held in tenths and clamped to Min..Max
    SearchKey,  // the Find shortcut: Ctrl, optional Shift, one letter or digit
    CopyIndent, // "Tab" (any case) means tabs
};

struct SettingRow {
    SettingId Id;
    const wchar_t* Key;
    SettingKind Kind;
    const wchar_t* Default;  // as a new file holds it
    SettingField Field{};    // none for the keys read afresh on each use
    std::int32_t Min = 0;
    std::int32_t Max = 0;
};

inline constexpr std::size_t kSettingCount = 39;

// clang-format off
inline constexpr auto kSettingRows = std::to_array<SettingRow>({
    {SettingId::Theme, L"Theme", SettingKind::Int, L"0", HeldIn<&ViewerSettings::Theme>, 0, 3},
    {SettingId::LightScheme, L"LightScheme", SettingKind::Text, L"Ayu Light", HeldIn<&ViewerSettings::LightScheme>},
    {SettingId::DarkScheme, L"DarkScheme", SettingKind::Text, L"Ayu Dark", HeldIn<&ViewerSettings::DarkScheme>},
    {SettingId::Font, L"Font", SettingKind::Text, L"Cascadia Mono", HeldIn<&ViewerSettings::FontName>},
    {SettingId::FontSize, L"FontSize", SettingKind::FontSize, L"10", HeldIn<&ViewerSettings::FontSize>, 60, 400},
    {SettingId::Zoom, L"Zoom", SettingKind::Int, L"100", HeldIn<&ViewerSettings::Zoom>, 30, 400},
    {SettingId::ZoomDefault, L"ZoomDefault", SettingKind::Int, L"100", HeldIn<&ViewerSettings::ZoomDefault>, 30, 400},
    {SettingId::TabWidth, L"TabWidth", SettingKind::Int, L"4", HeldIn<&ViewerSettings::TabWidth>, 1, 16},
    {SettingId::Wrap, L"Wrap", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::Wrap>},
    {SettingId::LineNumbers, L"LineNumbers", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::LineNumbers>},
    {SettingId::Formatted, L"Formatted", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::Formatted>},
    {SettingId::Minimap, L"Minimap", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::Minimap>},
    {SettingId::Buttons, L"Buttons", SettingKind::Int, L"1", HeldIn<&ViewerSettings::Buttons>, 0, 2},
    {SettingId::Cursor, L"Cursor", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::Cursor>},
    {SettingId::LineSpacing, L"LineSpacing", SettingKind::Int, L"4", HeldIn<&ViewerSettings::LineSpacing>, 0, 40},
    {SettingId::DetectEncoding, L"DetectEncoding", SettingKind::Flag, L"1"},
    // Below 1 gives 0, the system code page.
    {SettingId::DefaultCodepage, L"DefaultCodepage", SettingKind::Int, L"0", {}, 0, INT32_MAX},
    {SettingId::ExtensionlessText, L"ExtensionlessText", SettingKind::Flag, L"1"},
    {SettingId::LinkClick, L"LinkClick", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::LinkClick>},
    {SettingId::LinkUnderline, L"LinkUnderline", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::LinkUnderline>},
    {SettingId::LineBackground, L"LineBackground", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::LineBackground>},
    {SettingId::AlternateRows, L"AlternateRows", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::AlternateRows>},
    {SettingId::PrintLineNumbers, L"PrintLineNumbers", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::PrintLineNumbers>},
    {SettingId::EditorArgs, L"EditorArgs", SettingKind::Text, L""},
    {SettingId::ExcludeExtensions, L"ExcludeExtensions", SettingKind::List, L""},
    {SettingId::FoldCount, L"FoldCount", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::FoldCount>},
    {SettingId::IndentGuides, L"IndentGuides", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::IndentGuides>},
    {SettingId::ColumnGuide, L"ColumnGuide", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::ColumnGuide>},
    {SettingId::Occurrences, L"Occurrences", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::Occurrences>},
    {SettingId::Search, L"Search", SettingKind::Int, L"0", HeldIn<&ViewerSettings::Search>, 0, 2},
    {SettingId::SearchRegex, L"SearchRegex", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::SearchRegex>},
    {SettingId::SearchKey, L"SearchKey", SettingKind::SearchKey, L"Ctrl+Shift+F", HeldIn<&ViewerSettings::SearchKeyChar>},
    {SettingId::AutoTight, L"AutoTight", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::AutoTight>},
    {SettingId::TightExtensions, L"TightExtensions", SettingKind::List, L"nfo diz ans"},
    {SettingId::WrapHomeEnd, L"WrapHomeEnd", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::WrapHomeEnd>},
    {SettingId::SmartHome, L"SmartHome", SettingKind::Flag, L"1", HeldIn<&ViewerSettings::SmartHome>},
    {SettingId::CopyIndent, L"CopyIndent", SettingKind::CopyIndent, L"Space", HeldIn<&ViewerSettings::CopyIndentTab>},
    {SettingId::VimMode, L"VimMode", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::VimMode>},
    {SettingId::RelativeNumbers, L"RelativeNumbers", SettingKind::Flag, L"0", HeldIn<&ViewerSettings::RelativeNumbers>},
});
// clang-format on

// The keys that a save writes, in its order; the deletion of TopBar follows Buttons.
inline constexpr std::size_t kSavedSettingCount = 27;
inline constexpr auto kSaveOrder = std::to_array<SettingId>({
    SettingId::Theme, SettingId::LightScheme, SettingId::DarkScheme, SettingId::Font, SettingId::FontSize,
    SettingId::Zoom, SettingId::TabWidth, SettingId::Wrap, SettingId::LineNumbers, SettingId::Formatted,
    SettingId::Minimap, SettingId::Buttons, SettingId::Cursor, SettingId::LineBackground, SettingId::AlternateRows,
    SettingId::FoldCount, SettingId::IndentGuides, SettingId::ColumnGuide, SettingId::VimMode,
    SettingId::RelativeNumbers, SettingId::Occurrences, SettingId::Search, SettingId::SearchRegex,
    SettingId::AutoTight, SettingId::WrapHomeEnd, SettingId::SmartHome, SettingId::LineSpacing,
});
inline constexpr SettingId kTopBarDeletedAfter = SettingId::Buttons;

constexpr const SettingRow& RowOf(SettingId id) { return kSettingRows[static_cast<std::size_t>(id)]; }

namespace detail {
constexpr bool RowsInIdOrder()
{
    for (std::size_t i = 0; i < kSettingRows.size(); ++i)
        if (static_cast<std::size_t>(kSettingRows[i].Id) != i) return false;
    return true;
}
// Every field fits its key's kind (a text or a number), and every saved key is held and simple
// enough to write back.
constexpr bool FieldsFitKinds()
{
    for (const SettingRow& row : kSettingRows) {
        const bool text = row.Kind == SettingKind::Text || row.Kind == SettingKind::List;
        if (text ? row.Field.Number != nullptr : row.Field.Text != nullptr) return false;
    }
    for (const SettingId id : kSaveOrder) {
        const SettingKind kind = RowOf(id).Kind;
        if (!RowOf(id).Field.Held() || kind == SettingKind::List || kind == SettingKind::SearchKey ||
            kind == SettingKind::CopyIndent)
            return false;
    }
    return true;
}
} // namespace detail
static_assert(kSettingRows.size() == kSettingCount);
static_assert(kSaveOrder.size() == kSavedSettingCount);
static_assert(detail::RowsInIdOrder(), "kSettingRows must follow SettingId");
static_assert(detail::FieldsFitKinds());

// Settles where Orlix.ini lives, once per process; later calls do nothing. hostSettingsPath is
// the host's settings-file name (empty when there is none); only a full path counts. A new
// file receives the defaults of every key.
void EnsureIniFile(const std::wstring& hostSettingsPath);

// The settled path of Orlix.ini; empty until it is settled, and when no full path was found.
std::wstring SettingsPath();

// Every read of the settings file looks at the file's stamp and reads it again only when it may
// have changed since the last read; within a scope on the same thread it is looked at once.
class SettingsReadScope {
public:
    SettingsReadScope();
    ~SettingsReadScope();
    SettingsReadScope(const SettingsReadScope&) = delete;
    SettingsReadScope& operator=(const SettingsReadScope&) = delete;
};

// What the profile read of key in section of the settings file gives (at most 255 characters);
// defaultText when the key is missing or the settings path is empty. The section is read whole
// once and every key taken from it; a default in quotes would lose them.
std::wstring ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText);

// The lines of section, each ended by a null, as the profile section read gives them into a
// buffer of maxChars; empty when the settings path is empty.
std::wstring ReadProfileSection(const wchar_t* section, std::size_t maxChars);

// The value of key in [Orlix] (at most 255 characters); defaultText when the key is missing or
// the settings path is empty.
std::wstring ReadIniString(const wchar_t* key, const wchar_t* defaultText);

// The number that the value of key in [Orlix] starts with (0 when it holds none); defaultValue
// when the key is missing or the settings path is empty.
std::int32_t ReadIniInt(const wchar_t* key, std::int32_t defaultValue);

// A key of the table read with its default: the clamped number of an Int key, 1 or 0 for a
// Flag key; the text of any key.
std::int32_t ReadIntSetting(SettingId id);
bool ReadFlagSetting(SettingId id);
std::wstring ReadTextSetting(SettingId id);

// Every key that a viewer holds, with defaults and clamps; TopBar 0 moves Buttons 1 to 2.
ViewerSettings ReadViewerSettings();

// Tenths of a point from a decimal number of points ("10.25" gives 103), clamped to 60..400;
// text that starts with no number gives 60.
std::int32_t ParseFontSizeTenths(std::wstring_view text);

// Whole points, and ".tenth" only when the tenth is not 0 (105 gives "10.5", 100 gives "10").
std::wstring FormatFontSize(std::int32_t tenths);

struct SearchKeyChoice {
    std::int32_t KeyChar = 0;  // 'A'..'Z' or '0'..'9'; 0 = no Find shortcut
    bool Shift = false;
};
SearchKeyChoice ParseSearchKey(std::wstring_view text);

// The values a save writes, in its order; a null value deletes the key.
using SettingWriter = std::function<void(const wchar_t* key, const wchar_t* value)>;
void WriteSavedSettings(const ViewerSettings& settings, const SettingWriter& write);

// Writes the savable settings into [Orlix]; nothing while the settings path is empty. Write
// failures are ignored.
void SaveSettings(const ViewerSettings& settings);

// The content of a new settings file after its byte-order mark: [Orlix] and every key with
// its default, in table order, CRLF line ends.
std::wstring DefaultSettingsText();

} // namespace orlix
