#include "defs/JsonTheme.h"

#include "defs/ColorSyntax.h"
#include "defs/DefinitionError.h"
#include "defs/JsonReader.h"
#include "defs/TextDecoding.h"
#include "defs/TextFunctions.h"
#include "uilang/SystemHandles.h"
#include "uilang/UiText.h"

#include <windows.h>

#include <algorithm>

#include <iterator>
#include <new>

namespace orlix {

namespace {

// Room for a full path when a file has no number to tell it by.
constexpr std::size_t kMaxPathChars = 32768;

// The scope names that colour each Style, tried in order: a more specific name first, then the
// broader ones a theme is more likely to set.
struct ScopeStyleRow {
    const char* names[4];
};
constexpr ScopeStyleRow kScopeStyleTable[] = {
    {{"source", "text"}},                                                       // Text
    {{"keyword", "storage"}},                                                   // Keyword
    {{"keyword.control.flow", "keyword", "storage"}},                           // Keyword2
    {{"entity.name.type", "storage.type", "support.type"}},                     // Type
    {{"entity.other.inherited-class", "entity.name.type", "storage.type", "support.type"}},  // Subtype
    {{"constant.language", "constant"}},                                        // Constant
    {{"support.function", "support.class", "support.constant"}},                // Builtin
    {{"keyword.other.unit", "constant.numeric"}},                               // Unit
    {{"entity.name.function", "support.function"}},                             // Function
    {{"string"}},                                                               // String
    {{"constant.character.escape", "string"}},                                  // Escape
    {{"constant.numeric"}},                                                     // Number
    {{"comment"}},                                                              // Comment
    {{"keyword.operator"}},                                                     // Operator
    {{"punctuation"}},                                                          // Punctuation
    {{"meta.preprocessor", "keyword.control.directive", "entity.name.function.preprocessor"}},  // Preprocessor
    {{"meta.annotation", "storage.type.annotation", "entity.name.function.decorator", "meta.preprocessor"}},  // Annotation
    {{"variable"}},                                                             // Variable
    {{"support.type.property-name", "meta.object-literal.key", "entity.other.attribute-name"}},  // Key
    {{"entity.name.tag"}},                                                      // Tag
    {{"entity.other.attribute-name", "entity.other"}},                          // Attribute
    {{"constant.character.entity", "entity.name", "constant"}},                 // Entity
    {{"entity.name.section", "markup.heading"}},                                // Section
    {{"markup.heading", "entity.name.section"}},                                // Heading
    {{"markup.italic"}},                                                        // Emphasis
    {{"markup.bold"}},                                                          // Strong
    {{"markup.underline.link", "string.other.link"}},                           // Link
    {{"markup.inline.raw", "markup.raw", "string"}},                            // Code
    {{"markup.inserted"}},                                                      // Added
    {{"markup.deleted"}},                                                       // Removed
    {{"markup.changed"}},                                                       // Changed
};
static_assert(std::size(kScopeStyleTable) == kStyleCount);

// A drive letter, or a leading separator (a rooted or UNC path): such an include names its file
// on its own and must not be put below the including file's folder.
bool IsAbsolutePath(const std::wstring& path)
{
    if (!path.empty() && (path[0] == L'\\' || path[0] == L'/')) return true;
    return path.size() >= 2 && path[1] == L':' && IsAsciiLetter(path[0]);
}

// A non-empty selector matches the scope name it equals or that continues it with a '.'; the
// empty selector matches every name, but only for Text.
bool SelectorMatches(std::string_view selector, std::string_view name, int style)
{
    if (selector.empty()) return style == Style::Text;
    if (!name.starts_with(selector)) return false;
    return selector.size() == name.size() || name[selector.size()] == '.';
}

// Among the rules that pass the filter, the one whose selector matches the scope name the most
// closely: the longest selector, the later rule on a tie. Null when none matches.
template <typename Filter>
const TokenColorRule* BestRule(const std::vector<TokenColorRule>& rules, std::string_view name, int style,
                               const Filter& counts)
{
    const TokenColorRule* winner = nullptr;
    std::size_t best = 0;
    for (const TokenColorRule& rule : rules) {
        if (!counts(rule)) continue;
        for (const std::string& selector : rule.Scopes) {
            if (!SelectorMatches(selector, name, style)) continue;
            if (!winner || selector.size() >= best) {
                winner = &rule;
                best = selector.size();
            }
        }
    }
    return winner;
}

// The rules that give a Style its colour and its flags.
struct StyleRules {
    const TokenColorRule* Color = nullptr;
    const TokenColorRule* Flags = nullptr;
};

// One scope name decides both: the first of the row that a rule with a colour or a font style
// matches, so that no Style mixes the colour of one scope with the flags of another. Within it
// colour and flags take their own best rule, as themes set font styles in rules of their own.
template <typename HasColor>
StyleRules ResolveStyle(const std::vector<TokenColorRule>& rules, int style, const HasColor& hasColor)
{
    const auto hasFontStyle = [](const TokenColorRule& rule) { return rule.HasFontStyle; };
    for (const char* name : kScopeStyleTable[style].names) {
        if (!name) break;
        const StyleRules found{BestRule(rules, name, style, hasColor), BestRule(rules, name, style, hasFontStyle)};
        if (found.Color || found.Flags) return found;
    }
    return {};
}

void AddRule(const JsonValue& entry, JsonTheme& theme)
{
    const JsonValue* settings = entry.Find("settings");
    if (!settings) return;
    TokenColorRule rule;
    const JsonValue* scope = entry.Find("scope");
    if (scope && scope->Kind == JsonValue::kString) {
        rule.Scopes = SplitScopeList(scope->Text);
    } else if (scope && scope->Kind == JsonValue::kArray) {
        for (const JsonValue& item : scope->Elements) {
            if (item.Kind != JsonValue::kString) continue;
            for (std::string& selector : SplitScopeList(item.Text)) rule.Scopes.push_back(std::move(selector));
        }
    } else {
        rule.Scopes.emplace_back();
    }
    const JsonValue* foreground = settings->Find("foreground");
    if (foreground && foreground->Kind == JsonValue::kString) rule.Foreground = foreground->Text;
    const JsonValue* fontStyle = settings->Find("fontStyle");
    if (fontStyle && fontStyle->Kind == JsonValue::kString) {
        rule.HasFontStyle = true;
        if (fontStyle->Text.find("bold") != std::string::npos) rule.FontFlags |= kStyleBold;
        if (fontStyle->Text.find("italic") != std::string::npos) rule.FontFlags |= kStyleItalic;
    }
    theme.TokenColors.push_back(std::move(rule));
}

bool IsType(const JsonTheme& theme, std::string_view a, std::string_view b)
{
    return theme.Type == a || theme.Type == b;
}

SchemePtr BuildScheme(const std::wstring& path, const JsonTheme& theme)
{
    const std::shared_ptr<Scheme> scheme = NewScheme();
    Scheme& s = *scheme;
    s.Path = path;
    s.Name = theme.Name.empty() ? FileNameOf(path) : Utf8ToWide(theme.Name);

    const bool typedLight = IsType(theme, "light", "hc-light");
    const bool typedDark = IsType(theme, "dark", "hc-black");
    s.Background = JsonThemeColor(theme.Colors, 0, {"editor.background"}, typedLight ? 0xFFFFFF : 0x1E1E1E);
    if (typedDark || typedLight) {
        s.Dark = typedDark;
    } else {
        const Color bg = s.Background;
        const int luma = (int((bg >> 16) & 0xFF) * 114 + int((bg >> 8) & 0xFF) * 587 + int(bg & 0xFF) * 299) / 1000;
        s.Dark = luma < 128;
    }

    const auto& colors = theme.Colors;
    const Color bg = s.Background;
    s.Foreground = JsonThemeColor(colors, bg, {"editor.foreground", "foreground"}, s.Dark ? 0xD4D4D4 : 0x333333);
    const Color fg = s.Foreground;
    s.Gutter = JsonThemeColor(colors, bg, {"editorGutter.background"}, bg);
    s.LineNumber = JsonThemeColor(colors, bg, {"editorLineNumber.foreground"}, BlendColor(bg, fg, 0.4));
    s.LineNumberActive = JsonThemeColor(colors, bg, {"editorLineNumber.activeForeground"}, BlendColor(bg, fg, 0.8));
    s.CurrentLine = JsonThemeColor(colors, bg, {"editor.lineHighlightBackground"}, BlendColor(bg, fg, 0.06));
    s.Selection = JsonThemeColor(colors, bg, {"editor.selectionBackground"}, BlendColor(bg, fg, 0.18));
    s.SelectionInactive =
        JsonThemeColor(colors, bg, {"editor.inactiveSelectionBackground"}, BlendColor(bg, s.Selection, 0.6));
    s.SelectionForeground = JsonThemeColor(colors, bg, {"editor.selectionForeground"}, kNoColor);
    s.AlternateRow = JsonThemeColor(colors, bg, {"tree.tableOddRowsBackground"}, kNoColor);
    s.Match = JsonThemeColor(colors, bg, {"editor.findMatchHighlightBackground", "editor.findMatchBackground"},
                             s.Selection);
    s.OccurrenceColor =
        JsonThemeColor(colors, bg, {"editor.selectionHighlightBackground"}, BlendColor(bg, fg, 0.13));
    s.BracketColor = JsonThemeColor(colors, bg, {"editorBracketMatch.background"}, BlendColor(bg, fg, 0.16));
    s.BracketBorderColor = JsonThemeColor(colors, bg, {"editorBracketMatch.border"}, BlendColor(bg, fg, 0.47));
    s.IndentGuide = JsonThemeColor(
        colors, bg, {"editorIndentGuide.background1", "editorIndentGuide.background", "editorRuler.foreground"},
        BlendColor(bg, fg, 0.12));
    if (!s.Dark) s.CurrentLine = EnsureContrast(bg, fg, s.CurrentLine);

    const auto hasColor = [bg](const TokenColorRule& rule) {
        Color ignored = 0;
        return ParseJsonColor(rule.Foreground, bg, ignored);
    };
    for (int style = 0; style < kStyleCount; ++style) {
        const StyleRules rules = ResolveStyle(theme.TokenColors, style, hasColor);
        Color color = fg;
        if (rules.Color) {
            ParseJsonColor(rules.Color->Foreground, bg, color);
        } else if (style == Style::Link) {
            color = JsonThemeColor(colors, bg, {"textLink.foreground"}, fg);
        }
        s.StyleColors[style] = color;
        s.StyleFlags[style] = rules.Flags ? rules.Flags->FontFlags : 0;
    }
    return scheme;
}

void AddError(std::vector<std::wstring>* errors, const std::wstring& path, const wchar_t* message)
{
    if (errors) errors->push_back(FileMessage(path, message));
}

// What tells one file from another however a path spells it: the volume and file number, or
// the full path with ASCII folded where the system gives no number.
std::wstring FileIdentity(HANDLE file, const std::wstring& path)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        return L"#" + std::to_wstring(info.dwVolumeSerialNumber) + L":" + std::to_wstring(info.nFileIndexHigh) + L":" +
               std::to_wstring(info.nFileIndexLow);
    }
    std::wstring full(kMaxPathChars, L'\0');
    const DWORD got = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    full.resize(got > 0 && got < full.size() ? got : 0);
    return ToLower(full.empty() ? path : full);
}

// Reads one file of an include chain into theme. read holds the identities of the files of the
// chain read so far: a file is read at most once, and an include that comes back to one is a
// cycle, reported and not followed.
bool ReadThemeFile(const std::wstring& path, int depth, JsonTheme& theme, std::vector<std::wstring>* errors,
                   std::vector<std::wstring>& read)
{
    if (depth > kMaxJsonIncludeDepth) return false;
    const FileHandle file(OpenForReading(path));
    if (!file.Valid()) {
        AddError(errors, path, UiText(L"kann nicht gelesen werden", L"cannot be read"));
        return false;
    }
    std::wstring identity = FileIdentity(file.Get(), path);
    if (std::find(read.begin(), read.end(), identity) != read.end()) {
        AddError(errors, path, UiText(L"zyklische Einbindung", L"include cycle"));
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bool cut = false;
    if (!ReadOpenFileBytes(file.Get(), bytes, kMaxDefinitionFileBytes, &cut)) {
        AddError(errors, path, UiText(L"kann nicht gelesen werden", L"cannot be read"));
        return false;
    }
    read.push_back(std::move(identity));
    JsonReader reader;
    reader.Text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) reader.Pos = 3;
    JsonValue root;
    const bool parsed = reader.ReadValue(root, 0);
    if (!parsed || root.Kind != JsonValue::kObject) {
        // Only the first bytes of a longer file were read: its end was never seen.
        AddError(errors, path, cut ? UiText(L"zu groß", L"too large") : UiText(L"kein gültiges JSON", L"not valid JSON"));
        return false;
    }
    // The include comes first, so that everything this file sets overrides or follows it.
    if (const JsonValue* include = root.Find("include"); include && include->Kind == JsonValue::kString) {
        const std::wstring target = Utf8ToWide(include->Text);
        if (target.empty()) {
            AddError(errors, path, UiText(L"leerer Name bei include", L"empty include name"));
        } else {
            ReadThemeFile(IsAbsolutePath(target) ? target : FolderOfPath(path) + target, depth + 1, theme, errors, read);
        }
    }
    if (const JsonValue* name = root.Find("name"); name && name->Kind == JsonValue::kString) theme.Name = name->Text;
    if (const JsonValue* type = root.Find("type"); type && type->Kind == JsonValue::kString) theme.Type = type->Text;
    if (const JsonValue* colors = root.Find("colors")) {
        for (const JsonMember& member : colors->Members) {
            if (member.Value.Kind == JsonValue::kString) theme.Colors[member.Key] = member.Value.Text;
        }
    }
    if (const JsonValue* tokenColors = root.Find("tokenColors")) {
        for (const JsonValue& entry : tokenColors->Elements) AddRule(entry, theme);
    }
    return true;
}

} // namespace

std::wstring FileMessage(std::wstring_view path, std::wstring_view message)
{
    std::wstring name = FileNameOf(path);
    if (name.size() > kMaxShownFileNameChars) {
        std::size_t keep = kMaxShownFileNameChars;
        if (name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) --keep;  // never half a pair
        name.resize(keep);
    }
    return FormatDefinitionError(name, 0, message);
}

std::vector<std::string> SplitScopeList(std::string_view text)
{
    std::vector<std::string> selectors;
    for (;;) {
        const std::size_t comma = text.find(',');
        std::string_view cut = text.substr(0, comma);
        while (!cut.empty() && cut.front() == ' ') cut.remove_prefix(1);
        while (!cut.empty() && cut.back() == ' ') cut.remove_suffix(1);
        selectors.emplace_back(cut);
        if (comma == std::string_view::npos) return selectors;
        text.remove_prefix(comma + 1);
    }
}

Color JsonThemeColor(const std::map<std::string, std::string, std::less<>>& colors, Color background,
                     std::initializer_list<std::string_view> keys, Color fallback)
{
    for (std::string_view key : keys) {
        const auto found = colors.find(key);
        Color color = 0;
        if (found != colors.end() && ParseJsonColor(found->second, background, color)) return color;
    }
    return fallback;
}

bool ReadJsonTheme(const std::wstring& path, int depth, JsonTheme& theme, std::vector<std::wstring>* errors)
{
    std::vector<std::wstring> read;
    return ReadThemeFile(path, depth, theme, errors, read);
}

SchemePtr ImportJsonTheme(const std::wstring& path, std::vector<std::wstring>* errors)
{
    try {
        JsonTheme theme;
        if (!ReadJsonTheme(path, 0, theme, errors)) return nullptr;
        return BuildScheme(path, theme);
    } catch (const std::bad_alloc&) {
        // A theme too large for the memory left is a theme that is not there.
        return nullptr;
    }
}

} // namespace orlix
