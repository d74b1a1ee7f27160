/*
 * Checks how JSON colour themes become editor schemes. ReadJsonTheme gathers a file and its
 * include chain into a JsonTheme of raw colour strings and tokenColors rules, with included rules
 * placed before the including file's. ImportJsonTheme turns a theme file into a Scheme: it derives
 * editor colours from colour keys, fallbacks and blends, decides darkness, and resolves each Style
 * from the rules through its list of scope names. Small themes are written to a TempFolder through
 * ImportText and WithRules, and larger ones come from fixture files. Problems are appended to an
 * optional list as "file: message" lines, whose German wording is checked in a child process.
 */
#include "defs/JsonTheme.h"

#include "defs/ColorBlend.h"
#include "defs/TextDecoding.h"
#include "uilang/UiText.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orlix {
namespace {

// Colours in the tests are written as in the theme files, red first.
constexpr Color C(std::uint32_t rrggbb) { return Rgb(int(rrggbb >> 16), int(rrggbb >> 8), int(rrggbb)); }

// The fixture folder; ORLIX_TEST_DATA must expand to a string literal for the concatenation to
// compile.
const std::wstring kData = ORLIX_TEST_DATA L"/json/";

// Color keeps red in its low byte, so the bytes are printed low first to give the theme notation
// "#RRGGBB"; for example, Rgb(1, 2, 0x40) prints "#010240". Comparing through Hex makes a failure
// show readable colours. The buffer holds the seven characters and the terminator.
std::string Hex(Color c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                  unsigned((c >> 16) & 0xFF));
    return text;
}

// Writes the text under name in folder, replacing any earlier file of that name, and imports it.
// The default name is what a theme without a name falls back to.
SchemePtr ImportText(const test::TempFolder& folder, const std::string& json,
                     std::vector<std::wstring>* errors = nullptr, const std::wstring& name = L"t.json")
{
    return ImportJsonTheme(folder.Write(name, json), errors);
}

// A dark theme with black background and white text, and the given tokenColors entries.
std::string WithRules(const std::string& rules, const std::string& extraColors = "")
{
    // extraColors is spliced in after the last colour member, so it must start with a comma; rules
    // go into the tokenColors array as written. With a white foreground, a Style that no rule
    // colours reads 0xFFFFFF, and alpha colours blend onto black.
    return R"({ "type": "dark", "colors": { "editor.background": "#000000", "editor.foreground": "#FFFFFF")" +
           extraColors + " }, \"tokenColors\": [" + rules + "] }";
}

TEST(SplitScopeList, CutsAtCommasAndTrimsBlanks)
{
    struct Case {
        const char* text;
        std::vector<std::string> selectors;
    };
    // Each comma ends a selector, so n commas give n + 1 selectors, and an empty text still gives
    // one empty selector. Each piece loses only leading and trailing spaces.
    const Case cases[] = {
        {"comment", {"comment"}},
        {"string, string.quoted", {"string", "string.quoted"}},
        {"  a  b ,c", {"a  b", "c"}},  // a descendant selector keeps its inner blank
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"", {""}},
        {"\ta", {"\ta"}},  // only the blank is trimmed
    };
    for (const Case& c : cases) EXPECT_EQ(SplitScopeList(c.text), c.selectors) << c.text;
}

TEST(JsonThemeColor, FirstKeyThatParses)
{
    const std::map<std::string, std::string, std::less<>> colors = {
        {"bad", "#12"}, {"good", "#102030"}, {"alpha", "#FFFFFF00"}};
    // Keys are tried in order, and the first one that is present and parses wins: "missing" is
    // absent and "#12" does not parse, so "good" gives 0x102030. An alpha colour blends over the
    // given background, so "#FFFFFF00" yields 0x445566 itself. When no key parses, the fallback
    // comes back unchanged.
    EXPECT_EQ(JsonThemeColor(colors, 0, {"missing", "bad", "good"}, 7), C(0x102030));
    EXPECT_EQ(JsonThemeColor(colors, C(0x445566), {"alpha", "good"}, 7), C(0x445566));
    EXPECT_EQ(JsonThemeColor(colors, 0, {"bad", "missing"}, 7), 7u);
    EXPECT_EQ(JsonThemeColor(colors, 0, {}, kNoColor), kNoColor);
}

TEST(FileMessage, FileNameThenMessage)
{
    // The name after the last backslash or slash comes first, then ": " and the message; a bare
    // name is kept whole.
    EXPECT_EQ(FileMessage(L"C:\\x\\Themes\\Night.json", L"not valid JSON"), L"Night.json: not valid JSON");
    EXPECT_EQ(FileMessage(L"a/b.json", L"m"), L"b.json: m");
    EXPECT_EQ(FileMessage(L"b.json", L"m"), L"b.json: m");
}

// A dark theme in JSONC with a BOM, built on an include chain whose second step is relative to
// the first included file's folder (a decoy of the same name sits beside the theme).
TEST(ImportJsonTheme, DarkThemeWithIncludeChain)
{
    std::vector<std::wstring> errors;
    // Values the theme sets override those of its included base, and derived colours are blended
    // from the final background and foreground.
    const SchemePtr s = ImportJsonTheme(kData + L"night.json", &errors);
    ASSERT_TRUE(s);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_EQ(s->Name, L"Lantern Night \u00B7 Deep");
    EXPECT_EQ(s->Path, kData + L"night.json");
    EXPECT_TRUE(s->Dark);

    // Several expected values below are blends of these two at the same fixed fractions that
    // DefaultEditorColours checks for a theme with no keys.
    const Color bg = C(0x101820), fg = C(0xC8D0D8);
    EXPECT_EQ(s->Background, bg);  // the theme's own value overrides the base's
    EXPECT_EQ(s->Foreground, fg);
    EXPECT_EQ(s->Gutter, C(0x0C1218));      // from the base
    EXPECT_EQ(s->LineNumber, C(0x6C747C));  // #C8D0D880 over the background
    EXPECT_EQ(s->LineNumberActive, BlendColor(bg, fg, 0.8));
    EXPECT_EQ(s->CurrentLine, BlendColor(bg, C(0xFFFFFF), 16 / 255.0));  // dark: no contrast rule
    const Color selection = BlendColor(bg, fg, 0.18);                     // "#3A5F" does not parse
    EXPECT_EQ(s->Selection, selection);
    EXPECT_EQ(s->SelectionInactive, BlendColor(bg, selection, 0.6));
    EXPECT_EQ(s->Match, C(0x515C6A));  // parts/shared.json, not the decoy beside the theme
    EXPECT_EQ(s->OccurrenceColor, BlendColor(bg, fg, 0.13));
    EXPECT_EQ(s->BracketColor, BlendColor(bg, fg, 0.16));
    EXPECT_EQ(s->BracketBorderColor, C(0x88AAFF));
    EXPECT_EQ(s->IndentGuide, BlendColor(bg, C(0xFFFFFF), 0x1A / 255.0));  // base's fallback key
    // Neither field has a default, so without a key they stay kNoColor.
    EXPECT_EQ(s->SelectionForeground, kNoColor);
    EXPECT_EQ(s->AlternateRow, kNoColor);

    const Color keyword = C(0xF78C6C), types = C(0x8BE9FD), strings = C(0xA5D6A7), heading = C(0xFFCB6B);
    // One colour per Style, in Style order. The last three rows, for markup.inserted,
    // markup.deleted and markup.changed, stay at the foreground.
    const Color expected[kStyleCount] = {
        fg,       // Text
        keyword,  // Keyword: the theme's rule wins the tie with the base's
        C(0xFF79C6),  // Keyword2: the longest selector
        types,    // Type, through storage.type
        types,    // Subtype
        fg,       // Constant: constant.numeric does not match constant
        fg,       // Builtin
        keyword,  // Unit: keyword.other.unit through keyword
        fg,       // Function
        strings,  // String
        strings,  // Escape
        BlendColor(bg, keyword, 0xCC / 255.0),  // Number: the base's alpha over the final background
        C(0x6A7A8A),  // Comment
        keyword,  // Operator
        fg,       // Punctuation: only a longer selector
        keyword,  // Preprocessor: keyword.control.directive
        types,    // Annotation: storage.type.annotation
        C(0xEEFFFF),  // Variable: parts/shared.json
        types,    // Key: support.type.property-name
        fg, fg, fg,  // Tag, Attribute, Entity
        heading,  // Section: colour from the base, bold from the theme
        heading,  // Heading
        fg, fg,   // Emphasis, Strong
        C(0x4FC1FF),  // Link: the link rule decides and has no colour: textLink.foreground
        strings,  // Code
        fg, fg, fg,
    };
    // Only Styles whose deciding rule names bold or italic carry flags; all the others stay 0.
    std::uint8_t flags[kStyleCount] = {};
    flags[Style::Keyword2] = kStyleBold;
    flags[Style::Comment] = kStyleItalic;
    flags[Style::Section] = kStyleBold;
    flags[Style::Heading] = kStyleBold;
    for (int i = 0; i < kStyleCount; ++i) {
        EXPECT_EQ(Hex(s->StyleColors[i]), Hex(expected[i])) << "style " << i;
        EXPECT_EQ(s->StyleFlags[i], flags[i]) << "style " << i;
    }
}

// A light theme decided by its background, CRLF lines, no name, scope lists of every form.
TEST(ImportJsonTheme, LightThemeWithoutTypeOrName)
{
    std::vector<std::wstring> errors;
    const SchemePtr s = ImportJsonTheme(kData + L"paper.json", &errors);
    ASSERT_TRUE(s);
    EXPECT_TRUE(errors.empty());
    // Without a name member, the file name is used.
    EXPECT_EQ(s->Name, L"paper.json");
    // Without a type, darkness comes from the brightness of the background.
    EXPECT_FALSE(s->Dark);
    const Color bg = C(0xFAFAF5), fg = C(0x2E3440);
    EXPECT_EQ(s->Background, bg);
    EXPECT_EQ(s->Foreground, fg);  // "editor.foreground" does not parse, "foreground" does
    EXPECT_EQ(s->Gutter, bg);
    EXPECT_EQ(s->LineNumber, BlendColor(bg, fg, 0.4));
    EXPECT_EQ(s->CurrentLine, C(0xEBECE8));  // equal to the background, so nudged toward the text
    EXPECT_EQ(s->IndentGuide, C(0xDDDDDD));  // the first key of the chain
    EXPECT_EQ(s->Match, BlendColor(bg, C(0xECD9FF), 128 / 255.0));
    EXPECT_EQ(s->AlternateRow, C(0xF0F0EA));

    // Every Style starts at the foreground with no flags, and only the entries changed below
    // differ.
    std::vector<Color> expected(kStyleCount, fg);
    std::vector<std::uint8_t> flags(kStyleCount, 0);
    expected[Style::Text] = C(0x1F2328);  // the entry without scope; the "text" rule is never consulted
    for (int st : {Style::Function, Style::Preprocessor, Style::Annotation}) {
        expected[st] = C(0x5E81AC);
        flags[st] = kStyleBold | kStyleItalic;
    }
    expected[Style::Comment] = C(0x7B8088);
    flags[Style::Comment] = kStyleItalic;
    // Each of these rows holds a name that begins with string: string itself, or string.other.link
    // for Link.
    for (int st : {Style::String, Style::Escape, Style::Code, Style::Link}) expected[st] = C(0xA3BE8C);
    for (int i = 0; i < kStyleCount; ++i) {
        EXPECT_EQ(Hex(s->StyleColors[i]), Hex(expected[std::size_t(i)])) << "style " << i;
        EXPECT_EQ(s->StyleFlags[i], flags[std::size_t(i)]) << "style " << i;
    }
}

TEST(ReadJsonTheme, RulesAsRead)
{
    JsonTheme theme;
    // The second argument is the include depth, 0 for the file named directly. Rules and colours
    // come back raw, without being resolved.
    ASSERT_TRUE(ReadJsonTheme(kData + L"paper.json", 0, theme, nullptr));
    ASSERT_EQ(theme.TokenColors.size(), 8u);  // the entry without "settings" is skipped
    const TokenColorRule& unscoped = theme.TokenColors[0];
    // An entry without "scope" becomes a rule with a single empty selector, which is how it
    // reaches Text.
    EXPECT_EQ(unscoped.Scopes, std::vector<std::string>{""});
    EXPECT_EQ(theme.TokenColors[2].Scopes, std::vector<std::string>{"entity.name.function"});
    EXPECT_EQ(theme.TokenColors[2].FontFlags, kStyleBold | kStyleItalic);
    // A fontStyle that names neither bold nor italic still sets HasFontStyle, with flags 0, and
    // that makes a Style plain. A rule without fontStyle leaves the flags to other rules.
    EXPECT_TRUE(theme.TokenColors[6].HasFontStyle);
    EXPECT_EQ(theme.TokenColors[6].FontFlags, 0);
    const TokenColorRule& settingsNotObject = theme.TokenColors[7];
    EXPECT_EQ(settingsNotObject.Scopes, std::vector<std::string>{"markup.bold"});
    EXPECT_TRUE(settingsNotObject.Foreground.empty());
    EXPECT_FALSE(settingsNotObject.HasFontStyle);
    // Colours are kept as raw strings, so "ink" is stored although it does not parse as a colour.
    EXPECT_EQ(theme.Colors.at("editor.foreground"), "ink");

    // Depth beyond the limit reads nothing and says nothing.
    JsonTheme untouched;
    std::vector<std::wstring> errors;
    // A depth one past kMaxJsonIncludeDepth returns false at once: nothing is added and no error
    // line is written.
    EXPECT_FALSE(ReadJsonTheme(kData + L"paper.json", kMaxJsonIncludeDepth + 1, untouched, &errors));
    EXPECT_TRUE(untouched.TokenColors.empty());
    EXPECT_TRUE(errors.empty());
}

// Each file of a chain is read once; an include that comes back is a cycle, said once.
TEST(ReadJsonTheme, IncludeCyclesAreReadOnce)
{
    JsonTheme theme;
    std::vector<std::wstring> errors;
    // The result is still true: the chain's single rule is read once, and the cycle gives one
    // line.
    EXPECT_TRUE(ReadJsonTheme(kData + L"loop.json", 0, theme, &errors));
    EXPECT_EQ(theme.TokenColors.size(), 1u);
    EXPECT_EQ(errors, std::vector<std::wstring>{L"loop.json: include cycle"});

    // Through another file, and through another spelling of the same path.
    test::TempFolder folder;
    folder.Folder(L"sub");
    folder.Write(L"a.json", R"({ "include": "sub/b.json", "tokenColors": [ { "scope": "a", "settings": {} } ] })");
    // The include climbs back with "..\\" and a different letter case, so the cycle check has to
    // treat both spellings as a.json.
    folder.Write(L"sub\\b.json", R"({ "include": "..\\A.JSON", "tokenColors": [ { "scope": "b", "settings": {} } ] })");
    JsonTheme two;
    errors.clear();
    EXPECT_TRUE(ReadJsonTheme(folder.Path() + L"\\a.json", 0, two, &errors));
    ASSERT_EQ(two.TokenColors.size(), 2u);
    // b.json's rules come first because an included file's rules precede those of the file that
    // includes it. The cycle message names the file as the include spells it.
    EXPECT_EQ(two.TokenColors[0].Scopes[0], "b");
    EXPECT_EQ(two.TokenColors[1].Scopes[0], "a");
    EXPECT_EQ(errors, std::vector<std::wstring>{L"A.JSON: include cycle"});

    // A theme near the read cap that includes itself costs one reading: its rules come once.
    std::string big = R"({ "include": "big.json", "tokenColors": [)";
    std::size_t rules = 0;
    // Rules of about 90 bytes are added until the text is within 200 bytes of the cap, so the
    // closed text stays under it. The first rule gets no comma because rules is still 0.
    while (big.size() < std::size_t(kMaxDefinitionFileBytes) - 200) {
        big += rules++ ? "," : "";
        big += R"({ "scope": "comment.line.double-slash", "settings": { "foreground": "#123456" } })";
    }
    big += "] }";
    JsonTheme large;
    errors.clear();
    EXPECT_TRUE(ReadJsonTheme(folder.Write(L"big.json", big), 0, large, &errors));
    // The count equals rules only if the self-include is not read a second time.
    EXPECT_EQ(large.TokenColors.size(), rules);
    EXPECT_EQ(errors, std::vector<std::wstring>{L"big.json: include cycle"});
}

TEST(ImportJsonTheme, IncludePaths)
{
    test::TempFolder folder;
    // Creates the nested folders a\b so that top.json and up.json can be written two levels down.
    folder.Folder(L"a\\b");
    folder.Folder(L"other");
    folder.Write(L"other\\base.json", R"({ "name": "Absolute", "colors": { "editor.background": "#123456" } })");
    const std::string absolute = test::Utf8(folder.Path() + L"\\other\\base.json");
    // JSON needs each backslash of the absolute path doubled.
    std::string escaped;
    for (char ch : absolute) {
        if (ch == '\\') escaped += '\\';
        escaped += ch;
    }
    // An absolute include is used as it stands, with either separator.
    for (const std::string& target : {escaped, [&] {
             std::string forward = absolute;
             for (char& ch : forward) ch = ch == '\\' ? '/' : ch;
             return forward;
         }()}) {
        std::vector<std::wstring> errors;
        // From a\b, a relative reading of this path would find nothing, so the name Absolute and
        // its background show the path was used as given.
        const SchemePtr s = ImportText(folder, R"({ "include": ")" + target + R"(" })", &errors, L"a\\b\\top.json");
        ASSERT_TRUE(s) << target;
        EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
        EXPECT_EQ(s->Name, L"Absolute");
        EXPECT_EQ(s->Background, C(0x123456));
    }
    // A relative include climbs from the including file's folder.
    {
        std::vector<std::wstring> errors;
        // Two levels up from a\b is the temporary folder itself, where other\base.json lies.
        const SchemePtr s = ImportText(folder, R"({ "include": "../../other/base.json" })", &errors, L"a\\b\\up.json");
        ASSERT_TRUE(s);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(s->Background, C(0x123456));
    }
    // A chain of distinct files is cut below eight levels, silently.
    for (int i = 0; i <= 10; ++i) {
        folder.Write(L"c" + std::to_wstring(i) + L".json",
                     R"({ "include": "c)" + std::to_string(i + 1) + R"(.json", "tokenColors": [ { "scope": "s)" +
                         std::to_string(i) + R"(", "settings": {} } ] })");
    }
    JsonTheme chain;
    std::vector<std::wstring> errors;
    EXPECT_TRUE(ReadJsonTheme(folder.Path() + L"\\c0.json", 0, chain, &errors));
    EXPECT_TRUE(errors.empty());
    // c0 and the eight files it reaches, c1 to c8, give nine rules. c9 and c10 add nothing, and no
    // error is written.
    ASSERT_EQ(chain.TokenColors.size(), 9u);
    EXPECT_EQ(chain.TokenColors.front().Scopes[0], "s8");  // the deepest file read comes first
    EXPECT_EQ(chain.TokenColors.back().Scopes[0], "s0");
}

TEST(ImportJsonTheme, UnreadableAndInvalidFiles)
{
    struct Case {
        std::wstring file;
        bool scheme;
        std::wstring error;
    };
    // Each case starts with one line already in the list, to show that errors are appended. A
    // folder is reported as unreadable, like an absent file, and orphan.json still yields a scheme
    // although its include fails.
    const Case cases[] = {
        {L"absent.json", false, L"absent.json: cannot be read"},
        {L"parts", false, L"parts: cannot be read"},  // a folder
        {L"broken.json", false, L"broken.json: not valid JSON"},
        {L"list.json", false, L"list.json: not valid JSON"},
        {L"orphan.json", true, L"absent.json: cannot be read"},  // its include is missing
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> errors{L"earlier line"};
        const SchemePtr s = ImportJsonTheme(kData + c.file, &errors);
        EXPECT_EQ(bool(s), c.scheme) << c.file;
        ASSERT_EQ(errors.size(), 2u) << c.file;
        EXPECT_EQ(errors[1], c.error);
        // Without an error list, the result is the same.
        EXPECT_EQ(bool(ImportJsonTheme(kData + c.file, nullptr)), c.scheme) << c.file;  // no list, no lines
    }
    const SchemePtr orphan = ImportJsonTheme(kData + L"orphan.json", nullptr);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->Name, L"Orphan");
    EXPECT_EQ(orphan->Background, C(0x202020));

    // An included file that is not valid is reported with its own name.
    test::TempFolder folder;
    // An unterminated object, so reading the included file fails.
    folder.Write(L"bad.json", "{ \"colors\": ");
    std::vector<std::wstring> errors;
    // The import still succeeds from the outer file, and the single error names bad.json, not
    // t.json.
    EXPECT_TRUE(ImportText(folder, R"({ "include": "bad.json" })", &errors));
    EXPECT_EQ(errors, std::vector<std::wstring>{L"bad.json: not valid JSON"});

    // Only the first 4 MiB are read: an object that closes beyond them is too large; one that
    // closes within them is read.
    const std::string big = "{ \"name\": \"" + std::string(std::size_t(kMaxDefinitionFileBytes), 'x') + "\" }";
    errors.clear();
    EXPECT_FALSE(ImportText(folder, big, &errors, L"big.json"));
    EXPECT_EQ(errors, std::vector<std::wstring>{L"big.json: too large"});
    errors.clear();
    // Here the object closes within the first bytes and only blanks lie past the cap, so the theme
    // reads without error.
    EXPECT_TRUE(ImportText(folder, "{ \"name\": \"Padded\" }" + std::string(std::size_t(kMaxDefinitionFileBytes), ' '),
                           &errors, L"padded.json"));
    EXPECT_TRUE(errors.empty());

    // An include that names nothing is said so, under the including file's name.
    errors.clear();
    // The scheme is still made. The message goes under the including file's name because the
    // include names no file.
    EXPECT_TRUE(ImportText(folder, R"({ "include": "" })", &errors, L"empty.json"));
    EXPECT_EQ(errors, std::vector<std::wstring>{L"empty.json: empty include name"});

    // A long include name is cut in its line.
    const std::string longName(5000, 'n');
    errors.clear();
    EXPECT_TRUE(ImportText(folder, R"({ "include": ")" + longName + R"(" })", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::wstring(kMaxShownFileNameChars, L'n') + L": cannot be read");
}

TEST(FileMessage, LongNamesAreCut)
{
    // The cut keeps the first kMaxShownFileNameChars characters of the name, so ".json" falls away
    // here.
    EXPECT_EQ(FileMessage(L"C:\\t\\" + std::wstring(300, L'x') + L".json", L"m"),
              std::wstring(kMaxShownFileNameChars, L'x') + L": m");
    // A character outside the basic plane is not split at the cut.
    const std::wstring pairs = std::wstring(kMaxShownFileNameChars - 1, L'x') + L"\U0001F600\U0001F600";
    EXPECT_EQ(FileMessage(pairs, L"m"), std::wstring(kMaxShownFileNameChars - 1, L'x') + L": m");
    // A name of exactly the limit is kept whole.
    EXPECT_EQ(FileMessage(std::wstring(kMaxShownFileNameChars, L'y'), L"m"), std::wstring(kMaxShownFileNameChars, L'y') + L": m");
}

TEST(ImportJsonTheme, Darkness)
{
    struct Case {
        const char* json;
        bool dark;
        Color background;
    };
    // "type" is compared exactly: dark and hc-black are dark, light and hc-light are light. These
    // also pick the default background, 0x1E1E1E or 0xFFFFFF, and an explicit background does not
    // overturn a recognised type. With another type or none, brightness decides: #808080 is light
    // and #7F7F7F dark, so for greys the boundary lies between 127 and 128.
    const Case cases[] = {
        {R"({})", true, C(0x1E1E1E)},
        {R"({ "type": "light" })", false, C(0xFFFFFF)},
        {R"({ "type": "hc-light" })", false, C(0xFFFFFF)},
        {R"({ "type": "hc-black" })", true, C(0x1E1E1E)},
        {R"({ "type": "dark", "colors": { "editor.background": "#FFFFFF" } })", true, C(0xFFFFFF)},
        {R"({ "type": "light", "colors": { "editor.background": "#000000" } })", false, C(0x000000)},
        // other types, compared exactly, leave it to the luma
        {R"({ "type": "Dark", "colors": { "editor.background": "#EEEEEE" } })", false, C(0xEEEEEE)},
        {R"({ "type": "vs", "colors": { "editor.background": "#111111" } })", true, C(0x111111)},
        {R"({ "colors": { "editor.background": "#808080" } })", false, C(0x808080)},
        {R"({ "colors": { "editor.background": "#7F7F7F" } })", true, C(0x7F7F7F)},
        {R"({ "colors": { "editor.background": "#FF6400" } })", false, C(0xFF6400)},  // red weighs 299
        {R"({ "colors": { "editor.background": "#0064FF" } })", true, C(0x0064FF)},   // blue weighs 114
        // alpha of the background blends over black
        {R"({ "colors": { "editor.background": "#FFFFFFCC" } })", false, BlendColor(0, 0xFFFFFF, 0xCC / 255.0)},
        {R"({ "type": "light", "colors": { "editor.background": "#FFF0" } })", false, C(0xFFFFFF)},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const SchemePtr s = ImportText(folder, c.json);
        ASSERT_TRUE(s) << c.json;
        EXPECT_EQ(s->Dark, c.dark) << c.json;
        EXPECT_EQ(s->Background, c.background) << c.json;
    }
}

TEST(ImportJsonTheme, DefaultEditorColours)
{
    test::TempFolder folder;
    const SchemePtr dark = ImportText(folder, "{}");
    ASSERT_TRUE(dark);
    // With no colours at all, a dark theme uses these two, and each derived colour is a blend of
    // this foreground over this background at a fixed fraction, with Match equal to Selection.
    // Every Style takes the foreground and no flags.
    const Color bg = C(0x1E1E1E), fg = C(0xD4D4D4);
    EXPECT_EQ(dark->Foreground, fg);
    EXPECT_EQ(dark->Gutter, bg);
    EXPECT_EQ(dark->LineNumber, BlendColor(bg, fg, 0.4));
    EXPECT_EQ(dark->LineNumberActive, BlendColor(bg, fg, 0.8));
    EXPECT_EQ(dark->CurrentLine, BlendColor(bg, fg, 0.06));
    const Color selection = BlendColor(bg, fg, 0.18);
    EXPECT_EQ(dark->Selection, selection);
    EXPECT_EQ(dark->SelectionInactive, BlendColor(bg, selection, 0.6));
    EXPECT_EQ(dark->Match, selection);
    EXPECT_EQ(dark->OccurrenceColor, BlendColor(bg, fg, 0.13));
    EXPECT_EQ(dark->BracketColor, BlendColor(bg, fg, 0.16));
    EXPECT_EQ(dark->BracketBorderColor, BlendColor(bg, fg, 0.47));
    EXPECT_EQ(dark->IndentGuide, BlendColor(bg, fg, 0.12));
    EXPECT_EQ(dark->SelectionForeground, kNoColor);
    EXPECT_EQ(dark->AlternateRow, kNoColor);
    for (int i = 0; i < kStyleCount; ++i) {
        EXPECT_EQ(dark->StyleColors[i], fg) << i;
        EXPECT_EQ(dark->StyleFlags[i], 0) << i;
    }
    // The name falls back to the file name that ImportText uses by default.
    EXPECT_EQ(dark->Name, L"t.json");

    const SchemePtr light = ImportText(folder, R"({ "type": "light" })");
    ASSERT_TRUE(light);
    // A light theme's default foreground is 0x333333 over its 0xFFFFFF background.
    EXPECT_EQ(light->Foreground, C(0x333333));
    EXPECT_EQ(light->CurrentLine, C(0xF0F0F0));  // the 0.06 blend differs by 13 only: nudged to 0.07

    // Every key the table names, over a background that its alpha colours blend onto.
    const SchemePtr full = ImportText(folder, R"({ "colors": {
        "editor.background": "#204060", "foreground": "#E0E0E0",
        "editorGutter.background": "#010101", "editorLineNumber.foreground": "#020202",
        "editorLineNumber.activeForeground": "#030303", "editor.lineHighlightBackground": "#040404",
        "editor.selectionBackground": "#050505", "editor.inactiveSelectionBackground": "#060606",
        "editor.selectionForeground": "#070707", "tree.tableOddRowsBackground": "#080808",
        "editor.findMatchBackground": "#090909", "editor.selectionHighlightBackground": "#0A0A0A",
        "editorBracketMatch.background": "#0B0B0B", "editorBracketMatch.border": "#0C0C0C",
        "editorRuler.foreground": "#FFFFFF00" } })");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Foreground, C(0xE0E0E0));
    // The keys above are listed in the same order as these fields and carry the greys 0x010101
    // times their position, so any swapped mapping shows up as a wrong grey.
    const Color got[] = {full->Gutter,          full->LineNumber,         full->LineNumberActive,
                         full->CurrentLine,     full->Selection,          full->SelectionInactive,
                         full->SelectionForeground, full->AlternateRow,   full->Match,
                         full->OccurrenceColor, full->BracketColor,       full->BracketBorderColor};
    // For example, Gutter at i = 0 must read 0x010101, and BracketBorderColor at i = 11 must read
    // 0x0C0C0C.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], C(0x010101u * std::uint32_t(i + 1))) << i;
    EXPECT_EQ(full->IndentGuide, C(0x204060));  // the last fallback key, fully transparent
}

TEST(ImportJsonTheme, StyleRuleResolution)
{
    struct Case {
        const char* what;
        std::string rules;
        int style;
        Color color;  // 0xFFFFFF is the theme's Foreground
        std::uint8_t flags;
        std::string extraColors = "";
    };
    // For each Style, its scope names are tried in order. A selector matches a name when it equals
    // the name or is a prefix of it that ends at a dot. Among matching rules the longest selector
    // wins, and a later rule wins a tie. Colour and flags are taken separately, but both come from
    // the first scope name that has a rule with a parsable colour or a fontStyle. Alpha blends
    // onto the black background: "#FFFFFF33" gives 0x333333.
    const Case cases[] = {
        {"an entry without scope colours Text", R"({ "settings": { "foreground": "#010101" } }, { "scope": "text", "settings": { "foreground": "#020202" } })", Style::Text, 0x010101, 0},
        {"a rule for source beats the entry without scope", R"({ "scope": "source", "settings": { "foreground": "#020202" } }, { "settings": { "foreground": "#010101" } })", Style::Text, 0x020202, 0},
        {"an entry without scope colours nothing else", R"({ "settings": { "foreground": "#010101", "fontStyle": "bold" } })", Style::Keyword, 0xFFFFFF, 0},
        {"an empty scope array matches nothing", R"({ "scope": [], "settings": { "foreground": "#010101" } })", Style::Text, 0xFFFFFF, 0},
        {"a trailing comma gives an empty selector", R"({ "scope": "constant,", "settings": { "foreground": "#010101" } })", Style::Text, 0x010101, 0},
        {"the longer selector wins", R"({ "scope": "keyword.control", "settings": { "foreground": "#020202" } }, { "scope": "keyword", "settings": { "foreground": "#010101" } })", Style::Keyword2, 0x020202, 0},
        {"later scope names only when earlier find nothing", R"({ "scope": "storage", "settings": { "foreground": "#030303" } })", Style::Keyword2, 0x030303, 0},
        {"a selector beyond the scope name does not match", R"({ "scope": "keyword.control.flow.js", "settings": { "foreground": "#020202" } }, { "scope": "keyword", "settings": { "foreground": "#010101" } })", Style::Keyword2, 0x010101, 0},
        {"a selector must end at a dot", R"({ "scope": "key", "settings": { "foreground": "#010101" } })", Style::Keyword, 0xFFFFFF, 0},
        {"a later rule wins a tie, with its flags", R"({ "scope": "comment", "settings": { "foreground": "#010101", "fontStyle": "bold" } }, { "scope": "comment", "settings": { "foreground": "#020202", "fontStyle": "italic" } })", Style::Comment, 0x020202, kStyleItalic},
        {"a rule without colour keeps Foreground", R"({ "scope": "comment", "settings": { "fontStyle": "bold italic" } })", Style::Comment, 0xFFFFFF, kStyleBold | kStyleItalic},
        {"a link rule without colour takes textLink.foreground", R"({ "scope": "markup.underline.link", "settings": { "fontStyle": "italic" } })", Style::Link, 0x4FC1FF, kStyleItalic, R"(, "textLink.foreground": "#4FC1FF")"},
        {"an invalid textLink.foreground gives Foreground", "", Style::Link, 0xFFFFFF, 0, R"(, "textLink.foreground": "blue")"},
        {"textLink.foreground only for Link", "", Style::String, 0xFFFFFF, 0, R"(, "textLink.foreground": "#4FC1FF")"},
        {"a fontStyle-only rule keeps the colour of another", R"({ "scope": "string", "settings": { "foreground": "#010101" } }, { "scope": "string", "settings": { "fontStyle": "bold" } })", Style::String, 0x010101, kStyleBold},
        {"a colour-only rule keeps the flags of another", R"({ "scope": "string", "settings": { "fontStyle": "italic" } }, { "scope": "string", "settings": { "foreground": "#010101" } })", Style::String, 0x010101, kStyleItalic},
        {"an empty fontStyle makes it plain", R"({ "scope": "string", "settings": { "foreground": "#010101", "fontStyle": "bold" } }, { "scope": "string", "settings": { "fontStyle": "" } })", Style::String, 0x010101, 0},
        {"colour and flags come from one scope name", R"({ "scope": "entity.name.function", "settings": { "foreground": "#010101" } }, { "scope": "support.function", "settings": { "fontStyle": "italic" } })", Style::Function, 0x010101, 0},
        {"a font style alone decides the scope name", R"({ "scope": "support.function", "settings": { "foreground": "#010101" } }, { "scope": "entity.name.function", "settings": { "fontStyle": "bold" } })", Style::Function, 0xFFFFFF, kStyleBold},
        {"a rule with neither decides nothing", R"({ "scope": "entity.name.function", "settings": { "foreground": "none" } }, { "scope": "support.function", "settings": { "foreground": "#010101", "fontStyle": "italic" } })", Style::Function, 0x010101, kStyleItalic},
        {"colour and flags each take their longest selector", R"({ "scope": "keyword", "settings": { "foreground": "#010101", "fontStyle": "bold" } }, { "scope": "keyword.control.flow", "settings": { "fontStyle": "italic" } })", Style::Keyword2, 0x010101, kStyleItalic},
        {"an unparseable colour does not count", R"({ "scope": "keyword", "settings": { "foreground": "#010101" } }, { "scope": "keyword.control", "settings": { "foreground": "#12345", "fontStyle": "bold" } })", Style::Keyword2, 0x010101, kStyleBold},
        {"fontStyle words are case-sensitive substrings", R"({ "scope": "comment", "settings": { "fontStyle": "Bold underline-italic" } })", Style::Comment, 0xFFFFFF, kStyleItalic},
        {"token alpha blends over the background", R"({ "scope": "comment", "settings": { "foreground": "#FFFFFF33" } })", Style::Comment, 0x333333, 0},
        {"a comma list with blanks", R"({ "scope": "string , comment", "settings": { "foreground": "#010101" } })", Style::Comment, 0x010101, 0},
        {"array entries are comma lists too", R"({ "scope": [false, "variable, entity.name.tag"], "settings": { "foreground": "#010101" } })", Style::Tag, 0x010101, 0},
        {"a scope of another kind is the empty selector", R"({ "scope": 7, "settings": { "foreground": "#010101" } })", Style::Text, 0x010101, 0},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const SchemePtr s = ImportText(folder, WithRules(c.rules, c.extraColors));
        ASSERT_TRUE(s) << c.what;
        // Through Hex, a failure names the case by its text and shows both colours as #RRGGBB.
        EXPECT_EQ(Hex(s->StyleColors[c.style]), Hex(C(c.color))) << c.what;
        EXPECT_EQ(s->StyleFlags[c.style], c.flags) << c.what;
    }
}

// Every Style row: with rules for the row's scope names from the k-th on, the k-th decides.
TEST(ImportJsonTheme, EveryStyleThroughItsScopeNames)
{
    // Row i holds Style i's scope names in the order they are tried, so the table must have
    // exactly kStyleCount rows, which is checked just below.
    const std::vector<std::vector<std::string>> rows = {
        {"source", "text"},
        {"keyword", "storage"},
        {"keyword.control.flow", "keyword", "storage"},
        {"entity.name.type", "storage.type", "support.type"},
        {"entity.other.inherited-class", "entity.name.type", "storage.type", "support.type"},
        {"constant.language", "constant"},
        {"support.function", "support.class", "support.constant"},
        {"keyword.other.unit", "constant.numeric"},
        {"entity.name.function", "support.function"},
        {"string"},
        {"constant.character.escape", "string"},
        {"constant.numeric"},
        {"comment"},
        {"keyword.operator"},
        {"punctuation"},
        {"meta.preprocessor", "keyword.control.directive", "entity.name.function.preprocessor"},
        {"meta.annotation", "storage.type.annotation", "entity.name.function.decorator", "meta.preprocessor"},
        {"variable"},
        {"support.type.property-name", "meta.object-literal.key", "entity.other.attribute-name"},
        {"entity.name.tag"},
        {"entity.other.attribute-name", "entity.other"},
        {"constant.character.entity", "entity.name", "constant"},
        {"entity.name.section", "markup.heading"},
        {"markup.heading", "entity.name.section"},
        {"markup.italic"},
        {"markup.bold"},
        {"markup.underline.link", "string.other.link"},
        {"markup.inline.raw", "markup.raw", "string"},
        {"markup.inserted"},
        {"markup.deleted"},
        {"markup.changed"},
    };
    ASSERT_EQ(rows.size(), std::size_t(kStyleCount));
    test::TempFolder folder;
    for (int style = 0; style < kStyleCount; ++style) {
        const auto& names = rows[std::size_t(style)];
        for (std::size_t k = 0; k < names.size(); ++k) {
            // One exception: "constant" already matches Entity's first name,
            // constant.character.entity, so "entity.name" is never tried.
            const std::size_t winner = style == Style::Entity && k == 1 ? 2 : k;
            // Rules in reverse, so that a winner by order alone would be the wrong one; only the
            // winner is bold.
            std::string rules;
            // For each k, rules are written for names k to the end of the row, starting from the
            // last name. Each foreground encodes the Style and the name's index: style 2 with j =
            // 1 gives Rgb(3, 2, 0x40), that is "#030240".
            for (std::size_t j = names.size(); j-- > k;) {
                if (!rules.empty()) rules += ",";
                rules += R"({ "scope": ")" + names[j] + R"(", "settings": { "foreground": ")" +
                         Hex(Rgb(style + 1, int(j) + 1, 0x40)) + R"(", "fontStyle": ")" +
                         (j == winner ? "bold" : "italic") + R"(" } })";
            }
            const SchemePtr s = ImportText(folder, WithRules(rules));
            ASSERT_TRUE(s);
            EXPECT_EQ(Hex(s->StyleColors[style]), Hex(Rgb(style + 1, int(winner) + 1, 0x40))) << style << " " << names[k];
            // The bold flag confirms that the flags come from the same winning rule as the colour.
            EXPECT_EQ(s->StyleFlags[style], kStyleBold) << style << " " << names[k];
        }
    }
    // Rules for scope names of no row leave every Style at Foreground.
    const SchemePtr none = ImportText(
        folder, WithRules(R"({ "scope": "meta.block, support.variable", "settings": { "foreground": "#010101" } })"));
    ASSERT_TRUE(none);
    for (int style = 0; style < kStyleCount; ++style) EXPECT_EQ(none->StyleColors[style], C(0xFFFFFF)) << style;
}

TEST(ImportJsonTheme, NamesAndOverrides)
{
    test::TempFolder folder;
    // A light base with a white background, black text, a grey gutter and one comment rule.
    folder.Write(L"base.json", R"({ "name": "Base", "type": "light",
        "colors": { "editor.background": "#FFFFFF", "editor.foreground": "#000000", "editorGutter.background": "#EEEEEE" },
        "tokenColors": [ { "scope": "comment", "settings": { "foreground": "#111111" } } ] })");
    // Included values stay unless the including file sets them again; its rules come later.
    SchemePtr s = ImportText(folder, R"({ "include": "base.json", "name": 5,
        "colors": { "editor.foreground": "#222222", "editor.background": 1 },
        "tokenColors": [ { "scope": "comment", "settings": { "foreground": "#333333" } } ] })");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name, L"Base");  // a name of another kind is ignored
    EXPECT_FALSE(s->Dark);
    EXPECT_EQ(s->Background, C(0xFFFFFF));
    EXPECT_EQ(s->Foreground, C(0x222222));
    EXPECT_EQ(s->Gutter, C(0xEEEEEE));
    EXPECT_EQ(s->StyleColors[Style::Comment], C(0x333333));
    // "colors" and "tokenColors" of the wrong kind are ignored.
    s = ImportText(folder, R"({ "include": "base.json", "type": "dark", "colors": [1], "tokenColors": {} })");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->Dark);
    EXPECT_EQ(s->StyleColors[Style::Comment], C(0x111111));
    // The first of duplicate members counts; an empty name falls back to the file name.
    s = ImportText(folder, R"({ "name": "", "name": "Second" })", nullptr, L"Night.json");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name, L"Night.json");
    s = ImportText(folder, "\xEF\xBB\xBF{ \"name\": \"Nuit \\u00E9t\\u00E9 \xE2\x98\x85\" } trailing text");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name, L"Nuit \u00E9t\u00E9 \u2605");
}

TEST(ImportJsonTheme, GermanErrorLinesInAFreshProcess)
{
    // Runs the DISABLED_ child in a fresh process with ORLIX_TEST_UILANG in its environment.
    // googletest skips DISABLED_ tests in an ordinary run.
    const auto result = test::RunChildTest("ImportJsonThemeChild.DISABLED_German", {{L"ORLIX_TEST_UILANG", L"0407"}});
    EXPECT_TRUE(result.Passed()) << result.Output;
}

TEST(ImportJsonThemeChild, DISABLED_German)
{
    // The variable is read as a hexadecimal number and narrowed to 16 bits before any theme is
    // imported.
    SetUserUiLanguageOverride(static_cast<std::uint16_t>(std::wcstoul(test::EnvValue(L"ORLIX_TEST_UILANG").c_str(), nullptr, 16)));
    std::vector<std::wstring> errors;
    EXPECT_FALSE(ImportJsonTheme(kData + L"absent.json", &errors));
    EXPECT_FALSE(ImportJsonTheme(kData + L"broken.json", &errors));
    EXPECT_TRUE(ImportJsonTheme(kData + L"loop.json", &errors));
    test::TempFolder folder;
    EXPECT_TRUE(ImportText(folder, R"({ "include": "" })", &errors, L"empty.json"));
    // cap + 2 bytes with braces at both ends, so the closing brace falls beyond the cap and the
    // import fails as too large.
    std::string big(std::size_t(kMaxDefinitionFileBytes) + 2, ' ');  // an object that closes beyond the cap
    big.front() = '{';
    big.back() = '}';
    EXPECT_FALSE(ImportText(folder, big, &errors, L"big.json"));
    // All five calls append to one list, so the lines appear in call order. loop.json still
    // imports and adds only its cycle line.
    EXPECT_EQ(errors, (std::vector<std::wstring>{L"absent.json: kann nicht gelesen werden",
                                                  L"broken.json: kein g\u00FCltiges JSON",
                                                  L"loop.json: zyklische Einbindung",
                                                  L"empty.json: leerer Name bei include", L"big.json: zu gro\u00DF"}));
}

} // namespace
} // namespace orlix
