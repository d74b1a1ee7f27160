// The tokenizer frame: dispatch by mode with its state handling, the first line's state, and
// the [Lines] overlay.
#include "StyleLetters.h"
#include "defs/DefinitionRegistry.h"
#include "defs/LinkRules.h"
#include "engine/CodeMode.h"
#include "engine/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlix {
namespace {

using test::StyleLetters;

// Tok tokenizes the line twice from the same start state, once filling a style buffer (through
// TokenizeLineWithRules when rules is set) and once with nullptr. The EXPECT_EQ requires both end
// states to match, so skipping the styles must never change the state a line hands on. It returns
// the styles as letters and the styled end state.
std::pair<std::string, LineState> Tok(const Lang& lang, const std::wstring& line, LineState state,
                                      bool rules = false)
{
    // One zeroed style byte per character; the tokenizer overwrites the ones it styles.
    std::vector<std::uint8_t> styles(line.size(), 0);
    LineState styled = state, bare = state;
    (rules ? TokenizeLineWithRules : TokenizeLine)(lang, line.c_str(), int(line.size()), styled, styles.data());
    TokenizeLine(lang, line.c_str(), int(line.size()), bare, nullptr);
    EXPECT_EQ(styled, bare);
    return {StyleLetters(styles), styled};
}

Lang CodeLang()
{
    Lang lang;
    lang.BlockCommentStarts = {L"/*"};
    lang.BlockCommentEnds = {L"*/"};
    lang.String = L"\"";
    lang.Operators = L"=";
    lang.WordStyles[L"if"] = Style::Keyword;
    return lang;
}

TEST(TokenizeLine, CodeIgnoresHighBitsAndMarksLinks)
{
    Lang lang = CodeLang();
    const LineState open = code_state::Make(code_state::BlockComment, 0, 1);
    EXPECT_EQ(Tok(lang, L"x */ if", open | 0xABCD0000u), (std::pair<std::string, LineState>{"cccc.KK", 0}));
    EXPECT_EQ(Tok(lang, L"/* x", 0xFFFF0000u).second, open);

    // Links come from the rules resolved into the Lang, not from the registry's current ones.
    EXPECT_EQ(Tok(lang, L"http://a", 0).first, "........");
    Lang own = CodeLang();  // made by hand: its own rules alone
    own.Links = {L"http://"};
    own.HasOwnLinks = true;
    EXPECT_EQ(Tok(own, L"x http://a", 0).first, "..LLLLLLLL");
    Lang global;
    global.Links = {L"http://"};
    global.HasOwnLinks = true;
    lang.ResolvedLinks = ResolveLinkRules(lang, global);
    GetRegistry().GlobalLang.Links = {L"ftp://"};
    GetRegistry().GlobalLang.HasOwnLinks = true;
    EXPECT_EQ(Tok(lang, L"\"http://a\" /* http://b ftp://c", 0).first, "SLLLLLLLLS.cccLLLLLLLLcccccccc");
    Lang diff;
    diff.Mode = ModeDiff;
    // Diff mode ends every line in state 0, even when it starts from all bits set.
    EXPECT_EQ(Tok(diff, L"+http://a", 0xFFFFFFFFu).second, 0u);  // diff: no links, state 0
    // Even with resolved rules copied in, diff mode marks no links.
    diff.ResolvedLinks = lang.ResolvedLinks;
    EXPECT_EQ(Tok(diff, L"+http://a", 0).first.find('L'), std::string::npos);
    GetRegistry().GlobalLang = Lang();
}

TEST(TokenizeLine, IniPassesOnlyTheLowHalf)
{
    Lang ini = CodeLang();
    ini.Mode = ModeIni;
    ini.KeyChars = L"=";
    const LineState open = code_state::Make(code_state::BlockComment, 0, 1);
    // Ini hands only the low half to the code tokenizer: the 0x1234 high bits vanish and the
    // result is exactly open.
    const auto r = Tok(ini, L"key = /* open", 0x12340000u);
    EXPECT_EQ(r.second, open);
    EXPECT_EQ(Tok(ini, L"still */", open | 0x55550000u).second, 0u);
}

TEST(TokenizeLine, WholeStateModes)
{
    // Csv, markdown and markup take and give the whole state, high bits included.
    Lang csv;
    csv.Mode = ModeCsv;
    // CSV keeps the separator character in bits 24 and up.
    const LineState semicolon = LineState(L';') << 24;
    EXPECT_EQ(Tok(csv, L"a;b;c", semicolon).second >> 24, LineState(L';'));
    EXPECT_EQ(Tok(csv, L"a;b;c", semicolon).first, Tok(csv, L"a;b;c", semicolon).first);
    // The separator drives the styling: "a;b" styles differently under ',' than under ';'.
    EXPECT_NE(Tok(csv, L"a;b", semicolon).first, Tok(csv, L"a;b", LineState(L',') << 24).first);
    Lang markdown;
    markdown.Mode = ModeMarkdown;
    // An opening fence leaves a nonzero state, a content line keeps it unchanged, and a closing
    // fence returns to 0.
    const LineState fence = Tok(markdown, L"```", 0).second;
    EXPECT_NE(fence, 0u);
    EXPECT_EQ(Tok(markdown, L"code", fence).second, fence);
    EXPECT_EQ(Tok(markdown, L"```", fence).second, 0u);
    Lang markup;
    markup.Mode = ModeMarkup;
    // An unclosed markup comment carries a nonzero state until "-->" clears it.
    const LineState inComment = Tok(markup, L"<!-- open", 0).second;
    EXPECT_NE(inComment, 0u);
    EXPECT_EQ(Tok(markup, L"-->", inComment).second, 0u);
}

TEST(InitialLineState, CsvSeparatorAndMarkupFrontMatter)
{
    Lang csv;
    csv.Mode = ModeCsv;
    // The expected separator for each text. Only the first record is counted, up to a line break
    // outside quotes; quoted text such as "a;b;c" is skipped. The most frequent candidate wins. On
    // a tie, ',' beats ';' and '\t', and '\t' beats '|'. Text with no candidate, including an
    // empty string, gives ','.
    const std::pair<const wchar_t*, wchar_t> cases[] = {
        {L"a;b;c,d", L';'},     {L"a,b;c;d", L';'},   {L"a;b,c", L','},        {L"a\tb\tc,d;e", L'\t'},
        {L"a\tb,c", L','},      {L"a|b|c,d", L'|'},   {L"a|b\tc", L'\t'},      {L"abc", L','},
        {L"", L','},            {L"\"a;b;c\",d", L','}, {L"\"x\ny;z;w\";q", L';'}, {L"a,b\nc;d;e;f", L','},
        {L"a;b\r\nc,d,e", L';'}, {L"a|b|c|d,e;f\tg", L'|'},
    };
    for (const auto& [text, separator] : cases) {
        const std::wstring t = text;
        EXPECT_EQ(InitialLineState(csv, t.c_str(), t.size()), LineState(separator) << 24)
            << std::string(t.begin(), t.end());
    }
    // Null text of length 0 also falls back to ','.
    EXPECT_EQ(InitialLineState(csv, nullptr, 0), LineState(L',') << 24);
    // Only the first 8192 characters are read.
    std::wstring longHeader(9000, L'x');
    longHeader += L";;;;";
    // The four ';' sit past character 9000, beyond the scanned prefix, so no candidate is seen and
    // ',' wins.
    EXPECT_EQ(InitialLineState(csv, longHeader.c_str(), longHeader.size()), LineState(L',') << 24);

    Lang markup;
    markup.Mode = ModeMarkup;
    EXPECT_EQ(InitialLineState(markup, L"x", 1), 0u);
    markup.EmbedFence = L"YAML";
    // A markup language with an EmbedFence starts its first line in state 10 instead of 0.
    EXPECT_EQ(InitialLineState(markup, L"x", 1), 10u);
    EXPECT_EQ(InitialLineState(CodeLang(), L"x", 1), 0u);
}

TEST(LineRules, StyleAndOverlay)
{
    Lang log;
    log.CaseSensitive = false;
    log.String = L"\"";
    log.Operators = L":-";
    log.LineStyles[L"error"] = Style::Removed;
    log.LineStyles[L"warn"] = Style::Changed;
    const std::wstring line = L"2024-01-01 12:00 ERROR disk full";
    // "ERROR" matches the "error" rule because CaseSensitive is false.
    EXPECT_EQ(log.LineRuleStyle(line.c_str(), int(line.size())), Style::Removed);
    log.LineScan = 10;
    // With LineScan 10 only "2024-01-01" is searched; ERROR starts at index 17, so no rule matches
    // and the result is -1.
    EXPECT_EQ(log.LineRuleStyle(line.c_str(), int(line.size())), -1);
    log.LineScan = 19;  // the word starts before the limit and runs past it
    EXPECT_EQ(log.LineRuleStyle(line.c_str(), int(line.size())), Style::Removed);
    log.LineScan = 0;   // the whole line
    EXPECT_EQ(log.LineRuleStyle(line.c_str(), int(line.size())), Style::Removed);
    const std::wstring sub = L"xerror warn_x warn";  // whole words only, '_' belongs to words
    // "xerror" and "warn_x" are not whole words, so the final "warn" decides the style: Changed.
    EXPECT_EQ(log.LineRuleStyle(sub.c_str(), int(sub.size())), Style::Changed);
    log.CaseSensitive = true;
    EXPECT_EQ(log.LineRuleStyle(line.c_str(), int(line.size())), -1);
    log.CaseSensitive = false;
    log.LineScan = 120;

    // The overlay recolours Text, Operator and Punctuation only: strings and numbers keep theirs.
    log.NumberSeparators.clear();
    const auto r = Tok(log, L"warn: \"x\" 42", 0, true);
    // The line matches "warn": "warn: " and the space before the number take the overlay ('~'),
    // while the string keeps "SSS" and 42 keeps "NN".
    EXPECT_EQ(r.first, "~~~~~~SSS~NN");
    // Comments and links keep theirs too.
    log.LineComment = {L"//"};
    log.Links = {L"http://"};
    log.HasOwnLinks = true;
    log.ResolvedLinks = ResolveLinkRules(log, Lang());
    EXPECT_EQ(Tok(log, L"warn http://a.b // c", 0, true).first, "~~~~~LLLLLLLLLLccccc");
    // Without any LineStyles the rules path leaves plain text as '.'.
    EXPECT_EQ(Tok(Lang(), L"a b", 0, true).first, "...");
}

} // namespace
} // namespace orlix
