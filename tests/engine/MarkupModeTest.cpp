/*
 * Checks the markup tokenizer against tables, where each row gives a line, its start state, the
 * expected style letters and the end state, and ExpectCases also checks that the state-only pass
 * ends in the same state. HtmlLang builds the markup Lang that most tables run on: script and
 * style elements, two processing-instruction targets and a front matter fence. A state packs a
 * kind, an embedding number and the embedded Lang's own state. The embedding number is a 1-based
 * index into EmbeddedLangs, counting tag pairs first, then PI pairs, then the fence. A case that
 * leaves a construct open passes its end state on as the next case's start.
 */
#include "ModeTesting.h"

#include "engine/CodeMode.h"
#include "engine/MarkupMode.h"

#include <memory>

namespace orlix::test {
namespace {

using markup_state::Make;

// Serves as the embedded part of Make's state while script or php content sits in an open block
// comment, so the next line resumes inside that comment.
constexpr LineState kInBlock = code_state::BlockComment | (1u << 10);  // embedded code state

// Embedded code rules: block comments that span lines, quotes with an escape, and var and echo as
// keywords, whose letters show where content was tokenized by this Lang.
std::shared_ptr<Lang> ScriptLang()
{
    auto lang = std::make_shared<Lang>();
    lang->LineComment = {L"//"};
    lang->BlockCommentStarts = {L"/*"};
    lang->BlockCommentEnds = {L"*/"};
    lang->String = L"\"'";
    lang->Escape = L'\\';
    lang->Operators = L"=+-*/<>";
    lang->WordStyles[L"var"] = Style::Keyword;
    lang->WordStyles[L"echo"] = Style::Keyword;
    return lang;
}

// Fence rules for front matter: 'a: b' gives a key run followed by the ':' operator, and '#' opens
// a line comment.
std::shared_ptr<Lang> YamlLang()
{
    auto lang = std::make_shared<Lang>();
    lang->Keys = 1;
    lang->LineComment = {L"#"};
    lang->Operators = L":";
    return lang;
}

// Html-like: script content in the script language, style content without a Lang, two
// processing instructions and front matter.
Lang HtmlLang()
{
    Lang lang;
    lang.Mode = ModeMarkup;
    lang.CaseSensitive = false;
    lang.EmbedTag = {{L"script", L"js"}, {L"style", L"css"}};
    lang.EmbedPi = {{L"php", L"php"}, {L"=", L"php"}};
    lang.EmbedFence = L"yaml";
    // Embedding numbers count this list from 1: the tag pairs are 1 and 2, the PI pairs 3 and 4,
    // and the fence 5. The null entry leaves style content plain.
    lang.EmbeddedLangs = {ScriptLang(), nullptr, ScriptLang(), ScriptLang(), YamlLang()};
    return lang;
}

// Captures lang by reference, so the Lang must outlive the returned tokenizer.
LineTokenizer Markup(const Lang& lang)
{
    return [&lang](const wchar_t* line, int length, LineState& state, std::uint8_t* styles) {
        TokenizeMarkup(lang, line, length, state, styles);
    };
}

// Embedding numbers of HtmlLang's entries; the '=' PI is 4.
constexpr std::uint32_t kScript = 1, kStyle = 2, kPhp = 3, kFence = 5;

TEST(MarkupMode, StateLayout)
{
    // Kind sits in the low byte, embedding in the next byte, and embedded state from bit 16.
    // Embedded is kind 9, so this state is 9 + 256·1 + 65536·kInBlock.
    EXPECT_EQ(Make(markup_state::Embedded, kScript, kInBlock), 9u + 256u * 1 + 65536u * kInBlock);
    const LineState s = Make(markup_state::InFrontMatter, 200, 0xFFFF);
    EXPECT_EQ(markup_state::KindOf(s), 11u);
    EXPECT_EQ(markup_state::EmbeddingOf(s), 200u);
    EXPECT_EQ(markup_state::EmbeddedStateOf(s), 0xFFFFu);
}

TEST(MarkupMode, TagsAttributesValuesAndEntities)
{
    const Lang lang = HtmlLang();
    // '<' before a space or '=' stays text, and a digit may start a name. An entity name of 11
    // letters is marked but one of 12 is not (13 against 14 characters). '&;' is marked, while a
    // space or '<' before ';' cancels the entity. An unclosed '<a' ends in InTag, which the last
    // case continues.
    ExpectCases(Markup(lang), {
        {L"<p class=\"a\">x &amp; y</p>", 0,
          "PG.aaaaaPSSSP..eeeee..PPGP", 0},
        {L"<a b=c d='e'/>", 0,
          "PG.aPa.aPSSSPP", 0},
        {L"<x-y:z.w_1 #>", 0,
          "PGGGGGGGGG.aP", 0},
        {L"<br/>", 0,
          "PGGPP", 0},
        {L"</>", 0,
          "PPP", 0},
        {L"<1>", 0,
          "PGP", 0},
        {L"< a <= b", 0,
          "........", 0},
        {L"a < b", 0,
          ".....", 0},
        {L"<?", 0,
          "pp", Make(markup_state::InProcessing, 0, 0)},
        {L"& x &;", 0,
          "....ee", 0},
        {L"&abcdefghijk; &abcdefghijkl;", 0,
          "eeeeeeeeeeeee...............", 0},
        {L"&a b; &a<", 0,
          ".........", 0},
        {L"&#x263A;", 0,
          "eeeeeeee", 0},
        {L"<a", 0,
          "PG", markup_state::InTag},
        {L"x=\"1\" >rest", markup_state::InTag,
          "aPSSS.P....", 0},
    });
}

TEST(MarkupMode, ValuesCommentsCDataAndDeclarationsSpanLines)
{
    const Lang lang = HtmlLang();
    // Each open construct ends in its own kind with embedding 0, and the next case starts from
    // there; a quote that closes mid-line returns to InTag. Inside a DOCTYPE subset an inner '>'
    // does not end it, but ']>' does.
    ExpectCases(Markup(lang), {
        {L"<a href=\"x", 0,
          "PG.aaaaPSS", markup_state::DoubleQuoted},
        {L"y\">z", markup_state::DoubleQuoted,
          "SSP.", 0},
        {L"it's", markup_state::SingleQuoted,
          "SSSa", markup_state::InTag},
        {L"no quote", markup_state::SingleQuoted,
          "SSSSSSSS", markup_state::SingleQuoted},
        {L"<!-- a", 0,
          "cccccc", markup_state::InComment},
        {L"b --> c", markup_state::InComment,
          "ccccc..", 0},
        {L"<!-- a --><b>", 0,
          "ccccccccccPGP", 0},
        {L"<![CDATA[x<y]]>z", 0,
          "SSSSSSSSSSSSSSS.", 0},
        {L"<![CDATA[x", 0,
          "SSSSSSSSSS", markup_state::InCData},
        {L"]]>", markup_state::InCData,
          "SSS", 0},
        {L"<?xml version=\"1.0\"?><r>", 0,
          "pppppppppppppppppppppPGP", 0},
        {L"<?foo a", 0,
          "ppppppp", markup_state::InProcessing},
        {L"b ?>", markup_state::InProcessing,
          "pppp", 0},
        {L"<!DOCTYPE x [ <!ENTITY a \"b\"> ]>x", 0,
          "pppppppppppppppppppppppppppppppp.", 0},
        {L"<!DOCTYPE x [", 0,
          "ppppppppppppp", markup_state::InDeclarationSubset},
        {L"<!ENTITY a \"b\">", markup_state::InDeclarationSubset,
          "ppppppppppppppp", markup_state::InDeclarationSubset},
        {L"]>", markup_state::InDeclarationSubset,
          "pp", 0},
        {L"<!x>y", 0,
          "pppp.", 0},
    });
}

TEST(MarkupMode, ElementContentInItsEmbeddedLang)
{
    const Lang lang = HtmlLang();
    // A self-closing or closing tag enters no embedding. An unclosed '<script' keeps kScript
    // inside InTag, so '>' on the next line enters its content. The closer ends content even
    // inside a line comment, and kInBlock carries the block comment over lines.
    ExpectCases(Markup(lang), {
        {L"<script>var x = 1;</script>", 0,
          "PGGGGGGPKKK...O.NPPPGGGGGGP", 0},
        {L"<SCRIPT>var a;</SCRIPT>", 0,
          "PGGGGGGPKKK..PPPGGGGGGP", 0},
        {L"<script src=\"x\"/>var", 0,
          "PGGGGGG.aaaPSSSPP...", 0},
        {L"<script>/* a", 0,
          "PGGGGGGPcccc", Make(markup_state::Embedded, kScript, kInBlock)},
        {L"b */ var</script>", Make(markup_state::Embedded, kScript, kInBlock),
          "cccc.KKKPPGGGGGGP", 0},
        {L"var // x</script> y", Make(markup_state::Embedded, kScript, 0),
          "KKK.ccccPPGGGGGGP..", 0},
        {L"<script", 0,
          "PGGGGGG", Make(markup_state::InTag, kScript, 0)},
        {L">var", Make(markup_state::InTag, kScript, 0),
          "PKKK", Make(markup_state::Embedded, kScript, 0)},
        // Content without a Lang is plain text: not even its entities are marked.
        {L"<style>a{&amp;}</style>", 0,
          "PGGGGGP........PPGGGGGP", 0},
        {L"<style>a", 0,
          "PGGGGGP.", Make(markup_state::Embedded, kStyle, 0)},
        // A closing tag names no embedding.
        {L"</script>var", 0,
          "PPGGGGGGP...", 0},
    });
}

TEST(MarkupMode, ClosingTagEndsContentInAnyCaseEvenInACaseSensitiveLang)
{
    Lang lang = HtmlLang();
    // With this setting the opener must match the pair's case, so '<SCRIPT>' content stays plain,
    // yet the closer still matches in any case.
    lang.CaseSensitive = true;
    ExpectCases(Markup(lang), {
        {L"<script>var</SCRIPT>", 0,
          "PGGGGGGPKKKPPGGGGGGP", 0},
        {L"<SCRIPT>var</SCRIPT>", 0,
          "PGGGGGGP...PPGGGGGGP", 0},
    });
}

TEST(MarkupMode, LastMatchingPairWins)
{
    auto other = std::make_shared<Lang>();
    other->WordStyles[L"var"] = Style::Type;
    Lang lang = HtmlLang();
    lang.EmbedTag.push_back({L"script", L"other"});
    // Index 2 follows the two older tag pairs, so the appended pair is embedding 3, and its Lang
    // styles var as a type.
    lang.EmbeddedLangs.insert(lang.EmbeddedLangs.begin() + 2, other);
    ExpectCases(Markup(lang), {
        {L"<script>var", 0,
          "PGGGGGGPTTT", Make(markup_state::Embedded, 3, 0)},
    });
    // Likewise among the processing instructions: the second "php" pair, embedding 3 + 3.
    lang.EmbedPi.push_back({L"php", L"other"});
    // This entry follows the three tag pairs and the first two PI pairs, giving embedding 6.
    lang.EmbeddedLangs.insert(lang.EmbeddedLangs.begin() + 5, other);
    ExpectCases(Markup(lang), {
        {L"<?php var", 0,
          "ppppp.TTT", Make(markup_state::Embedded, 6, 0)},
    });
}

TEST(MarkupMode, ProcessingInstructionsInTheirEmbeddedLang)
{
    const Lang lang = HtmlLang();
    const LineState inPhp = Make(markup_state::Embedded, kPhp, 0);
    // A target matches in any case and '=' is a target of its own. 'phpx' is no target, so that
    // whole line is one plain processing instruction.
    ExpectCases(Markup(lang), {
        {L"<?php echo 1; ?>", 0,
          "ppppp.KKKK.NP.pp", 0},
        {L"<?PHP echo?>", 0,
          "ppppp.KKKKpp", 0},
        {L"<?= echo ?>", 0,
          "ppp.KKKK.pp", 0},
        {L"<?php /* a", 0,
          "ppppp.cccc", Make(markup_state::Embedded, kPhp, kInBlock)},
        {L"b */ ?><p>", Make(markup_state::Embedded, kPhp, kInBlock),
          "cccc.ppPGP", 0},
        // The closer ends the content wherever it stands, even inside a string.
        {L"echo '?>' ?>", inPhp,
          "KKKK.Spp....", 0},
        {L"<?phpx echo ?>", 0,
          "pppppppppppppp", 0},
    });
}

TEST(MarkupMode, FrontMatterAtTheStartOfADocument)
{
    const Lang lang = HtmlLang();
    const LineState mayStart = markup_state::FrontMatterMayStart;
    LineState end = 0;
    // FrontMatterMayStart lasts through empty and blank lines. ' ---  ' opens the fence despite
    // its spaces, the next '---' closes it, and a third is text.
    auto letters = RunDocument(Markup(lang), {L"", L"  ", L" ---  ", L"title: x", L"# c", L"---", L"---", L"<p>"},
                               mayStart, &end);
    EXPECT_EQ(letters, (std::vector<std::string>{"", "..", ".ppp..", "YYYYYO..", "ccc", "ppp", "...", "PGP"}));
    EXPECT_EQ(end, 0u);

    // Any other first line, even '----', ends the chance of front matter and leaves state 0.
    ExpectCases(Markup(lang), {
        {L"", mayStart,
          "", mayStart},
        {L"---", mayStart,
          "ppp", Make(markup_state::InFrontMatter, kFence, 0)},
        {L"a: b", Make(markup_state::InFrontMatter, kFence, 0),
          "YO..", Make(markup_state::InFrontMatter, kFence, 0)},
        {L"----", mayStart,
          "....", 0},
        {L"text", mayStart,
          "....", 0},
        {L"<p>---", mayStart,
          "PGP...", 0},
    });

    // The fence Lang's own state goes on from line to line.
    Lang scripted = HtmlLang();
    scripted.EmbeddedLangs.back() = ScriptLang();
    letters = RunDocument(Markup(scripted), {L"---", L"var /* a", L"b */ var", L"---", L"var"}, mayStart, &end);
    EXPECT_EQ(letters, (std::vector<std::string>{"ppp", "KKK.cccc", "cccc.KKK", "ppp", "..."}));
    EXPECT_EQ(end, 0u);
    // A closing fence ends the front matter even inside an open comment of the fence Lang.
    letters = RunDocument(Markup(scripted), {L"---", L"/* a", L"---", L"var"}, mayStart, &end);
    EXPECT_EQ(letters, (std::vector<std::string>{"ppp", "cccc", "ppp", "..."}));
    EXPECT_EQ(end, 0u);

    // Without an embedded Lang for the fence, front matter lines are left plain.
    Lang bare = HtmlLang();
    bare.EmbeddedLangs.back() = nullptr;
    ExpectCases(Markup(bare), {
        {L"a: <b>", Make(markup_state::InFrontMatter, kFence, 0),
          "......", Make(markup_state::InFrontMatter, kFence, 0)},
    });
}

TEST(MarkupMode, EmbeddingNumbersPast255AreNotEntered)
{
    Lang lang;
    lang.Mode = ModeMarkup;
    // 300 tag pairs take embeddings 1 to 300, the PI takes 301 and the fence 302. Only numbers up
    // to 255 fit the state's byte: t254 is 255 and is entered, while t255, the PI and the fence
    // keep plain content and state 0.
    constexpr int kPairs = 300;
    for (int i = 0; i < kPairs; ++i) lang.EmbedTag.push_back({L"t" + std::to_wstring(i), L"js"});
    lang.EmbedPi = {{L"php", L"js"}};
    lang.EmbedFence = L"yaml";
    for (int i = 0; i < kPairs + 2; ++i) lang.EmbeddedLangs.push_back(ScriptLang());
    ExpectCases(Markup(lang), {
        {L"<t10>var", 0,
          "PGGGPKKK", Make(markup_state::Embedded, 11, 0)},
        {L"<t254>var", 0,
          "PGGGGPKKK", Make(markup_state::Embedded, 255, 0)},
        {L"<t255>var", 0,
          "PGGGGP...", 0},
        {L"<t299>var", 0,
          "PGGGGP...", 0},
        {L"<?php var ?>", 0,
          "pppppppppppp", 0},
        {L"---", markup_state::FrontMatterMayStart,
          "...", 0},
    });
}

TEST(MarkupMode, OutOfRangeStatesAreText)
{
    const Lang lang = HtmlLang();
    Lang noFence = HtmlLang();
    // Without a fence name, '---' cannot open front matter.
    noFence.EmbedFence.clear();
    // Kind 12 lies past the last kind and embedding 0 names nothing, so those lines start as text.
    // From embedding 200, past the five entries, the content takes the processing-instruction
    // letter up to '?>'.
    ExpectCases(Markup(lang), {
        {L"x<p>", 12,
          ".PGP", 0},
        {L"x</p>", Make(markup_state::Embedded, 0, 5),
          ".PPGP", 0},
        // An embedding beyond the Lang's lists has no Lang and no element name.
        {L"a?>b", Make(markup_state::Embedded, 200, 0),
          "ppp.", 0},
    });
    ExpectCases(Markup(noFence), {
        {L"---", markup_state::FrontMatterMayStart,
          "...", 0},
    });
}

TEST(MarkupMode, HostileLinesAreLinear)
{
    const Lang lang = HtmlLang();
    const auto markup = Markup(lang);
    // Each line repeats an opener or a near-closer without its end; ExpectLinear times both passes
    // on about 25,000 and 400,000 characters.
    ExpectLinear("brackets", markup, [](size_t n) { return std::wstring(n, L'['); });
    ExpectLinear("open tags", markup, [](size_t n) { return Repeat(L"<a", n / 2); });
    ExpectLinear("backtick runs", markup, [](size_t n) { return GrowingBacktickRuns(n); });
    ExpectLinear("quotes", markup, [](size_t n) { return L"<a " + std::wstring(n, L'"'); });
    ExpectLinear("quotes in text", markup, [](size_t n) { return std::wstring(n, L'"'); });
    ExpectLinear("ampersands", markup, [](size_t n) { return std::wstring(n, L'&'); });
    ExpectLinear("comment openers", markup, [](size_t n) { return Repeat(L"<!--", n / 4); });
    ExpectLinear("declarations", markup, [](size_t n) { return L"<!" + Repeat(L"[<!>", n / 4); });
    ExpectLinear("script closers", markup, [](size_t n) { return L"<script>" + Repeat(L"</scrip", n / 7); });
    ExpectLinear("script tags", markup, [](size_t n) { return Repeat(L"<script></script>", n / 17); });
    ExpectLinear("scripts of quotes", markup, [](size_t n) { return L"<script>" + std::wstring(n, L'\''); });
    ExpectLinear("php of slashes", markup, [](size_t n) { return L"<?php " + Repeat(L"x = /", n / 5); });
    // Each script holds a regular expression that its content ends before closing.
    Lang regexHtml = HtmlLang();
    const auto regexScript = ScriptLang();
    regexScript->RegexLiterals = true;
    // Entry 0 is the script tag's Lang, so only script content gets RegexLiterals.
    regexHtml.EmbeddedLangs[0] = regexScript;
    ExpectLinear("scripts of unclosed expressions", Markup(regexHtml),
                 [](size_t n) { return Repeat(L"<script>/[</script>", n / 19); });
}

} // namespace
} // namespace orlix::test
