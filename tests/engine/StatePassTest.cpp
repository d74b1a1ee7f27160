// The state pass of a Document against the full tokenizer: every line's stored start state is
// the one that tokenizing the lines in order with a style buffer gives, for the shipped language
// definitions on real code (the compiler's C++ headers when present, the shipped samples) and on
// generated texts of every mode, and for hand-made languages on the corners a skip could miss.

#include "defs/LangFile.h"
#include "engine/CodeMode.h"
#include "engine/Document.h"
#include "engine/StatePass.h"
#include "engine/Tokenizer.h"

#include "TestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace orlix {
namespace {

std::string Narrow(std::wstring_view s)
{
    std::string out;
    for (const wchar_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// The start states as the painter's path gives them: every line tokenized in order, styled.
std::vector<LineState> ReferenceStates(const Lang& lang, const Document& doc)
{
    std::vector<LineState> states;
    std::vector<std::uint8_t> styles;
    LineState s = InitialLineState(lang, doc.Text.c_str(), doc.Text.size());
    for (std::int32_t line = 0; line < doc.LineCount(); ++line) {
        states.push_back(s);
        styles.assign(static_cast<size_t>(doc.LineLength(line)), 0);
        TokenizeLine(lang, doc.LineText(line), doc.LineLength(line), s, styles.data());
    }
    return states;
}

// Checks the stored states of text in lang; true when they all agree.
bool ExpectSameStates(const Lang& lang, std::wstring text, const std::string& what)
{
    Document doc;
    doc.SetText(std::move(text), lang, 4);
    const std::vector<LineState> want = ReferenceStates(lang, doc);
    EXPECT_EQ(doc.LineStates.size(), want.size()) << what;
    // The pass reads alike without the line index's marks of the lines it looks at.
    std::vector<LineState> unmarked;
    AppendLineStartStates(lang, doc.Text.c_str(), doc.Text.size(), doc.LineStarts.data(), doc.LineStarts.size(), unmarked);
    EXPECT_TRUE(unmarked == doc.LineStates) << what << ": the pass without the index's marks differs";
    for (size_t line = 0; line < want.size() && line < doc.LineStates.size(); ++line) {
        if (doc.LineStates[line] != want[line]) {
            const std::wstring_view shown(doc.LineText(static_cast<std::int32_t>(line)),
                                          static_cast<size_t>(std::min(doc.LineLength(line), 200)));
            ADD_FAILURE() << what << ", " << Narrow(lang.Name) << ", line " << line + 1 << ": stored 0x" << std::hex
                          << doc.LineStates[line] << ", tokenizer 0x" << want[line] << std::dec
                          << "\n  line before: "
                          << (line > 0 ? Narrow(std::wstring_view(doc.LineText(static_cast<std::int32_t>(line - 1)),
                                                                  static_cast<size_t>(std::min(doc.LineLength(line - 1), 200))))
                                       : std::string())
                          << "\n  line: " << Narrow(shown);
            return false;
        }
    }
    return true;
}

std::wstring Widen(const std::string& bytes)
{
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
    return text;
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> FilesUnder(const std::wstring& folder, bool recursive)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> paths;
    std::error_code error;
    if (recursive) {
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error)) paths.push_back(it->path());
    } else {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error)) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Every shipped definition, embedded languages wired by name as the loader wires them.
struct ShippedLangs {
    std::vector<std::shared_ptr<Lang>> All;

    ShippedLangs()
    {
        for (const auto& path : FilesUnder(test::RepositoryRoot() + L"\\Syntaxes", false)) {
            if (path.extension() != L".syntax") continue;
            std::vector<std::wstring> errors;
            if (auto lang = ParseLangFile(path.wstring(), errors, nullptr)) All.push_back(std::move(lang));
        }
        for (const auto& lang : All) {
            lang->EmbeddedLangs.clear();
            for (const auto& pair : lang->EmbedTag) lang->EmbeddedLangs.push_back(Find(pair.second));
            for (const auto& pair : lang->EmbedPi) lang->EmbeddedLangs.push_back(Find(pair.second));
            if (!lang->EmbedFence.empty()) lang->EmbeddedLangs.push_back(Find(lang->EmbedFence));
        }
    }

    LangPtr Find(const std::wstring& name) const
    {
        for (const auto& lang : All)
            if (lang->Name == name && lang->Mode == ModeCode) return lang;
        return nullptr;
    }
};

const ShippedLangs& Shipped()
{
    static const ShippedLangs langs;
    return langs;
}

TEST(StatePass, ShippedDefinitionsOfEveryModeLoad)
{
    bool modes[6] = {};
    for (const auto& lang : Shipped().All)
        if (lang->Mode >= 0 && lang->Mode < 6) modes[lang->Mode] = true;
    for (int mode = 0; mode < 6; ++mode) EXPECT_TRUE(modes[mode]) << "no shipped definition of mode " << mode;
    EXPECT_GE(Shipped().All.size(), 40u);
}

TEST(StatePass, CompilerHeadersInTheShippedCAndCpp)
{
    std::wstring all;
    for (const auto& path : FilesUnder(L"Z:\\usr\\include\\c++", true)) {
        all += Widen(ReadBytes(path));
        if (!all.empty() && all.back() != L'\n') all += L'\n';
    }
    if (all.empty()) GTEST_SKIP() << "no headers under /usr/include/c++";
    for (const auto& lang : Shipped().All)
        if (lang->Name == L"C++" || lang->Name == L"C") ExpectSameStates(*lang, all, "compiler headers");
}

// Every sample in every shipped language: real text of each kind against every set of rules.
TEST(StatePass, ShippedSamplesInEveryShippedLanguage)
{
    std::vector<std::pair<std::string, std::wstring>> samples;
    for (const auto& path : FilesUnder(test::RepositoryRoot() + L"\\tests\\defs\\data\\samples", false))
        if (path.extension() != L".expect") samples.emplace_back(Narrow(path.filename().wstring()), Widen(ReadBytes(path)));
    ASSERT_GE(samples.size(), 40u);
    for (const auto& lang : Shipped().All)
        for (const auto& [name, text] : samples)
            if (!ExpectSameStates(*lang, text, name)) return;
}

// Random texts of a language's own markers, quotes, escapes, tags and fences, in every case and
// with every line break, so that openers and closers meet each other, words, and line ends.
std::wstring MarkerSoup(const Lang& lang, std::mt19937& random, int pieces)
{
    std::vector<std::wstring> parts = {L" ", L"  ", L"\t", L"\n", L"\n", L"\r\n", L"\r", L"x", L"Ab", L"_9", L"12",
                                       L"0x1F", L".5", L"é", L"\u4e2d", L"=", L":", L";", L",", L"|", L"(", L")",
                                       L"{", L"}", L"[", L"]", L"<", L">", L"/", L"*", L"\\", L"\"", L"'", L"`",
                                       L"$", L"${", L"%", L"@", L"#", L"?", L"!", L"-", L"~", L"&amp;", L"<!--",
                                       L"-->", L"<![CDATA[", L"]]>", L"<?", L"?>", L"<!DOCTYPE x [", L"```",
                                       L"~~~", L"    ```", L"---", L"\"\"", L"<a b='", L"c=\"d\"", L"/>"};
    const auto addAll = [&](const WordList& list) {
        for (const std::wstring& m : list) {
            parts.push_back(m);
            std::wstring upper = m, lower = m;
            for (auto& c : upper) c = c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c;
            for (auto& c : lower) c = c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c;
            parts.push_back(upper);
            parts.push_back(lower);
        }
    };
    for (const auto* list : {&lang.BlockCommentStarts, &lang.BlockCommentEnds, &lang.LineComment,
                             &lang.LineCommentAtStart, &lang.MultilineStringStarts, &lang.MultilineStringEnds,
                             &lang.VerbatimString, &lang.HexPrefix, &lang.StringPrefixes})
        addAll(*list);
    for (const CharSet* set : {&lang.String, &lang.Char, &lang.VariablePrefix, &lang.VariableEnclosed,
                               &lang.Annotation, &lang.KeyChars, &lang.WordChars})
        for (const wchar_t c : set->Text()) parts.push_back(std::wstring(1, c));
    if (lang.Escape) parts.push_back(std::wstring(1, lang.Escape));
    if (!lang.Preprocessor.empty()) parts.push_back(lang.Preprocessor);
    for (const auto* pairs : {&lang.EmbedTag, &lang.EmbedPi}) {
        for (const auto& [tag, name] : *pairs) {
            parts.push_back(L"<" + tag + L">");
            parts.push_back(L"<" + tag + L" a=\"1\">");
            parts.push_back(L"</" + tag + L">");
            parts.push_back(L"<?" + tag);
        }
    }
    // The markers of the embedded languages too, for the content they colour.
    for (const auto& embedded : lang.EmbeddedLangs)
        if (embedded)
            for (const auto* list : {&embedded->BlockCommentStarts, &embedded->BlockCommentEnds,
                                     &embedded->MultilineStringStarts, &embedded->MultilineStringEnds})
                for (const std::wstring& m : *list) parts.push_back(m);
    std::wstring text;
    for (int i = 0; i < pieces; ++i) text += parts[random() % parts.size()];
    return text;
}

TEST(StatePass, GeneratedTextsInEveryShippedLanguage)
{
    std::mt19937 random(20261217);
    for (const auto& lang : Shipped().All)
        for (int round = 0; round < 12; ++round)
            if (!ExpectSameStates(*lang, MarkerSoup(*lang, random, 600), "generated round " + std::to_string(round)))
                return;
}

// The name of a generated text in a failure message.
std::string RoundName(const char* what, int round) { return std::string(what) + ' ' + std::to_string(round); }

// Texts of whole constructs of a mode cut at random places, with every line break, so that a scan
// across lines meets each construct split over lines, at the edges of its sixteen-character steps,
// and next to each other.
std::wstring Fragments(const std::vector<std::wstring>& pieces, std::mt19937& random, int count)
{
    static const wchar_t* const kBreaks[] = {L"\n", L"\r\n", L"\r", L"\n\n"};
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        std::wstring piece = pieces[random() % pieces.size()];
        if (random() % 3 == 0) piece.insert(random() % (piece.size() + 1), kBreaks[random() % 4]);
        text += piece;
        if (random() % 4 == 0) text += kBreaks[random() % 4];
        if (random() % 5 == 0) text.append(random() % 20, L' ');
    }
    return text;
}

// Rules of embedded code: block comments, template strings, quotes with an escape.
std::shared_ptr<Lang> ScriptRules()
{
    auto script = std::make_shared<Lang>();
    script->BlockCommentStarts = {L"/*"};
    script->BlockCommentEnds = {L"*/"};
    script->MultilineStringStarts = {L"`"};
    script->MultilineStringEnds = {L"`"};
    script->String = L"\"'";
    script->Escape = L'\\';
    return script;
}

TEST(StatePass, MarkupConstructsSplitOverLines)
{
    const std::vector<std::wstring> pieces = {
        L"<a href=\"x\" b='y'>", L"text &amp; more", L"</a>", L"<br/>", L"<a\nb=\"1\n2\"\n>", L"< a", L"a < b > c",
        L"<!-- c -->", L"<!-- a\n-- b\n-->", L"<!-->", L"<!--->", L"<!---->", L"-->", L"--", L"<!- x >",
        L"<![CDATA[ x ]]>", L"<![CDATA[ x\n]]\n] ]]>", L"]]>", L"]]", L"<?xml version=\"1.0\"?>", L"<?x a\n?>",
        L"<?>", L"<?=a?>", L"<?php echo '?>'; ?>", L"<?php\n/* ?> */\n$a = 1;\n?>", L"<?PHP x",
        L"<!DOCTYPE x [\n<!ENTITY a 'b'>\n]>", L"<!DOCTYPE html>", L"<![x]>", L"[", L"]", L">", L"'", L"\"",
        L"<script>var s = \"</scr\" + 'ipt>'; /* </b> */</script>", L"<script type='t'>\n/* open\n",
        L"still */ x = 1;\n</SCRIPT >", L"</scriptx>", L"<script/>", L"<script a='>'>f('\\'')</script>",
        L"<style>\na { b: c } /* d\n</style>", L"<STYLE>/* x */</style >", L"<script\n>\n`t\n${1}\n`\n</script>",
        L"<x:y-z.w_1 q='\n'>", L"<\u00e9t\u00e9>", L"&lt;", L"&#x41;", L"</", L"<",
    };
    const auto script = ScriptRules();
    Lang markup;
    markup.Mode = ModeMarkup;
    markup.CaseSensitive = false;
    markup.EmbedTag = {{L"script", L"Code"}, {L"style", L"None"}};
    markup.EmbedPi = {{L"php", L"Code"}};
    markup.EmbeddedLangs = {script, nullptr, script};
    std::vector<const Lang*> langs = {&markup};
    for (const auto& lang : Shipped().All)
        if (lang->Mode == ModeMarkup) langs.push_back(lang.get());
    std::mt19937 random(1217);
    for (const Lang* lang : langs)
        for (int round = 0; round < 40; ++round)
            if (!ExpectSameStates(*lang, Fragments(pieces, random, 80), RoundName("markup round", round))) return;
}

// Embedded code lines that start outside its comments and strings, full of the characters its
// rules start at: strings with escapes and comment markers inside, line and block comments,
// regular expressions, template strings, first-character rules, annotations and escapes, and
// closing tags inside all of them, over lines and unterminated at the end of the text.
TEST(StatePass, EmbeddedCodeFromEveryRuleStart)
{
    const std::vector<std::wstring> pieces = {
        L"var s = \"a\\\"b /* x\";", L"'it\\'s // no' + 1", L"// c */ d", L"x // y /* z", L"/* a */ b /* c",
        L"*/", L"/* one */", L"q = 1 / 2 /* r */ / 3", L"m = /re[/*]x/g;", L"n = a / b / c", L"\"open /* str",
        L"'</scr' + \"ipt>\"", L"\"</script>\"", L"/* </script> */", L"// </style>", L"`t /* ${`u`}", L"` */",
        L"#! shell /*", L"#define X /*", L"  # y \"", L"@dec(\"/*\")", L"\\\" /*", L"\\/*", L"f(x); { g(); }",
        L"a.b-c+d_e 0x1F 1.5e+3 /*", L"/*! x", L"$v = '/*'", L"%e% /*", L"\u00e9t\u00e9 = \"\"", L"</", L"<b>", L" ",
    };
    const auto code = [](bool full) {
        auto lang = ScriptRules();
        lang->LineComment = {L"//"};
        lang->Annotation = L"@";
        lang->VariablePrefix = L"$";
        lang->VariableEnclosed = L"%";
        // Without them: no regular expressions, doubled quotes, another first-character rule.
        lang->RegexLiterals = full;
        lang->QuoteDoubling = !full;
        if (full) {
            lang->LineCommentAtStart = {L"#!"};
            lang->Preprocessor = L"#";
        } else {
            lang->LineCommentAtStart = {L"/*!"};  // a comment opener's start
        }
        return lang;
    };
    const auto script = code(true), plain = code(false);
    Lang markup;
    markup.Mode = ModeMarkup;
    markup.CaseSensitive = false;
    markup.EmbedTag = {{L"script", L"Code"}, {L"style", L"Plain"}};
    markup.EmbeddedLangs = {script, plain};
    // The rule starts one at a time, each before a comment that stays open.
    for (const wchar_t* line : {L"x #! y /*", L"#! y /*", L"x #define y /*", L"x = \"a\\\" /* y", L"x = 'a''' /* y",
                                L"/*! y", L"x /*! y */ z", L"s = \"open /*", L"x // y /*", L"m = /[/*]/ /*",
                                L"`a /* ` /*", L"/* a */ b /* c", L"@d /*", L"$v /*", L"\\\" /*"})
        for (const wchar_t* tag : {L"script", L"style"})
            ExpectSameStates(markup, std::wstring(L"<") + tag + L">\n" + line + L"\nz\n</" + tag + L">\n", Narrow(line));
    std::vector<const Lang*> langs = {&markup};
    for (const auto& lang : Shipped().All)
        if (lang->Mode == ModeMarkup) langs.push_back(lang.get());
    std::mt19937 random(1220);
    static const wchar_t* const kOpen[] = {L"<script>\n", L"<style>\n", L"<SCRIPT a='1'>\n", L"<style>"};
    static const wchar_t* const kClose[] = {L"</script>\n", L"</style>\n", L"</SCRIPT >", L""};
    for (const Lang* lang : langs) {
        for (int round = 0; round < 40; ++round) {
            std::wstring text;
            for (int element = 0; element < 4; ++element) {
                const size_t kind = random() % 4;
                text += kOpen[kind];
                for (int line = 0, lines = 1 + static_cast<int>(random() % 6); line < lines; ++line) {
                    text += Fragments(pieces, random, 1 + static_cast<int>(random() % 4));
                    text += L"\n";
                }
                // Now and then the last element runs to the end of the text.
                if (element < 3 || random() % 3) text += kClose[kind % 2 + (random() % 2) * 2 * (kind % 2 == 0)];
            }
            if (!ExpectSameStates(*lang, text, RoundName("embedded code round", round))) return;
        }
    }
}

// Characters whose low byte, or whose byte saturated from them, is a markup stop's, beside the
// stops themselves: the pass compares whole characters.
TEST(StatePass, MarkupStopsAmongWideCharacters)
{
    const std::vector<std::wstring> pieces = {
        L"<a b='x' c=\"y\">", L"</a>", L"<!-- c -->", L"<![CDATA[ d ]]>", L"<?p q?>", L"text",
        L"\u013c", L"\u013e", L"\u0122", L"\u0127", L"\uff3c", L"\uff3e", L"\uffbc", L"\uffbe", L"\uffa2",
        L"\u7f3c", L"\u803e", L"<a b='\u0127\uffa7'>", L"<a b=\"\u0122\"\u013e", L"<!-- \u013e -\u013e -->",
        L"\u013cb>", L"<\u0127", L"<script>\n", L"</script>", L"\u013c/script>", L"'", L"\"", L">", L"<",
    };
    Lang markup;
    markup.Mode = ModeMarkup;
    markup.EmbedTag = {{L"script", L"None"}};
    std::mt19937 random(1221);
    for (int round = 0; round < 40; ++round)
        if (!ExpectSameStates(markup, Fragments(pieces, random, 120), RoundName("wide round", round))) return;
}

TEST(StatePass, MarkdownFencesAmongOtherLines)
{
    const std::vector<std::wstring> pieces = {
        L"```", L"```c", L"````", L"``", L"~~~", L"~~~~ x", L"~~", L" ```", L"    ```", L"     ```", L"\t```",
        L"   ~~~", L"``` `", L"```  ", L"text with `code` and ``more``", L"`", L"~", L"# head", L"- item",
        L"    indented code", L"<div>\n```\n</div>", L"> ```", L"| a | b |", L"", L"x",
    };
    Lang markdown;
    markdown.Mode = ModeMarkdown;
    std::mt19937 random(1218);
    std::vector<std::wstring> lines;
    for (const auto& piece : pieces) lines.push_back(piece + L"\n");
    for (int round = 0; round < 60; ++round)
        if (!ExpectSameStates(markdown, Fragments(lines, random, 120), RoundName("markdown round", round))) return;
}

// Lines made of an indent, a run of backticks or '~' of any length and a tail, among plain lines
// at every density, with every break and with or without a last one: the fence lines fall at every
// place of the pass's groups of lines, near each other and far apart, and texts run from no line
// to hundreds.
TEST(StatePass, MarkdownFenceLinesAtEveryDensity)
{
    Lang markdown;
    markdown.Mode = ModeMarkdown;
    const std::vector<std::wstring> indents = {L"", L" ", L"  ", L"   ", L"    ", L"     ", L"\t", L" \t"};
    const std::vector<std::wstring> tails = {L"", L"c", L" x", L"  ", L"\t", L"`", L"~", L" ```", L" ~~~", L"x ```"};
    const std::vector<std::wstring> plain = {L"", L"text", L"a `code` span", L"x ``` y", L"- item ~~~", L" ", L"# head"};
    static const wchar_t* const kBreaks[] = {L"\n", L"\r\n", L"\r"};
    std::mt19937 random(1220);
    const auto fenceLine = [&] {
        const int lengths[] = {1, 2, 3, 3, 3, 4, 5, 6, 300};
        return indents[random() % indents.size()] +
               std::wstring(static_cast<size_t>(lengths[random() % std::size(lengths)]), random() % 2 ? L'`' : L'~') +
               tails[random() % tails.size()];
    };
    for (int round = 0; round < 200; ++round) {
        const unsigned density = 1 + random() % 40;  // one fence line in about density lines
        const int lines = round < 20 ? round : static_cast<int>(random() % 400);
        std::wstring text;
        for (int line = 0; line < lines; ++line) {
            if (line > 0) text += kBreaks[round % 4 == 3 ? random() % 3 : round % 3];
            text += random() % density == 0 ? fenceLine() : plain[random() % plain.size()];
        }
        if (random() % 2) text += kBreaks[random() % 3];
        if (!ExpectSameStates(markdown, text, RoundName("markdown density round", round))) return;
    }
    // Every line a fence line, in texts around the sizes of the groups.
    for (const int lines : {1, 2, 15, 16, 17, 63, 64, 65, 127, 128, 129, 200}) {
        std::wstring text;
        for (int line = 0; line < lines; ++line) text += line % 3 == 2 ? L"~~~\n" : L"```\n";
        text.pop_back();
        if (!ExpectSameStates(markdown, text, RoundName("markdown fence lines", lines))) return;
    }
}

TEST(StatePass, CsvQuotesOverLinesAndSteps)
{
    const std::vector<std::wstring> pieces = {L"\"", L"\"\"", L"\"\"\"", L",", L";", L"\t", L"|", L"a", L"long field text",
                                              L"\"quoted, with; separators\"", L"\"doubled \"\" inside\"", L"\n",
                                              L"\r\n", L"\r", L"\"\n\"", L"\"\r\n\""};
    Lang csv;
    csv.Mode = ModeCsv;
    std::mt19937 random(1219);
    for (int round = 0; round < 60; ++round) {
        std::wstring text;
        for (int i = 0; i < 300; ++i) text += pieces[random() % pieces.size()];
        if (!ExpectSameStates(csv, text, RoundName("csv round", round))) return;
    }
}

// Hand-made rules on the corners: letter markers in any case and only as words, nested and
// unnested comments, a closer that is its opener, verbatim and template strings, ini values,
// markup kinds that only one character ends, embedded code without a language, csv quotes.
TEST(StatePass, CornersOfTheSkippedLines)
{
    Lang code;
    code.BlockCommentStarts = {L"/*", L"rem", L"(*", L"#"};
    code.BlockCommentEnds = {L"*/", L"mer", L"*)"};
    code.NestedComments = true;
    code.VerbatimString = {L"@\""};
    code.MultilineStringStarts = {L"`", L"'''"};
    code.MultilineStringEnds = {L"`", L"'''"};
    code.RegexLiterals = true;
    code.String = L"\"";
    code.Escape = L'\\';
    Lang unnested;
    unnested.BlockCommentStarts = {L"{"};
    unnested.BlockCommentEnds = {L"}"};
    Lang ini;
    ini.Mode = ModeIni;
    ini.KeyChars = L"=";
    ini.LineComment = {L";"};
    ini.MultilineStringStarts = {L"\"\"\""};
    ini.MultilineStringEnds = {L"\"\"\""};
    auto script = std::make_shared<Lang>();
    script->BlockCommentStarts = {L"/*"};
    script->BlockCommentEnds = {L"*/"};
    Lang markup;
    markup.Mode = ModeMarkup;
    markup.EmbedTag = {{L"script", L"Code"}, {L"style", L"None"}};
    markup.EmbedPi = {{L"php", L"Code"}};
    markup.EmbeddedLangs = {script, nullptr, script};
    Lang markdown;
    markdown.Mode = ModeMarkdown;
    Lang csv;
    csv.Mode = ModeCsv;
    const std::vector<std::pair<const Lang*, std::wstring>> cases = {
        {&code, L"a REM b\nc MER d\nxrem y\n(* (* x *)\n*)\n*)\nq"},
        {&code, L"# open\nstill\n#\nx = @\"a\nb\"\" c\nd\" e\n`t ${ `u` }\nv` w\n'''p\nq'''"},
        {&code, L"s = \"/* not\" + 1 /* yes\n\\*/ */ z"},
        {&unnested, L"{ a { b\n}\n} c\n"},
        {&ini, L"[s]\nk = \"\"\"multi\nline\n\"\"\" ; done\n; \"\"\" comment\nk2=v"},
        {&markup, L"<a href='x\ny'>t\n<b\nc=\"1\n2\">\n<!-- c\n-> x\n--> <![CDATA[ d\n]] ]]>\n"
                  L"<!DOCTYPE x [\n<!ENTITY y>\n]>\n<?pi a\n?>"},
        {&markup, L"<script type=x>\n/* open\nstill */ a\n</script><style>\nb /* c\n</style>\n<?php\n/* x\ny */\n?>\n"
                  L"<script>\n</SCRIPT >t"},
        {&markdown, L"```\ncode\n````\n  ~~~~\nx\n~~~\n    ```\n```x\n\ttext\n```"},
        {&csv, L"a,\"b\nc\"\"d,e\nf\",g\n\"\"\"\",h\n\"x\ny\n\"\n"},
    };
    for (const auto& [lang, text] : cases) {
        SCOPED_TRACE(Narrow(text));
        for (const wchar_t* end : {L"\n", L"\r\n", L"\r"}) {
            std::wstring t = text;
            std::wstring out;
            for (const wchar_t c : t) out += c == L'\n' ? std::wstring(end) : std::wstring(1, c);
            ExpectSameStates(*lang, out, "corner");
        }
    }
    // A line inside a comment that neither closes nor nests keeps its state.
    Document doc;
    doc.SetText(L"(* (*\nplain\n*)\nx", code, 4);
    EXPECT_EQ(code_state::DepthOf(doc.LineStates[1]), 2u);
    EXPECT_EQ(doc.LineStates[2], doc.LineStates[1]);
    EXPECT_EQ(code_state::DepthOf(doc.LineStates[3]), 1u);
}

} // namespace
} // namespace orlix
