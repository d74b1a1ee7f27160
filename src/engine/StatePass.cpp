#include "engine/StatePass.h"

#include "defs/CharSet.h"
#include "engine/CharScan.h"
#include "engine/CodeMode.h"
#include "engine/CsvMode.h"
#include "engine/MarkdownMode.h"
#include "engine/MarkupMode.h"
#include "engine/Tokenizer.h"
#include "uilang/AsciiCase.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace orlix {

namespace {

constexpr LineState kCodeStateMask = 0xFFFF;  // code and ini carry a code-mode state

bool MarkerAt(const wchar_t* line, int length, int pos, const std::wstring& marker)
{
    return !marker.empty() && marker.size() <= static_cast<size_t>(length - pos) &&
           std::wstring_view(line + pos, marker.size()) == marker;
}

// The rules of one mode for the pass, for a line's start state s:
//   Stops(s, stops): true when a line that holds none of the stops ends in s again, and then a
//     stop can change the state only where At says so;
//   At(line, length, pos, s): whether the stop at pos may change the state of its line;
//   Step(line, length, s): the state at the end of the line.

// The code-mode state of a line changes only where a comment or string that goes on past the
// line end opens, or where the open one closes (or nests).
class CodeRules {
public:
    explicit CodeRules(const Lang& lang) : lang_(lang)
    {
        const auto add = [&](const WordList& markers, bool anyCase) {
            for (const std::wstring& m : markers) {
                if (m.empty()) continue;
                openers_.Add(m[0]);
                // A marker that starts with a letter matches in any ASCII case.
                if (anyCase) {
                    openers_.Add(AsciiLower(m[0]));
                    openers_.Add(AsciiUpper(m[0]));
                }
            }
        };
        add(lang.BlockCommentStarts, true);
        add(lang.VerbatimString, false);
        add(lang.MultilineStringStarts, false);
    }

    bool Stops(LineState s, const StopChars*& stops)
    {
        using namespace code_state;
        if (s == 0) {
            stops = &openers_;
            return true;
        }
        if (s > kCodeStateMask) return false;
        if (s != cached_) {
            cached_ = s;
            cachedStops_ = StopChars();
            cachedFixed_ = false;
            const std::wstring* close = Closer(s);
            const std::wstring* nested = close && KindOf(s) == BlockComment && lang_.NestedComments
                                             ? &lang_.BlockCommentStarts[IndexOf(s)]
                                             : nullptr;
            if (close && !close->empty() && !(nested && nested->empty()) &&
                (KindOf(s) != BlockComment || Make(BlockComment, IndexOf(s), std::max<std::uint32_t>(DepthOf(s), 1)) == s)) {
                cachedStops_.Add((*close)[0]);
                if (nested) cachedStops_.Add((*nested)[0]);
                cachedFixed_ = true;
            }
        }
        stops = &cachedStops_;
        return cachedFixed_;
    }

    bool At(const wchar_t* line, int length, int pos, LineState s) const
    {
        if (s == 0) return OpensAt(line, length, pos);
        const std::wstring* close = Closer(s);
        if (close && MarkerAt(line, length, pos, *close)) return true;
        return code_state::KindOf(s) == code_state::BlockComment && lang_.NestedComments &&
               MarkerAt(line, length, pos, lang_.BlockCommentStarts[code_state::IndexOf(s)]);
    }

    // The end state of a line when it follows from start alone (a code-mode state); false when
    // the line must be tokenized.
    bool EndState(const wchar_t* line, int length, LineState start, LineState& end) const
    {
        using namespace code_state;
        if (start == 0) {
            for (int i = 0; i < length; ++i)
                if (OpensAt(line, length, i)) return false;
            end = 0;
            return true;
        }
        if (length == 0) {
            end = start;  // nothing is read
            return true;
        }
        const std::wstring* close = Closer(start);
        if (!close) return false;
        for (int i = 0; i < length; ++i)
            if (At(line, length, i, start)) return false;
        end = KindOf(start) == BlockComment ? Make(BlockComment, IndexOf(start), std::max<std::uint32_t>(DepthOf(start), 1))
                                            : start;
        return true;
    }

    LineState Step(const wchar_t* line, int length, LineState s) const
    {
        LineState end = 0;
        if (EndState(line, length, s & kCodeStateMask, end)) return end;
        TokenizeLine(lang_, line, length, s, nullptr);
        return s;
    }

private:
    // What ends the comment or string open in s (a one-character closer for a verbatim string);
    // null when s opens nothing the Lang knows.
    const std::wstring* Closer(LineState s) const
    {
        using namespace code_state;
        const std::uint32_t index = IndexOf(s);
        switch (KindOf(s)) {
        case BlockComment:
            if (index >= lang_.BlockCommentStarts.size()) return nullptr;
            return index < lang_.BlockCommentEnds.size() ? &lang_.BlockCommentEnds[index] : &lang_.BlockCommentStarts[index];
        case MultilineString:
            return index < lang_.MultilineStringEnds.size() ? &lang_.MultilineStringEnds[index] : nullptr;
        case VerbatimString: {
            if (index >= lang_.VerbatimString.size()) return nullptr;
            const std::wstring& open = lang_.VerbatimString[index];
            if (open.empty()) return nullptr;
            if (verbatimIndex_ != index) {
                verbatimIndex_ = index;
                verbatimClose_.assign(1, open.back());
            }
            return &verbatimClose_;
        }
        default:
            return nullptr;
        }
    }

    bool OpensAt(const wchar_t* line, int length, int pos) const
    {
        const auto size = static_cast<size_t>(length);
        const auto at = static_cast<size_t>(pos);
        for (const std::wstring& m : lang_.BlockCommentStarts)
            if (lang_.MatchFixedAt(line, size, at, m)) return true;
        for (const auto* list : {&lang_.VerbatimString, &lang_.MultilineStringStarts})
            for (const std::wstring& m : *list)
                if (MarkerAt(line, length, pos, m)) return true;
        return false;
    }

    const Lang& lang_;
    StopChars openers_;
    LineState cached_ = 0;
    StopChars cachedStops_;
    bool cachedFixed_ = false;
    mutable std::uint32_t verbatimIndex_ = ~0u;
    mutable std::wstring verbatimClose_;
};

// Markup: a kind that only a few characters can end keeps its state on a line without them;
// embedded content also keeps its language's state on a line without that language's stops.
class MarkupRules {
public:
    explicit MarkupRules(const Lang& lang) : lang_(lang), embedded_(lang.EmbeddedLangs.size())
    {
        const auto make = [](StopChars& stops, std::wstring_view chars) {
            for (const wchar_t c : chars) stops.Add(c);
        };
        make(text_, L"<");
        make(tag_, L">\"'");
        make(double_, L"\"");
        make(single_, L"'");
        make(closed_, L">");
        make(declaration_, L"[>");
        make(subset_, L"]");
    }

    bool Stops(LineState s, const StopChars*& stops)
    {
        using namespace markup_state;
        switch (KindOf(s)) {
        case InText: stops = &text_; return s == 0;
        case InTag: stops = &tag_; return true;
        case DoubleQuoted: stops = &double_; return true;
        case SingleQuoted: stops = &single_; return true;
        case InComment:
        case InCData:
        case InProcessing: stops = &closed_; return true;
        case InDeclaration: stops = &declaration_; return true;
        case InDeclarationSubset: stops = &subset_; return true;
        case Embedded: return EmbeddedStops(s, stops);
        default: return false;
        }
    }

    bool At(const wchar_t*, int, int, LineState) const { return true; }

    LineState Step(const wchar_t* line, int length, LineState s)
    {
        using namespace markup_state;
        if (KindOf(s) == Embedded) {
            LineState end = 0;
            if (EmbeddedEnd(line, length, s, end)) return end;
        }
        MarkupEndState(lang_, line, length, s);
        return s;
    }

private:
    // The embedded Lang of an embedding number, or null (content of no language).
    CodeRules* EmbeddedRules(std::uint32_t embedding, bool& element)
    {
        const size_t i = embedding - 1;
        element = i < lang_.EmbedTag.size();
        if (i >= embedded_.size() || !lang_.EmbeddedLangs[i]) return nullptr;
        if (!embedded_[i]) embedded_[i] = std::make_unique<CodeRules>(*lang_.EmbeddedLangs[i]);
        return embedded_[i].get();
    }

    bool EmbeddedStops(LineState s, const StopChars*& stops)
    {
        using namespace markup_state;
        if (EmbeddingOf(s) == 0) return false;
        if (s != cached_) {
            cached_ = s;
            cachedStops_ = StopChars();
            bool element = false;
            CodeRules* code = EmbeddedRules(EmbeddingOf(s), element);
            const StopChars* codeStops = nullptr;
            cachedFixed_ = !code || code->Stops(EmbeddedStateOf(s), codeStops);
            // An element closes at "</name", anything else at "?>"; the code's own stops are
            // not told apart from them.
            if (cachedFixed_) {
                cachedStops_ = codeStops ? *codeStops : StopChars();
                cachedStops_.Add(element ? L'<' : L'?');
            }
        }
        stops = &cachedStops_;
        return cachedFixed_;
    }

    // Embedded content that does not close on the line: its language decides.
    bool EmbeddedEnd(const wchar_t* line, int length, LineState state, LineState& end)
    {
        using namespace markup_state;
        const std::uint32_t embedding = EmbeddingOf(state);
        if (embedding == 0) return false;
        bool element = false;
        const CodeRules* code = EmbeddedRules(embedding, element);
        if (std::wstring_view(line, static_cast<size_t>(length)).find(element ? L'<' : L'?') != std::wstring_view::npos)
            return false;
        LineState codeEnd = EmbeddedStateOf(state);
        if (code && !code->EndState(line, length, EmbeddedStateOf(state), codeEnd)) return false;
        end = Make(Embedded, embedding, codeEnd);
        return true;
    }

    const Lang& lang_;
    std::vector<std::unique_ptr<CodeRules>> embedded_;  // made for the embeddings a text enters
    StopChars text_, tag_, double_, single_, closed_, declaration_, subset_;
    LineState cached_ = 0;
    StopChars cachedStops_;
    bool cachedFixed_ = false;
};

// The pass over the lines: from a state whose stops are known, the text is scanned for the next
// stop across line ends, and the lines before it keep the state; the line of a stop that may
// change it is stepped alone.
// The end of a line without its break.
size_t LineEnd(const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, size_t line)
{
    if (line + 1 >= count) return length;
    size_t stop = starts[line + 1] - 1;  // the break's last character
    if (stop > starts[line] && text[stop] == L'\n' && text[stop - 1] == L'\r') --stop;
    return stop;
}

template <typename Rules>
void RunLines(Rules& rules, const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count,
              LineState state, std::vector<LineState>& states)
{
    const auto lineEnd = [&](size_t line) { return LineEnd(text, length, starts, count, line); };
    size_t line = 0;
    while (line < count) {
        const StopChars* stops = nullptr;
        if (rules.Stops(state, stops)) {
            for (size_t from = starts[line];;) {
                const size_t at = stops->Find(text, from, length);
                while (line + 1 < count && starts[line + 1] <= at) {
                    states.push_back(state);
                    ++line;
                }
                if (at >= length) {
                    states.push_back(state);  // the last line
                    return;
                }
                const size_t begin = starts[line];
                const int n = static_cast<int>(lineEnd(line) - begin);
                if (at - begin < static_cast<size_t>(n) && rules.At(text + begin, n, static_cast<int>(at - begin), state))
                    break;
                from = at + 1;
            }
        }
        states.push_back(state);
        const size_t begin = starts[line];
        state = rules.Step(text + begin, static_cast<int>(lineEnd(line) - begin), state);
        ++line;
    }
}

// Markdown: only a line with a fence character where a fence would start opens or closes a
// fence, and that place is among the first characters of a line: the rest is not read. A line
// is bounded by the next one's start, its break included, which holds neither a blank nor a
// fence character.
void MarkdownLines(const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, LineState state,
                   std::vector<LineState>& states)
{
    for (size_t line = 0; line < count; ++line) {
        states.push_back(state);
        const size_t begin = starts[line];
        const bool last = line + 1 >= count;
        const int bound = static_cast<int>((last ? length : starts[line + 1]) - begin);
        const wchar_t* at = text + begin;
        if (!FenceAt(at, bound, FenceStart(at, bound))) {
            if (!markdown_state::InFence(state)) state = 0;
            continue;
        }
        TokenizeMarkdown(at, static_cast<int>(LineEnd(text, length, starts, count, line) - begin), state, nullptr);
    }
}

// Csv: each quote turns the quoted flag over, a doubled one inside a field twice, so the flag at
// a line's end follows from the number of its quotes, and only a field still open keeps a column.
// The quotes are found across lines, so that a line without one costs nothing but its start.
void CsvLines(const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, LineState state,
              std::vector<LineState>& states)
{
    StopChars quote;
    quote.Add(L'"');
    size_t next = quote.Find(text, 0, length);
    for (size_t line = 0; line < count; ++line) {
        states.push_back(state);
        const size_t end = line + 1 < count ? starts[line + 1] : length;
        unsigned quotes = 0;
        for (; next < end; next = quote.Find(text, next + 1, length)) ++quotes;
        using namespace csv_state;
        const bool quoted = IsQuoted(state) != ((quotes & 1) != 0);
        if (!quoted) {
            state = Make(SeparatorBits(state), false, 0);
        } else if (quotes > 0 || Make(SeparatorBits(state), true, ColumnOf(state) % kColumnWrap) != state) {
            const size_t begin = starts[line];
            TokenizeCsv(text + begin, static_cast<int>(LineEnd(text, length, starts, count, line) - begin), state, nullptr);
        }
    }
}

} // namespace

void AppendLineStartStates(const Lang& lang, const wchar_t* text, size_t length, const std::uint32_t* starts,
                           size_t count, std::vector<LineState>& states)
{
    const LineState initial = InitialLineState(lang, text, length);
    switch (lang.Mode) {
    case ModeDiff:
        // Diff lines carry nothing.
        if (count > 0) states.push_back(initial);
        if (count > 1) states.insert(states.end(), count - 1, 0);
        return;
    case ModeMarkdown:
        MarkdownLines(text, length, starts, count, initial, states);
        return;
    case ModeCsv:
        CsvLines(text, length, starts, count, initial, states);
        return;
    case ModeMarkup: {
        MarkupRules rules(lang);
        RunLines(rules, text, length, starts, count, initial, states);
        return;
    }
    default: {
        // Code and ini: an ini line that starts outside a comment or string changes its state
        // only through the code rules of its value.
        CodeRules rules(lang);
        RunLines(rules, text, length, starts, count, initial, states);
        return;
    }
    }
}

} // namespace orlix
