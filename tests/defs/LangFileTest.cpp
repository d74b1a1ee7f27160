// The .syntax parser: every settings key with its reading and its set-or-append rule, word
// lists and [Lines], the error lines (German in a child process), and the overlay rules.
#include "defs/LangFile.h"
#include "uilang/UiText.h"

#include "ChildProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace orlix {
namespace {

using test::TempFolder;
using Words = std::vector<std::wstring>;

// Holds the outcome of one parse: the Lang that ParseLangFile returned and the error lines it
// collected. The error tests show the Lang is null when a base file has no Name or cannot be read.
struct Parsed {
    std::shared_ptr<Lang> lang;
    std::vector<std::wstring> errors;
};

// Writes text as name in the folder and parses it, onto base when one is given.
Parsed Parse(const TempFolder& folder, const std::string& text, const std::shared_ptr<Lang>& base = nullptr,
             const wchar_t* name = L"t.syntax")
{
    // The errors collect in p.errors. The path returned by folder.Write goes to the parser, so the
    // Lang's Path and every error prefix carry the given name.
    Parsed p;
    p.lang = ParseLangFile(folder.Write(name, text), p.errors, base);
    return p;
}

// Copies the set into a vector and sorts it, so comparisons do not depend on the set's iteration
// order. For example, {hr, br, img} becomes br, hr, img.
Words Sorted(const WordSet& set)
{
    Words words(set.begin(), set.end());
    std::sort(words.begin(), words.end());
    return words;
}

// One row of the key table. Its lines are appended after a fixed header that names the language T,
// and check inspects the Lang that results.
struct KeyCase {
    const char* lines;  // after "[Language]\nName = T\n"
    std::function<void(const Lang&)> check;
};

// The rows set repeating keys against each other. Extensions append across lines (md, txt, rst,
// .x), while filenames, shebang, operators and linecomment keep only their last line. ".MD" and
// "..x" show that a single leading dot is dropped and the word is lower-cased.
TEST(ParseLangFile, EveryKeyOfABaseFile)
{
    using P = NamePairs;
    // Worked readings from the table. Priority takes the leading integer ("-12abc" gives -12),
    // clamps 99999999999 to INT32_MAX and reads "x" as 0. Indentsize is held to 0..16 ("40" gives
    // 16, "-3" gives 0). An unknown later mode or style keeps the earlier value, whereas
    // indentstyle "2" after "spaces" ends at IndentUnset. With hidden set, priority 5 still leaves
    // kHiddenPriority but -2000000 is kept.
    const KeyCase cases[] = {
        {"name = Other Name  ", [](const Lang& l) { EXPECT_EQ(l.Name, L"Other Name"); }},
        {"extensions = .MD .txt\nextensions = rst ..x", [](const Lang& l) { EXPECT_EQ(l.Extensions, (Words{L"md", L"txt", L"rst", L".x"})); }},
        {"extensions = . c", [](const Lang& l) { EXPECT_EQ(l.Extensions, Words{L"c"}); }},
        {"filenames = Makefile\nfilenames = GNUmakefile Kbuild", [](const Lang& l) { EXPECT_EQ(l.FileNames, (Words{L"gnumakefile", L"kbuild"})); }},
        {"shebang = sh\nshebang = Bash zsh", [](const Lang& l) { EXPECT_EQ(l.Shebang, (Words{L"bash", L"zsh"})); }},
        {"priority = -12abc", [](const Lang& l) { EXPECT_EQ(l.Priority, -12); }},
        {"priority = 99999999999", [](const Lang& l) { EXPECT_EQ(l.Priority, INT32_MAX); }},
        {"priority = x", [](const Lang& l) { EXPECT_EQ(l.Priority, 0); }},
        {"hidden = 1\npriority = 5", [](const Lang& l) { EXPECT_EQ(l.Priority, kHiddenPriority); }},
        {"hidden = yes\npriority = -2000000", [](const Lang& l) { EXPECT_EQ(l.Priority, -2000000); }},
        {"hidden = 1\nhidden = 0\npriority = 5", [](const Lang& l) { EXPECT_EQ(l.Priority, 5); }},
        {"mode = Markup", [](const Lang& l) { EXPECT_EQ(l.Mode, ModeMarkup); }},
        {"mode = csv\nmode = markup2", [](const Lang& l) { EXPECT_EQ(l.Mode, ModeCsv); }},
        {"mode = ini", [](const Lang& l) { EXPECT_EQ(l.Mode, ModeIni); }},
        {"mode = diff", [](const Lang& l) { EXPECT_EQ(l.Mode, ModeDiff); }},
        {"mode = MARKDOWN", [](const Lang& l) { EXPECT_EQ(l.Mode, ModeMarkdown); }},
        {"mode = markup\nmode = code", [](const Lang& l) { EXPECT_EQ(l.Mode, ModeCode); }},
        {"casesensitive = 0", [](const Lang& l) { EXPECT_FALSE(l.CaseSensitive); }},
        {"functions = no", [](const Lang& l) { EXPECT_FALSE(l.Functions); }},
        {"nestedcomments = Ja", [](const Lang& l) { EXPECT_TRUE(l.NestedComments); }},
        {"quotedoubling = on", [](const Lang& l) { EXPECT_TRUE(l.QuoteDoubling); }},
        {"keys = colon", [](const Lang& l) { EXPECT_EQ(l.Keys, 1); }},
        {"keys = 1\nkeys = none", [](const Lang& l) { EXPECT_EQ(l.Keys, 0); }},
        {"keys = 1\nkeys = yes", [](const Lang& l) { EXPECT_EQ(l.Keys, 0); }},
        {"capitalizedtypes = true", [](const Lang& l) { EXPECT_TRUE(l.CapitalizedTypes); }},
        {"uppercaseconstants = TRUE", [](const Lang& l) { EXPECT_TRUE(l.UppercaseConstants); }},
        {"unitsneednumber = off", [](const Lang& l) { EXPECT_FALSE(l.UnitsNeedNumber); }},
        {"regexliterals = 1", [](const Lang& l) { EXPECT_TRUE(l.RegexLiterals); }},
        {"wordchars = $ -\t?", [](const Lang& l) { EXPECT_EQ(l.WordChars.Text(), L"$-?"); }},
        {"wordbounds = . :", [](const Lang& l) { EXPECT_EQ(l.WordBounds.Text(), L".:"); }},
        {"numberbounds = _ #", [](const Lang& l) { EXPECT_EQ(l.NumberBounds.Text(), L"_#"); }},
        {"numberseparators = _ '", [](const Lang& l) { EXPECT_EQ(l.NumberSeparators.Text(), L"_'"); }},
        {"operators = + - * /\noperators = < >", [](const Lang& l) { EXPECT_EQ(l.Operators.Text(), L"<>"); }},
        {"string = \" '", [](const Lang& l) { EXPECT_EQ(l.String.Text(), L"\"'"); }},
        {"char = '", [](const Lang& l) { EXPECT_EQ(l.Char.Text(), L"'"); }},
        {"variableprefix = $ @", [](const Lang& l) { EXPECT_EQ(l.VariablePrefix.Text(), L"$@"); }},
        {"variableenclosed = { }", [](const Lang& l) { EXPECT_EQ(l.VariableEnclosed.Text(), L"{}"); }},
        {"annotation = @", [](const Lang& l) { EXPECT_EQ(l.Annotation.Text(), L"@"); }},
        {"keychars = : =", [](const Lang& l) { EXPECT_EQ(l.KeyChars.Text(), L":="); }},
        {"keychars =", [](const Lang& l) { EXPECT_EQ(l.KeyChars.Text(), L"="); }},
        {"breakafter = ; ,", [](const Lang& l) { EXPECT_EQ(l.BreakAfter.Text(), L";,"); }},
        {"preprocessor = # if", [](const Lang& l) { EXPECT_EQ(l.Preprocessor, L"# if"); }},
        {"embedfence = YAML Front", [](const Lang& l) { EXPECT_EQ(l.EmbedFence, L"YAML Front"); }},
        {"escape = \\\\x", [](const Lang& l) { EXPECT_EQ(l.Escape, L'\\'); }},
        {"escape = ^\nescape =", [](const Lang& l) { EXPECT_EQ(l.Escape, 0); }},
        {"folding = Indent", [](const Lang& l) { EXPECT_EQ(l.Folding, L"indent"); }},
        {"folding = Tree", [](const Lang& l) { EXPECT_EQ(l.Folding, L"tree"); }},
        {"style = braces", [](const Lang& l) { EXPECT_EQ(l.BeautifyStyle, BeautifyBraces); }},
        {"style = JSON", [](const Lang& l) { EXPECT_EQ(l.BeautifyStyle, BeautifyJson); }},
        {"style = xml", [](const Lang& l) { EXPECT_EQ(l.BeautifyStyle, BeautifyXml); }},
        {"style = lines\nstyle = pretty", [](const Lang& l) { EXPECT_EQ(l.BeautifyStyle, BeautifyLines); }},
        {"style = xml\nstyle = none", [](const Lang& l) { EXPECT_EQ(l.BeautifyStyle, BeautifyNone); }},
        {"indentsize = 40", [](const Lang& l) { EXPECT_EQ(l.IndentSize, 16); }},
        {"indentsize = 16", [](const Lang& l) { EXPECT_EQ(l.IndentSize, 16); }},
        {"indentsize = 1", [](const Lang& l) { EXPECT_EQ(l.IndentSize, 1); }},
        {"indentsize = -3", [](const Lang& l) { EXPECT_EQ(l.IndentSize, 0); }},
        {"indentstyle = Tabs", [](const Lang& l) { EXPECT_EQ(l.IndentStyle, IndentTabs); }},
        {"indentstyle = tab", [](const Lang& l) { EXPECT_EQ(l.IndentStyle, IndentTabs); }},
        {"indentstyle = SPACE", [](const Lang& l) { EXPECT_EQ(l.IndentStyle, IndentSpaces); }},
        {"indentstyle = spaces\nindentstyle = 2", [](const Lang& l) { EXPECT_EQ(l.IndentStyle, IndentUnset); }},
        {"linescan = -1", [](const Lang& l) { EXPECT_EQ(l.LineScan, -1); }},
        {"linecomment = // #\nlinecomment = REM ::", [](const Lang& l) { EXPECT_EQ(l.LineComment, (Words{L"REM", L"::"})); }},
        {"linecommentatstart = * C", [](const Lang& l) { EXPECT_EQ(l.LineCommentAtStart, (Words{L"*", L"C"})); }},
        {"verbatimstring = @\" R\"", [](const Lang& l) { EXPECT_EQ(l.VerbatimString, (Words{L"@\"", L"R\""})); }},
        {"hexprefix = 0X &H", [](const Lang& l) { EXPECT_EQ(l.HexPrefix, (Words{L"0x", L"&h"})); }},
        {"stringprefixes = R U8", [](const Lang& l) { EXPECT_EQ(l.StringPrefixes, (Words{L"r", L"u8"})); }},
        {"links = HTTP:// www.", [](const Lang& l) {
             // Each of the three link keys marks only its own HasOwn flag. The next row shows that
             // an empty "links =" still sets HasOwnLinks, with an empty list.
             EXPECT_EQ(l.Links, (Words{L"http://", L"www."}));
             EXPECT_TRUE(l.HasOwnLinks && !l.HasOwnLinkend && !l.HasOwnLinkafter);
         }},
        {"links =", [](const Lang& l) { EXPECT_TRUE(l.Links.empty() && l.HasOwnLinks); }},
        {"linkend = \\s \\t ) \\\\ \\n\\r", [](const Lang& l) {
             EXPECT_EQ(l.Linkend.Text(), L" \t)\\\n\r");
             EXPECT_TRUE(l.HasOwnLinkend && !l.HasOwnLinks);
         }},
        {"linkafter = Href= SRC=", [](const Lang& l) {
             // Linkafter words are lower-cased, as extensions are.
             EXPECT_EQ(l.Linkafter, (Words{L"href=", L"src="}));
             EXPECT_TRUE(l.HasOwnLinkafter);
         }},
        {"blockcomment = /* */\nblockcomment = (* *) {- -}", [](const Lang& l) {
             // Blockcomment takes start and end pairs and, unlike linecomment, appends across
             // lines. Two lines give three pairs here.
             EXPECT_EQ(l.BlockCommentStarts, (Words{L"/*", L"(*", L"{-"}));
             EXPECT_EQ(l.BlockCommentEnds, (Words{L"*/", L"*)", L"-}"}));
         }},
        {"blockcomment = /* */ {-", [](const Lang& l) {
             EXPECT_EQ(l.BlockCommentStarts, Words{L"/*"});
             EXPECT_EQ(l.BlockCommentEnds, Words{L"*/"});
         }},
        {"multilinestring = \"\"\" \"\"\" ''' '''\nmultilinestring = [[", [](const Lang& l) {
             // The lone "[[" on the second line forms no pair and adds nothing, so the two pairs
             // from the first line stay.
             EXPECT_EQ(l.MultilineStringStarts, (Words{L"\"\"\"", L"'''"}));
             EXPECT_EQ(l.MultilineStringEnds, (Words{L"\"\"\"", L"'''"}));
         }},
        {"embedtag = Script:JavaScript style:CSS:x bad :y z:\nembedtag = Script:JS style:CSS", [](const Lang& l) {
             // Each word is split as name:language. The name is lower-cased and the language keeps
             // its case. "bad", ":y" and "z:" have no colon, an empty name or an empty language,
             // so they add nothing. The second line's entries are what remain.
             EXPECT_EQ(l.EmbedTag, (P{{L"script", L"JS"}, {L"style", L"CSS"}}));
         }},
        {"embedtag = script:JS style:CSS:x bad :y z:", [](const Lang& l) {
             // Only the first colon splits, so "style:CSS:x" keeps "CSS:x" as its language.
             EXPECT_EQ(l.EmbedTag, (P{{L"script", L"JS"}, {L"style", L"CSS:x"}}));
         }},
        {"embedpi = PHP:Php", [](const Lang& l) { EXPECT_EQ(l.EmbedPi, (P{{L"php", L"Php"}})); }},
        {"voidelements = BR img\nvoidelements = hr br", [](const Lang& l) { EXPECT_EQ(Sorted(l.VoidElements), (Words{L"br", L"hr", L"img"})); }},
        {"rawelements = Script", [](const Lang& l) { EXPECT_EQ(Sorted(l.RawElements), Words{L"script"}); }},
        {"breakbefore = ELSE then", [](const Lang& l) { EXPECT_EQ(Sorted(l.BreakBefore), (Words{L"else", L"then"})); }},
        {"indentbefore = Case", [](const Lang& l) { EXPECT_EQ(Sorted(l.IndentBefore), Words{L"case"}); }},
        // Key names in any case and in any of the three settings sections.
        {"[Syntax]\nOperators = +\n[BEAUTIFY]\nStyle = json", [](const Lang& l) {
             // Operators is read under [Syntax] and Style under a section header written in upper
             // case.
             EXPECT_EQ(l.Operators.Text(), L"+");
             EXPECT_EQ(l.BeautifyStyle, BeautifyJson);
         }},
        {"version = 7\nfunctions = 0", [](const Lang& l) { EXPECT_FALSE(l.Functions); }},
        {"foo = bar\n[Colors]\nKeyword = #FF0000", [](const Lang& l) { EXPECT_TRUE(l.WordStyles.empty()); }},
    };
    // One folder serves every row, and each row is written under the default name t.syntax.
    TempFolder folder;
    for (const auto& c : cases) {
        // The rows share one check site, so the trace tags each failure with the lines of its row.
        SCOPED_TRACE(c.lines);
        const Parsed p = Parse(folder, std::string("[Language]\nName = T\n") + c.lines + "\n");
        // ASSERT leaves the whole test at the first row that yields no Lang, before *p.lang would
        // dereference null.
        ASSERT_NE(p.lang, nullptr);
        c.check(*p.lang);
    }
}

// A file that gives only Name shows the defaults. KeyChars is "=", CaseSensitive, Functions and
// UnitsNeedNumber are on, LineScan is 120, there is no escape character, priority is 0 and the
// mode is code.
TEST(ParseLangFile, MinimalFileHasDefaults)
{
    TempFolder folder;
    const Parsed p = Parse(folder, "[Language]\nName = Foo\n", nullptr, L"foo.syntax");
    ASSERT_NE(p.lang, nullptr);
    const Lang& l = *p.lang;
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(l.Name, L"Foo");
    // Path is the folder joined to the file name with a backslash, which is the path the parser
    // was given.
    EXPECT_EQ(l.Path, folder.Path() + L"\\foo.syntax");
    EXPECT_EQ(l.KeyChars.Text(), L"=");
    EXPECT_TRUE(l.CaseSensitive && l.Functions && l.UnitsNeedNumber);
    EXPECT_EQ(l.LineScan, 120);
    EXPECT_EQ(l.IndentStyle, IndentUnset);
    EXPECT_EQ(l.Priority, 0);
    EXPECT_EQ(l.Mode, ModeCode);
    EXPECT_TRUE(l.Extensions.empty() && l.WordStyles.empty() && l.LineStyles.empty() && l.EmbeddedLangs.empty());
    EXPECT_EQ(l.Escape, 0);
}

// A word section is named by its style, singular or plural and in any case ([Keyword], [Keywords],
// [punct]). In "then = end" only "end" is taken, and the "; never a word" line adds nothing.
// Casesensitive appears after the word sections yet still lower-cases their words. "Else" from
// [Type] replaces "else" from [Keyword], because the later section wins.
TEST(ParseLangFile, WordListsAndLineStyles)
{
    TempFolder folder;
    const Parsed p = Parse(folder,
                           "[Keyword]\nif else\n[Keywords]\nreturn\nthen = end\n"
                           "[Type]\nInt Else\n[punct]\n; never a word\n, .\n"
                           "[Language]\nName = W\ncasesensitive = 0\n"
                           "[Lines]\nComment = REM ::\nAdded = +\n");
    ASSERT_NE(p.lang, nullptr);
    EXPECT_TRUE(p.errors.empty());
    const WordStyleMap expected = {{L"if", Style::Keyword},   {L"else", Style::Type},     {L"return", Style::Keyword},
                                   {L"end", Style::Keyword},  {L"int", Style::Type},      {L",", Style::Punctuation},
                                   {L".", Style::Punctuation}};
    EXPECT_EQ(p.lang->WordStyles, expected);
    // [Lines] maps a style name to the line prefixes it colours. With case sensitivity off the
    // prefixes are lower-cased too, so "REM" becomes "rem".
    EXPECT_EQ(p.lang->LineStyles, (WordStyleMap{{L"rem", Style::Comment}, {L"::", Style::Comment}, {L"+", Style::Added}}));

    // Case kept when the file leaves case sensitivity on.
    const Parsed kept = Parse(folder, "[Language]\nName = W\n[Constant]\nTRUE True\n[Lines]\nHeading = REM\n");
    ASSERT_NE(kept.lang, nullptr);
    // With case sensitivity on, "TRUE" and "True" stay two separate entries, and [Lines] keeps
    // "REM" as written.
    EXPECT_EQ(kept.lang->WordStyles, (WordStyleMap{{L"TRUE", Style::Constant}, {L"True", Style::Constant}}));
    EXPECT_EQ(kept.lang->LineStyles, (WordStyleMap{{L"REM", Style::Heading}}));
}

// The error lines of one fixture, in file order.
const char kErrorFixture[] =
    "junk = before any section\n"           // 1: ignored
    "[Language]\n"                          // 2
    "Name = Err\n"                          // 3
    "this line has no equals\n"             // 4
    "word chars = x\n"                      // 5
    "version = 2\n"                         // 6
    "mode = markup2\n"                      // 7
    "blockcomment = /* */ {-\n"             // 8
    "keys = yes\n"                          // 9
    "folding = tree\n"                      // 10
    "style = pretty\n"                      // 11
    "[Lines]\n"                             // 12
    "Comment REM\n"                         // 13
    "Bogus = x\n"                           // 14
    "[Colors]\n"                            // 15
    "anything without a key\n"              // 16
    "[Syntax]\n"                            // 17
    "foo = bar\n"                           // 18
    "keys = 0\n"                            // 19
    "version = 1\n";                        // 20

// One expected error: its line number in kErrorFixture and its message in each UI language.
struct ExpectedError {
    int line;
    const wchar_t* german;
    const wchar_t* english;
};

const ExpectedError kFixtureErrors[] = {
    {4, L"Zeile ohne \"=\"", L"line without \"=\""},
    {5, L"Zeile ohne \"=\"", L"line without \"=\""},
    {6, L"neuere Formatversion, nicht alles wird unterstützt", L"newer format version, not everything is supported"},
    {7, L"unbekannter Mode (code, markup, ini, diff, markdown, csv)", L"unknown Mode (code, markup, ini, diff, markdown, csv)"},
    {8, L"erwartet Paare aus Anfang und Ende", L"expects pairs of start and end"},
    {9, L"Keys erwartet colon oder none", L"Keys expects colon or none"},
    {10, L"Folding erwartet none, braces, indent, headings oder sections", L"Folding expects none, braces, indent, headings or sections"},
    {11, L"unbekannter Style (braces, json, xml, lines, none)", L"unknown Style (braces, json, xml, lines, none)"},
    {13, L"unbekannter Stil in [Lines]", L"unknown style in [Lines]"},
    {14, L"unbekannter Stil in [Lines]", L"unknown style in [Lines]"},
};

// Checks every error line in the language that the process shows.
void ExpectErrorLines(bool german)
{
    // Each message starts with the bare file name rather than the folder path, then ", line N: "
    // or ", Zeile N: ", then the text.
    TempFolder folder;
    const Parsed p = Parse(folder, kErrorFixture, nullptr, L"err.syntax");
    ASSERT_NE(p.lang, nullptr);
    std::vector<std::wstring> expected;
    for (const auto& e : kFixtureErrors)
        expected.push_back(L"err.syntax" + std::wstring(german ? L", Zeile " : L", line ") + std::to_wstring(e.line) +
                           L": " + (german ? e.german : e.english));
    EXPECT_EQ(p.errors, expected);
    // Every key still applies after the errors.
    EXPECT_EQ(p.lang->BlockCommentStarts, Words{L"/*"});
    EXPECT_EQ(p.lang->Folding, L"tree");

    // A base file without a name: its line errors first, then the file-wide one.
    const Parsed unnamed = Parse(folder, "[Language]\nName =\nmode = x\n", nullptr, L"noname.syntax");
    EXPECT_EQ(unnamed.lang, nullptr);
    // The file-wide error has no line number and comes after the line errors. No Lang is returned,
    // even though the parse produced a line error first.
    EXPECT_EQ(unnamed.errors,
              (std::vector<std::wstring>{
                  german ? L"noname.syntax, Zeile 3: unbekannter Mode (code, markup, ini, diff, markdown, csv)"
                         : L"noname.syntax, line 3: unknown Mode (code, markup, ini, diff, markdown, csv)",
                  german ? L"noname.syntax: Name fehlt im Abschnitt [Language]"
                         : L"noname.syntax: Name is missing in section [Language]"}));

    // A path that does not exist gives a null result and exactly one "cannot be read" error that
    // names only the file.
    std::vector<std::wstring> errors;
    EXPECT_EQ(ParseLangFile(folder.Path() + L"\\missing.syntax", errors, nullptr), nullptr);
    EXPECT_EQ(errors, std::vector<std::wstring>{german ? L"missing.syntax: kann nicht gelesen werden"
                                                       : L"missing.syntax: cannot be read"});
}

TEST(ParseLangFile, ErrorLinesInEnglish)
{
    // This asserts that the process shows English before ExpectErrorLines(false) builds its
    // expected English texts.
    ASSERT_STREQ(UiText(L"Abbrechen", L"Cancel"), L"Cancel");
    ExpectErrorLines(false);
}

TEST(ParseLangFile, ErrorLinesInGerman)
{
    // The German check runs in a child process that runs only the disabled test, so the language
    // override there does not reach this process's other tests. Output is printed when it fails.
    const auto result = test::RunChildTest("ParseLangFileChild.DISABLED_ErrorLinesInGerman", {});
    EXPECT_TRUE(result.Passed()) << result.Output;
}

TEST(ParseLangFileChild, DISABLED_ErrorLinesInGerman)
{
    // The override must come before the assert and the checks, so that UiText and the parser's
    // messages pick the German text.
    SetUserUiLanguageOverride(0x0407);
    ASSERT_STREQ(UiText(L"Abbrechen", L"Cancel"), L"Abbrechen");
    ExpectErrorLines(true);
}

// Parsing onto a base changes that base in place and returns the same object. Name and Path stay
// the base's. Extensions, filenames, shebang, blockcomment pairs and voidelements add to the
// base's values, while linecomment, embedtag and mode replace them. Priority, links and keychars
// keep the base's values because the overlay does not give them.
TEST(ParseLangFile, OverlaySetsAndAppends)
{
    TempFolder folder;
    const Parsed base = Parse(folder,
                              "[Language]\nName = Base\nextensions = a\nfilenames = F1\nshebang = s1\n"
                              "linecomment = //\nblockcomment = /* */\npriority = 3\nvoidelements = br\n"
                              "embedtag = script:JS\nlinks = http://\nkeychars = :\n"
                              "[Keyword]\nif\n[Lines]\nComment = REM\n",
                              nullptr, L"base.syntax");
    ASSERT_NE(base.lang, nullptr);
    const Parsed overlay = Parse(folder,
                                 "[Language]\nName = Renamed\nextensions = .b\nfilenames = Makefile.win\n"
                                 "shebang = S2\nlinecomment = #\nblockcomment = {- -}\nvoidelements = hr\n"
                                 "embedtag = style:CSS\nmode = ini\n"
                                 "[Keyword]\nwhile\n[Type]\nif\n[Lines]\nHeading = ==\n",
                                 base.lang, L"base.user.syntax");
    // The overlay result is the base pointer itself, so the base's fields are then checked through
    // l.
    EXPECT_EQ(overlay.lang, base.lang);
    EXPECT_TRUE(overlay.errors.empty());
    const Lang& l = *base.lang;
    EXPECT_EQ(l.Name, L"Base");
    EXPECT_EQ(l.Path, folder.Path() + L"\\base.syntax");
    EXPECT_EQ(l.Extensions, (Words{L"a", L"b"}));
    // Inside one file a later filenames line replaces the earlier one, but an overlay appends to
    // the base's list, giving f1 and makefile.win.
    EXPECT_EQ(l.FileNames, (Words{L"f1", L"makefile.win"}));
    EXPECT_EQ(l.Shebang, (Words{L"s1", L"s2"}));
    EXPECT_EQ(l.LineComment, Words{L"#"});
    EXPECT_EQ(l.BlockCommentStarts, (Words{L"/*", L"{-"}));
    EXPECT_EQ(l.BlockCommentEnds, (Words{L"*/", L"-}"}));
    EXPECT_EQ(Sorted(l.VoidElements), (Words{L"br", L"hr"}));
    EXPECT_EQ(l.EmbedTag, (NamePairs{{L"style", L"CSS"}}));
    EXPECT_EQ(l.Mode, ModeIni);
    EXPECT_EQ(l.Priority, 3);
    EXPECT_EQ(l.Links, Words{L"http://"});
    EXPECT_EQ(l.KeyChars.Text(), L":");
    // The overlay's [Type] "if" replaces the base's keyword "if", and its words join the base's
    // rather than replacing the map.
    EXPECT_EQ(l.WordStyles, (WordStyleMap{{L"if", Style::Type}, {L"while", Style::Keyword}}));
    EXPECT_EQ(l.LineStyles, (WordStyleMap{{L"REM", Style::Comment}, {L"==", Style::Heading}}));

    // hidden in an overlay hides the base.
    Parse(folder, "[Language]\nhidden = true\n", base.lang, L"hide.user.syntax");
    EXPECT_EQ(l.Priority, kHiddenPriority);

    // An overlay that cannot be read leaves its base alone.
    std::vector<std::wstring> errors;
    EXPECT_EQ(ParseLangFile(folder.Path() + L"\\gone.user.syntax", errors, base.lang), nullptr);
    // The English text assumes the process language that ErrorLinesInEnglish asserts.
    EXPECT_EQ(errors, std::vector<std::wstring>{L"gone.user.syntax: cannot be read"});
    EXPECT_EQ(l.Extensions, (Words{L"a", L"b"}));
}

TEST(ParseLangFile, OverlayChangingCaseSensitivity)
{
    TempFolder folder;
    // Off in the overlay: the base's words are keyed in lower case too, the exactly lower-case
    // spelling winning a clash, and the overlay's words over the base's.
    const Parsed sensitive = Parse(folder,
                                   "[Language]\nName = S\n[Keyword]\nBEGIN If\n[Type]\nif\n[Constant]\nNULL\n"
                                   "[Lines]\nComment = REM\n");
    ASSERT_NE(sensitive.lang, nullptr);
    Parse(folder, "[Language]\ncasesensitive = no\n[Builtin]\nNull\n[Lines]\nHeading = Title\n", sensitive.lang,
          L"s.user.syntax");
    EXPECT_FALSE(sensitive.lang->CaseSensitive);
    // Worked clash: the base has BEGIN and If as keywords, if as a type and NULL as a constant.
    // Lowered, If and if meet, and the exactly lower-case "if" keeps Type. NULL becomes "null",
    // which the overlay's [Builtin] Null then takes over. [Lines] lowers both REM and Title.
    EXPECT_EQ(sensitive.lang->WordStyles,
              (WordStyleMap{{L"begin", Style::Keyword}, {L"if", Style::Type}, {L"null", Style::Builtin}}));
    EXPECT_EQ(sensitive.lang->LineStyles, (WordStyleMap{{L"rem", Style::Comment}, {L"title", Style::Heading}}));

    // On in the overlay: the base's lower-case words stay, the overlay's keep their case.
    const Parsed insensitive = Parse(folder, "[Language]\nName = I\ncasesensitive = 0\n[Keyword]\nBEGIN\n");
    ASSERT_NE(insensitive.lang, nullptr);
    Parse(folder, "[Language]\ncasesensitive = 1\n[Keyword]\nEnd\n", insensitive.lang, L"i.user.syntax");
    EXPECT_TRUE(insensitive.lang->CaseSensitive);
    // The base's "begin" was lowered by its own file and stays. After the overlay switches
    // sensitivity on, its "End" is stored exactly as written.
    EXPECT_EQ(insensitive.lang->WordStyles, (WordStyleMap{{L"begin", Style::Keyword}, {L"End", Style::Keyword}}));
}

TEST(ParseLangFile, EncodingsAndLineEnds)
{
    TempFolder folder;
    // UTF-8 with a byte-order mark and CRLF line ends, and UTF-16 LE with its mark.
    const Parsed utf8 = Parse(folder, "\xEF\xBB\xBF[Language]\r\nName = Gr\xC3\xBC\xC3\x9F\r\nextensions = X\r\n");
    ASSERT_NE(utf8.lang, nullptr);
    EXPECT_EQ(utf8.lang->Name, L"Gr\u00FC\u00DF");
    EXPECT_EQ(utf8.lang->Extensions, Words{L"x"});
    const std::wstring text = L"[Language]\nName = Wide\u00E9\n";
    std::string utf16 = "\xFF\xFE";
    // Builds UTF-16 LE by hand: the mark, then each character's low byte and high byte. This
    // covers the text because every character in it fits in 16 bits.
    for (const wchar_t c : text) utf16.append({char(c & 0xFF), char(c >> 8)});
    const Parsed wide = Parse(folder, utf16);
    ASSERT_NE(wide.lang, nullptr);
    // The non-ASCII letter comes through, which shows the mark selected 16-bit decoding.
    EXPECT_EQ(wide.lang->Name, L"Wide\u00E9");
}

} // namespace
} // namespace orlix
