#include "defs/JsonTheme.h"

#include "defs/DefinitionError.h"
#include "defs/JsonReader.h"
#include "defs/TextDecoding.h"
#include "defs/TextFunctions.h"
#include "uilang/UiText.h"

#include <iterator>
#include <new>

namespace orlix {

namespace {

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
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// A non-empty selector matches the scope name it equals or that continues it with a '.'; the
// empty selector matches every name, but only for Text.
bool SelectorMatches(std::string_view selector, std::string_view name, int style)
{
    if (selector.empty()) return style == Style::Text;
    if (!name.starts_with(selector)) return false;
    return selector.size() == name.size() || name[selector.size()] == '.';
}

// The rule that decides a Style among the rules that pass the filter: the first scope name of
// the row that any selector matches, the longest selector there, the later rule on a tie.
template <typename Filter>
const TokenColorRule* ResolveRule(const std::vector<TokenColorRule>& rules, int style, Filter&& counts)
{
    for (const char* name : kScopeStyleTable[style].names) {
        if (!name) break;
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
        if (winner) return winner;
    }
    return nullptr;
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

    // Colour and flags are resolved apart: themes add italics in rules of their own, and such a
    // rule must not take away the colour that another rule gave the same scope.
    const auto hasColor = [bg](const TokenColorRule& rule) {
        Color ignored = 0;
        return ParseJsonColor(rule.Foreground, bg, ignored);
    };
    const auto hasFontStyle = [](const TokenColorRule& rule) { return rule.HasFontStyle; };
    for (int style = 0; style < kStyleCount; ++style) {
        Color color = fg;
        if (const TokenColorRule* rule = ResolveRule(theme.TokenColors, style, hasColor)) {
            ParseJsonColor(rule->Foreground, bg, color);
        } else if (style == Style::Link) {
            color = JsonThemeColor(colors, bg, {"textLink.foreground"}, fg);
        }
        s.StyleColors[style] = color;
        const TokenColorRule* flagRule = ResolveRule(theme.TokenColors, style, hasFontStyle);
        s.StyleFlags[style] = flagRule ? flagRule->FontFlags : 0;
    }
    return scheme;
}

} // namespace

std::wstring FileMessage(std::wstring_view path, std::wstring_view message)
{
    return FormatDefinitionError(path, 0, message);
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

bool ParseJsonColor(std::string_view text, Color background, Color& out)
{
    if (text.size() <= 3 || text[0] != '#') return false;
    std::string_view digits = text.substr(1);
    for (char c : digits) {
        if (HexDigitValue(c) < 0) return false;
    }
    char expanded[6];
    if (digits.size() == 3) {
        for (int i = 0; i < 3; ++i) expanded[2 * i] = expanded[2 * i + 1] = digits[std::size_t(i)];
        digits = std::string_view(expanded, 6);
    }
    if (digits.size() != 6 && digits.size() != 8) return false;
    const auto byteAt = [&](std::size_t i) { return HexDigitValue(digits[i]) * 16 + HexDigitValue(digits[i + 1]); };
    const Color plain = Rgb(byteAt(0), byteAt(2), byteAt(4));
    out = digits.size() == 6 ? plain : BlendColor(background, plain, byteAt(6) / 255.0);
    return true;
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
    if (depth > kMaxJsonIncludeDepth) return false;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, kMaxDefinitionFileBytes)) {
        if (errors) errors->push_back(FileMessage(path, UiText(L"kann nicht gelesen werden", L"cannot be read")));
        return false;
    }
    JsonReader reader;
    reader.Text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) reader.Pos = 3;
    JsonValue root;
    const bool parsed = reader.ReadValue(root, 0);
    if (!parsed || root.Kind != JsonValue::kObject) {
        if (errors) errors->push_back(FileMessage(path, UiText(L"kein gültiges JSON", L"not valid JSON")));
        return false;
    }
    // The include comes first, so that everything this file sets overrides or follows it.
    if (const JsonValue* include = root.Find("include"); include && include->Kind == JsonValue::kString) {
        const std::wstring target = Utf8ToWide(include->Text);
        ReadJsonTheme(IsAbsolutePath(target) ? target : FolderOfPath(path) + target, depth + 1, theme, errors);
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
