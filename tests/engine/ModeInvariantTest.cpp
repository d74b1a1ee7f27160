// Every mode over random lines made of the characters its rules react to: the state-only pass
// ends in the styled pass's state, styles stay in range and inside the line, and no state,
// however odd, makes a tokenizer misbehave.
#include "ModeTesting.h"

#include "engine/CsvMode.h"
#include "engine/DiffMode.h"
#include "engine/IniMode.h"
#include "engine/MarkdownMode.h"
#include "engine/MarkupMode.h"

#include <memory>
#include <random>

namespace orlix::test {
namespace {

// Written just before and just after the line's slots; a changed guard means the tokenizer wrote
// outside the line.
constexpr std::uint8_t kGuard = 0xEE;  // no Style has this value

// Rules that react to many of the alphabet's characters: two line comments, a start-of-line
// comment, '<!--' as a block comment, nested comments, template strings and regular expressions.
std::shared_ptr<Lang> CodeLang()
{
    auto lang = std::make_shared<Lang>();
    lang->LineComment = {L"//", L";"};
    lang->LineCommentAtStart = {L"#"};
    lang->BlockCommentStarts = {L"/*", L"<!--"};
    lang->BlockCommentEnds = {L"*/", L"-->"};
    lang->MultilineStringStarts = {L"\"\"\"", L"`"};
    lang->MultilineStringEnds = {L"\"\"\"", L"`"};
    lang->String = L"\"'";
    lang->Escape = L'\\';
    lang->Operators = L"=<>/*-+:";
    lang->Keys = 1;
    lang->RegexLiterals = true;
    lang->NestedComments = true;
    lang->WordStyles[L"a"] = Style::Keyword;
    return lang;
}

struct ModeUnderTest {
    const char* name;
    LineTokenizer tokenize;
};

// Runs 400 documents of 12 random lines, each 0 to 30 characters long. Every line goes through the
// styled pass and the state-only pass from the same state, and the styled end state starts the
// next line.
void CheckRandomDocuments(const ModeUnderTest& mode, std::uint32_t seed)
{
    SCOPED_TRACE(mode.name);
    std::mt19937 random(seed);
    const std::wstring alphabet = L"  aA1_*`~#-+>|[]()!<>/\\\"'=;:?&.,\t{}$x";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> size(0, 30);
    std::uniform_int_distribution<LineState> anyState;
    for (int doc = 0; doc < 400; ++doc) {
        // Half the documents start from an arbitrary state, as a corrupted caller might pass.
        LineState state = doc % 2 ? anyState(random) : 0;
        for (int lineNo = 0; lineNo < 12; ++lineNo) {
            std::wstring line(size_t(size(random)), L' ');
            for (wchar_t& c : line) c = alphabet[pick(random)];
            // One guard slot on each side; the tokenizer gets a pointer past the first.
            std::vector<std::uint8_t> styles(line.size() + 2, kGuard);
            std::fill(styles.begin() + 1, styles.end() - 1, 0);
            LineState styled = state, bare = state;
            mode.tokenize(line.data(), int(line.size()), styled, styles.data() + 1);
            mode.tokenize(line.data(), int(line.size()), bare, nullptr);
            const std::string text(line.begin(), line.end());
            ASSERT_EQ(styled, bare) << text << " from state " << state;
            ASSERT_EQ(styles.front(), kGuard) << text;
            ASSERT_EQ(styles.back(), kGuard) << text;
            // Every written style must be a real Style value, below kStyleCount.
            for (size_t i = 1; i + 1 < styles.size(); ++i) ASSERT_LT(styles[i], kStyleCount) << text;
            state = styled;
        }
    }
}

TEST(ModeInvariant, StateOnlyPassMatchesStyledPassInEveryMode)
{
    // A copy of CodeLang's rules, run in ini mode.
    Lang ini = std::move(*CodeLang());
    ini.Mode = ModeIni;
    ini.KeyChars = L"=:";
    Lang markup;
    markup.Mode = ModeMarkup;
    markup.EmbedTag = {{L"a", L"code"}, {L"b", L"none"}};
    markup.EmbedPi = {{L"x", L"code"}};
    markup.EmbedFence = L"code";
    // Embeddings 1 to 4: tag a, tag b (no Lang, so plain content), PI x and the fence.
    markup.EmbeddedLangs = {CodeLang(), nullptr, CodeLang(), CodeLang()};

    // TokenizeDiff takes no state, so its wrapper sets the state to 0; markdown and csv already
    // have the tokenizer's signature.
    const std::vector<ModeUnderTest> modes = {
        {"ini", [&ini](const wchar_t* l, int n, LineState& s, std::uint8_t* b) { TokenizeIni(ini, l, n, s, b); }},
        {"markup", [&markup](const wchar_t* l, int n, LineState& s, std::uint8_t* b) { TokenizeMarkup(markup, l, n, s, b); }},
        {"diff", [](const wchar_t* l, int n, LineState& s, std::uint8_t* b) { TokenizeDiff(l, n, b); s = 0; }},
        {"markdown", TokenizeMarkdown},
        {"csv", TokenizeCsv},
    };
    // Each mode gets its own seed, 1 to 5, so a failure repeats with the same lines.
    std::uint32_t seed = 1;
    for (const ModeUnderTest& mode : modes) CheckRandomDocuments(mode, seed++);
}

} // namespace
} // namespace orlix::test
