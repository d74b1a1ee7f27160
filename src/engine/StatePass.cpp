#include "engine/StatePass.h"

#include "defs/CharClass.h"
#include "defs/CharSet.h"
#include "engine/CharScan.h"
#include "engine/CodeMode.h"
#include "engine/CsvMode.h"
#include "engine/LiteralScanners.h"
#include "engine/MarkdownMode.h"
#include "engine/MarkupMode.h"
#include "engine/Tokenizer.h"
#include "uilang/AsciiCase.h"

#include <algorithm>
#include <iterator>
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
    // embedded: the lines are content of markup, tokenized by the code rules whatever the Lang's mode.
    explicit CodeRules(const Lang& lang, bool embedded = false) : lang_(lang), embedded_(embedded)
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
        if (embedded_) PlainRuns();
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
        return Tokenize(line, length, s);
    }

    // A line that holds a stop where At says it may change the state: EndState would find it.
    LineState Tokenize(const wchar_t* line, int length, LineState s) const
    {
        if (!embedded_) TokenizeLine(lang_, line, length, s, nullptr);
        else if (s == 0 && plainRuns_) return PlainEndState(line, length);
        else TokenizeCode(lang_, line, length, 0, s, nullptr);
        return s;
    }

private:
    // Whether a line that starts outside comments and strings can be stepped from special
    // character to special character: every rule of the tokenizer starts at one, or reads only
    // characters that are none (words, numbers, operators), so it reaches each special
    // character in the state in which it reaches it from the line start.
    void PlainRuns()
    {
        std::wstring special, atStart;
        const auto firsts = [](const WordList& markers, std::wstring& to) {
            for (const std::wstring& m : markers)
                if (!m.empty()) to += m[0];
        };
        for (const auto* list : {&lang_.BlockCommentStarts, &lang_.LineComment, &lang_.VerbatimString,
                                 &lang_.MultilineStringStarts})
            firsts(*list, special);
        openerStarts_ = special;
        // A quote that starts no opener nor a regular expression, nor the rules of a line's first
        // character, opens a string wherever it stands.
        std::wstring quotes;
        for (const wchar_t c : lang_.String.Text())
            if (special.find(c) == std::wstring::npos && !(c == L'/' && lang_.RegexLiterals)) quotes += c;
        firsts(lang_.LineCommentAtStart, atStart);
        if (!lang_.Preprocessor.empty()) atStart += lang_.Preprocessor[0];
        special += atStart;
        for (const CharSet* set : {&lang_.String, &lang_.Char, &lang_.VariablePrefix, &lang_.VariableEnclosed,
                                   &lang_.Annotation})
            special += set->Text();
        if (lang_.RegexLiterals) special += L'/';
        if (lang_.Escape == L'\\') special += L'\\';
        // A word, a number or a hex prefix could run over a special character.
        std::wstring hex;
        for (const std::wstring& h : lang_.HexPrefix) hex += h;
        for (const wchar_t c : special)
            if (IsSpace(c) || IsLetterOrDigit(c) || lang_.IsWordChar(c) || c == L'.' || c == L'+' || c == L'-' ||
                lang_.NumberSeparators.Contains(c) || hex.find(c) != std::wstring::npos)
                return;
        special_ = special;
        for (const wchar_t c : special)
            if (std::find(specials_, specials_ + specialCount_, c) == specials_ + specialCount_ && specialCount_ < kMaxSpecials)
                specials_[specialCount_++] = static_cast<char>(c);
        // Too many to compare side by side, or one not below 0x80.
        if (specialCount_ == kMaxSpecials ||
            std::any_of(special.begin(), special.end(), [](wchar_t c) { return c >= 0x80; }))
            specialCount_ = 0;
        atStart_ = atStart;
        for (const wchar_t c : atStart) quotes.erase(std::remove(quotes.begin(), quotes.end(), c), quotes.end());
        plainQuotes_ = quotes;
        plainRuns_ = true;
    }

    // The end state of a line that starts in state 0, its strings and unnested comments stepped
    // here; the tokenizer takes over at any other special character, from where it stands.
    LineState PlainEndState(const wchar_t* line, int length) const
    {
        using namespace code_state;
        int start = 0;  // where the tokenizer takes over
        for (int p = 0;;) {
            p = NextSpecial(line, p, length);
            if (p >= length) return 0;
            const wchar_t c = line[p];
            if (plainQuotes_.Contains(c)) {
                p = ScanQuoted(line, length, p + 1, std::wstring_view(&c, 1), lang_.Escape, lang_.QuoteDoubling, nullptr);
                if (p < 0) return 0;  // a string never goes on in the next line
                continue;
            }
            // The rules of a line's first character.
            if (atStart_.Contains(c) && SkipSpaces(line, length, 0) == p) break;
            const CodeOpener opener = openerStarts_.Contains(c) ? CodeOpenerAt(lang_, line, length, p) : CodeOpener();
            if (opener.kind == CodeOpener::Line) return 0;
            const std::wstring* close = opener.kind == CodeOpener::Block && !lang_.NestedComments ? BlockCloser(opener.index) : nullptr;
            if (close && !close->empty() && opener.index < kMaxField) {
                const size_t from = static_cast<size_t>(p) + opener.length;
                const size_t at = std::wstring_view(line + from, static_cast<size_t>(length) - from).find(*close);
                if (at == std::wstring_view::npos) return Make(BlockComment, static_cast<std::uint32_t>(opener.index), 1);
                p = static_cast<int>(from + at + close->size());
                continue;
            }
            // Taking over at p, the tokenizer would read p as the line's first character.
            start = atStart_.Contains(c) ? 0 : p;
            break;
        }
        LineState s = 0;
        TokenizeCode(lang_, line, length, start, s, nullptr);
        return s;
    }

    // The first special character of the line at or after p, or length; sixteen characters a step
    // while the special characters are few.
    int NextSpecial(const wchar_t* line, int p, int length) const
    {
        if (specialCount_ > 0) {
            for (; length - p >= static_cast<int>(AsciiBlock16::kSize); p += static_cast<int>(AsciiBlock16::kSize)) {
                const AsciiBlock16 block(line + p);
                unsigned hits = 0;
                for (int k = 0; k < specialCount_; ++k) hits |= block.Mask(specials_[k]);
                if (hits) return p + __builtin_ctz(hits);
            }
        }
        while (p < length && !special_.Contains(line[p])) ++p;
        return p;
    }

    // What ends block comment number blockIndex: its end marker, else its start marker again.
    const std::wstring* BlockCloser(size_t blockIndex) const
    {
        return blockIndex < lang_.BlockCommentEnds.size() ? &lang_.BlockCommentEnds[blockIndex]
                                                          : &lang_.BlockCommentStarts[blockIndex];
    }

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
    const bool embedded_;
    bool plainRuns_ = false;
    // For plain runs: the special characters, those of the openers, the quotes that open a
    // string anywhere, and the special characters of a line's first character's rules.
    CharSet special_, openerStarts_, plainQuotes_, atStart_;
    static constexpr int kMaxSpecials = 9;
    char specials_[kMaxSpecials] = {};  // the special characters, when fewer than kMaxSpecials, all below 0x80
    int specialCount_ = 0;
    StopChars openers_;
    LineState cached_ = 0;
    StopChars cachedStops_;
    bool cachedFixed_ = false;
    mutable std::uint32_t verbatimIndex_ = ~0u;
    mutable std::wstring verbatimClose_;
};

// The end of a line without its break.
size_t LineEnd(const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, size_t line)
{
    if (line + 1 >= count) return length;
    size_t stop = starts[line + 1] - 1;  // the break's last character
    if (stop > starts[line] && text[stop] == L'\n' && text[stop - 1] == L'\r') --stop;
    return stop;
}

// The line that holds pos, from line first on. The search gallops from first: the lines it looks
// for are near, and a search over the whole table would miss the cache at every step.
size_t LineAt(const std::uint32_t* starts, size_t first, size_t count, size_t pos)
{
    size_t low = first, step = 1;  // starts[low] <= pos
    while (low + step < count && starts[low + step] <= pos) {
        low += step;
        step *= 2;
    }
    const size_t high = std::min(count, low + step);
    return static_cast<size_t>(std::upper_bound(starts + low, starts + high, pos) - starts) - 1;
}

// The pass over the lines [first, count): from a state whose stops are known, the text is scanned
// for the next stop across line ends, and the lines before it keep the state; the line of a stop
// that may change it is stepped alone. Each line's start state goes to store; the answer is the
// state after the last line, which ends at length.
template <typename Rules, typename Store>
LineState RunLines(Rules& rules, const wchar_t* text, size_t length, const std::uint32_t* starts, size_t first,
                   size_t count, LineState state, Store&& store)
{
    const auto lineEnd = [&](size_t line) { return LineEnd(text, length, starts, count, line); };
    size_t line = first;
    while (line < count) {
        const StopChars* stops = nullptr;
        bool stopped = false;
        if (rules.Stops(state, stops)) {
            for (size_t from = starts[line]; !stopped;) {
                const size_t at = stops->Find(text, from, length);
                while (line + 1 < count && starts[line + 1] <= at) {
                    store(state);
                    ++line;
                }
                if (at >= length) {
                    store(state);  // the last line
                    return state;
                }
                const size_t begin = starts[line];
                const int n = static_cast<int>(lineEnd(line) - begin);
                stopped = at - begin < static_cast<size_t>(n) && rules.At(text + begin, n, static_cast<int>(at - begin), state);
                from = at + 1;
            }
        }
        store(state);
        const size_t begin = starts[line];
        const int n = static_cast<int>(lineEnd(line) - begin);
        state = stopped ? rules.Tokenize(text + begin, n, state) : rules.Step(text + begin, n, state);
        ++line;
    }
    return state;
}

// Markup: one scan over the whole text from each character that may change the state to the next,
// across line ends, for the markup states carry over them unchanged: '<' in text; '>' and the
// quotes in a tag; the quote that ends a value; the '>' of a comment's, character data's or an
// instruction's closer; '[', ']' and '>' in a declaration. The markers and names read at a stop
// hold no line break, so they match within the stop's line exactly as the tokenizer matches them.
// Embedded content runs to its closer, and its lines are stepped by the embedded language's
// rules; front matter, at the top, goes line by line through the tokenizer.
class MarkupScan {
    // The openers, and the closers before their '>'.
    static constexpr std::wstring_view kCommentOpen = kMarkupCommentOpen, kCDataOpen = kMarkupCDataOpen;
    static constexpr std::wstring_view kCommentClose = kMarkupCommentClose.substr(0, kMarkupCommentClose.size() - 1),
                                       kCDataClose = kMarkupCDataClose.substr(0, kMarkupCDataClose.size() - 1),
                                       kProcessingClose = kMarkupProcessingClose.substr(0, kMarkupProcessingClose.size() - 1);

public:
    MarkupScan(const Lang& lang, const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count,
               std::vector<LineState>& states)
        : lang_(lang), text_(text), length_(length), starts_(starts), count_(count), states_(states),
          embedded_(lang.EmbeddedLangs.size())
    {
        const auto make = [](StopChars& stops, std::wstring_view chars) {
            for (const wchar_t c : chars) stops.Add(c);
        };
        make(open_, L"<");
        make(declaration_, L"[>");
        make(subset_, L"]");
        make(question_, L"?");
        std::wstring first;
        for (const auto& pair : lang.EmbedTag)
            if (!pair.first.empty()) first += {AsciiLower(pair.first[0]), AsciiUpper(pair.first[0])};
        embedStarts_ = first;
        for (wchar_t c = 0; c < kAsciiUnits; ++c)
            tagStarts_[c] = c == L'!' || c == L'?' || embedStarts_.Contains(c) ? kOtherTag
                            : c == L'/' || IsMarkupNameChar(c)                  ? kPlainTag
                                                                                : kNoTag;
    }

    void Run(LineState initial)
    {
        if (count_ == 0) return;
        state_ = initial;
        const size_t first = states_.size();
        states_.resize(first + count_);
        out_ = states_.data() + first;
        out_[0] = state_;
        for (size_t pos = 0; pos < length_;) pos = InBlockKind() ? Blocks(pos) : Step(pos);
        Reach(length_);
    }

private:
    // The lines that start at or before pos start in the state before it.
    [[gnu::always_inline]] void Reach(size_t pos)
    {
        while (line_ + 1 < count_ && starts_[line_ + 1] <= pos) out_[++line_] = state_;
    }

    // The start of the line after line_; none after the last.
    size_t NextLineStart() const { return line_ + 1 < count_ ? starts_[line_ + 1] : SIZE_MAX; }

    size_t LineEndOf(size_t line) const { return LineEnd(text_, length_, starts_, count_, line); }

    bool Has(size_t p, std::wstring_view marker) const
    {
        if (length_ - p < marker.size()) return false;
        for (size_t i = 0; i < marker.size(); ++i)
            if (text_[p + i] != marker[i]) return false;
        return true;
    }

    void SetKind(std::uint32_t kind) { state_ = (state_ & ~LineState{0xFF}) | kind; }

    // Moves to the stop at or after pos among stops; false at the end of the text.
    bool Next(const StopChars& stops, size_t pos, size_t& at)
    {
        at = stops.Find(text_, pos, length_);
        if (at >= length_) return false;
        Reach(at);
        return true;
    }

    // Text, tags, values, comments, character data and instructions: their stops are all among
    // '<', '>' and the quotes, which are taken a block at a time from one mask each.
    bool InBlockKind() const
    {
        const std::uint32_t kind = markup_state::KindOf(state_);
        return kind <= markup_state::InProcessing && (kind != markup_state::InText || state_ == 0);
    }

    // The stops of the block kinds among the kStep characters from base on; none past the end.
    static constexpr size_t kStep = 4 * AsciiBlock16::kSize;
    struct Masks {
        std::uint64_t Open = 0, Close = 0, Quote = 0, Apostrophe = 0;
    };
    Masks MasksAt(size_t base) const
    {
        Masks m;
        if (length_ - base >= kStep) {
            for (size_t k = 0; k < kStep; k += AsciiBlock16::kSize) {
                const AsciiBlock16 block(text_ + base + k);
                m.Open |= std::uint64_t{block.Mask('<')} << k;
                m.Close |= std::uint64_t{block.Mask('>')} << k;
                m.Quote |= std::uint64_t{block.Mask('"')} << k;
                m.Apostrophe |= std::uint64_t{block.Mask('\'')} << k;
            }
            return m;
        }
        for (size_t k = 0; base + k < length_; ++k) {
            const wchar_t c = text_[base + k];
            m.Open |= std::uint64_t{c == L'<'} << k;
            m.Close |= std::uint64_t{c == L'>'} << k;
            m.Quote |= std::uint64_t{c == L'"'} << k;
            m.Apostrophe |= std::uint64_t{c == L'\''} << k;
        }
        return m;
    }

    // A position in the text, found among the stops of the block that holds it.
    class Cursor {
    public:
        Cursor(const MarkupScan& scan, size_t pos) : scan_(scan), base_(pos), masks_(scan.MasksAt(pos)), At(pos) {}

        // Moves to the next stop among those that wanted picks from a block's masks; false at
        // the end of the text.
        template <typename Wanted>
        [[gnu::always_inline]] bool Find(Wanted wanted)
        {
            for (;;) {
                if (const std::uint64_t w = wanted(masks_) & unread_) {
                    const auto bit = static_cast<unsigned>(__builtin_ctzll(w));
                    hit_ = w & -w;
                    At = base_ + bit;
                    unread_ = ~((std::uint64_t{2} << bit) - 1);
                    return true;
                }
                base_ += kStep;
                if (base_ >= scan_.length_) return false;
                masks_ = scan_.MasksAt(base_);
                unread_ = ~std::uint64_t{0};
            }
        }

        // Whether the stop found is among those that wanted picks: its character need not be read.
        template <typename Wanted>
        bool Is(Wanted wanted) const { return (wanted(masks_) & hit_) != 0; }

        // Goes on from p, at or after the stop found.
        void MoveTo(size_t p)
        {
            if (p - base_ < kStep) {
                unread_ = ~std::uint64_t{0} << (p - base_);
                return;
            }
            base_ = p;
            masks_ = scan_.MasksAt(base_);
            unread_ = ~std::uint64_t{0};
        }

    private:
        const MarkupScan& scan_;
        size_t base_;
        Masks masks_;
        std::uint64_t unread_ = ~std::uint64_t{0};  // the bits of the block not read yet
        std::uint64_t hit_ = 0;  // the bit of the stop found

    public:
        size_t At;  // the stop found
    };

    // From pos on while the state is of a block kind; the answer is where the scan goes on. Each
    // kind is a place in this loop, which a stop leaves straight for the place of the state it
    // makes: a markup text changes kind every few characters, in no order a branch could learn.
    // The state and the line are kept here, apart from the stored states they could alias.
    size_t Blocks(size_t pos)
    {
        using namespace markup_state;
        LineState state = state_;
        size_t line = line_, next = NextLineStart();
        Cursor cursor(*this, pos);
        size_t& at = cursor.At;
        // The lines that start at or before at start in the state before it.
        const auto reach = [&] {
            while (at >= next) {
                out_[++line] = state;
                next = line + 1 < count_ ? starts_[line + 1] : SIZE_MAX;
            }
        };
        const auto leave = [&](size_t after) {
            state_ = state;
            line_ = line;
            return after;
        };
        const auto setKind = [&](std::uint32_t kind) { state = (state & ~LineState{0xFF}) | kind; };
        const auto open = [](const Masks& m) { return m.Open; };
        const auto close = [](const Masks& m) { return m.Close; };
        const auto quote = [](const Masks& m) { return m.Quote; };
        const auto apostrophe = [](const Masks& m) { return m.Apostrophe; };
        const auto tagStop = [](const Masks& m) { return m.Close | m.Quote | m.Apostrophe; };
        std::wstring_view closer;  // of a comment, character data or an instruction, before its '>'

    dispatch:
        switch (KindOf(state)) {
        case InText: goto text;
        case InTag: goto tag;
        case DoubleQuoted: goto quoted;
        case SingleQuoted: goto apostrophed;
        case InComment: closer = kCommentClose; goto closed;
        case InCData: closer = kCDataClose; goto closed;
        default: closer = kProcessingClose; goto closed;
        }

    text:
        if (!cursor.Find(open)) return leave(length_);
        if (const TagStart start = TagStartOf(at + 1 < length_ ? text_[at + 1] : L'\0'); start != kPlainTag) {
            if (start == kNoTag) goto text;
            reach();
            leave(0);
            const size_t after = TagOpen(at);
            state = state_;
            if (!InBlockKind()) return after;
            cursor.MoveTo(after);
            goto dispatch;
        }
        // A tag's name holds none of its stops: the scan goes on after the '<'.
        reach();
        state = Make(InTag, 0, 0);
    tag:
        if (!cursor.Find(tagStop)) return leave(length_);
        reach();
        // Which stop it is, from the masks: the character need not be read.
        if (cursor.Is(close)) {
            const std::uint32_t embedding = EmbeddingOf(state);
            if (embedding == 0 || (at > 0 && text_[at - 1] == L'/')) {
                state = 0;
                goto text;
            }
            state = Make(Embedded, embedding, 0);
            return leave(at + 1);
        }
        if (cursor.Is(apostrophe)) {
            setKind(SingleQuoted);
            goto apostrophed;
        }
        setKind(DoubleQuoted);
    quoted:
        if (!cursor.Find(quote)) return leave(length_);
        reach();
        setKind(InTag);
        goto tag;
    apostrophed:
        if (!cursor.Find(apostrophe)) return leave(length_);
        reach();
        setKind(InTag);
        goto tag;
    closed:
        // The closer stands right before its '>', after the opener.
        do {
            if (!cursor.Find(close)) return leave(length_);
        } while (at < closeFrom_ + closer.size() || !Has(at - closer.size(), closer));
        reach();
        state = 0;
        goto text;
    }

    // From pos on in a state of no block kind; the answer is where the scan goes on.
    size_t Step(size_t pos)
    {
        using namespace markup_state;
        size_t at = 0;
        switch (KindOf(state_)) {
        case InDeclaration:
            if (!Next(declaration_, pos, at)) return length_;
            state_ = text_[at] == L'[' ? Make(InDeclarationSubset, EmbeddingOf(state_), EmbeddedStateOf(state_)) : 0;
            return at + 1;
        case InDeclarationSubset:
            if (!Next(subset_, pos, at)) return length_;
            SetKind(InDeclaration);
            return at + 1;
        case Embedded:
            if (EmbeddingOf(state_) == 0) return WholeLine();
            return EmbeddedContent(pos);
        default:
            return WholeLine();
        }
    }

    // Front matter and the states the tokenizer sets right at a line start: the line from its
    // start through the tokenizer. Such a state stands only at a line start.
    size_t WholeLine()
    {
        const size_t begin = starts_[line_];
        MarkupEndState(lang_, text_ + begin, static_cast<int>(LineEndOf(line_) - begin), state_);
        if (line_ + 1 >= count_) return length_;
        out_[++line_] = state_;
        return closeFrom_ = starts_[line_];
    }

    // What a '<' before c opens: nothing, a tag whose name starts no embedding or a closing tag,
    // or another kind that TagOpen tells.
    enum TagStart : std::uint8_t { kNoTag, kPlainTag, kOtherTag };
    static constexpr wchar_t kAsciiUnits = 128;
    TagStart TagStartOf(wchar_t c) const
    {
        if (c < kAsciiUnits) return static_cast<TagStart>(tagStarts_[c]);
        return embedStarts_.Contains(c) ? kOtherTag : kPlainTag;
    }

    size_t NameEnd(size_t p) const
    {
        while (p < length_ && IsMarkupNameChar(text_[p])) ++p;
        return p;
    }

    // A '<' in text. Each marker after it starts with '!', '?' or '/', none of them a name's.
    [[gnu::noinline]] size_t TagOpen(size_t p)
    {
        using namespace markup_state;
        const wchar_t next = p + 1 < length_ ? text_[p + 1] : L'\0';
        if (next == L'!') {
            if (Has(p, kCommentOpen)) {
                state_ = Make(InComment, 0, 0);
                return closeFrom_ = p + kCommentOpen.size();
            }
            if (Has(p, kCDataOpen)) {
                state_ = Make(InCData, 0, 0);
                return closeFrom_ = p + kCDataOpen.size();
            }
            state_ = Make(InDeclaration, 0, 0);
            return p + 2;
        }
        if (next == L'?') {
            size_t nameEnd = NameEnd(p + 2);
            if (nameEnd == p + 2 && nameEnd < length_ && text_[nameEnd] == L'=') ++nameEnd;
            const std::uint32_t embedding = EmbedPiNumber(lang_, std::wstring_view(text_ + p + 2, nameEnd - (p + 2)));
            state_ = embedding ? Make(Embedded, embedding, 0) : Make(InProcessing, 0, 0);
            return closeFrom_ = nameEnd;
        }
        const bool closing = next == L'/';
        const size_t nameStart = p + (closing ? 2 : 1);
        const size_t nameEnd = NameEnd(nameStart);
        if (nameEnd == nameStart && !closing) return p + 1;
        const std::uint32_t embedding = closing || !embedStarts_.Contains(text_[nameStart])
                                            ? 0
                                            : EmbedTagNumber(lang_, std::wstring_view(text_ + nameStart, nameEnd - nameStart));
        state_ = Make(InTag, embedding, 0);
        return nameEnd;
    }

    // Where the content of embedding number embedding that starts at from closes: "</name" in
    // any case for an element, "?>" for an instruction; length_ when it runs to the end.
    size_t CloserOf(std::uint32_t embedding, size_t from) const
    {
        const size_t i = embedding - 1;
        if (i < lang_.EmbedTag.size()) {
            const std::wstring_view name = lang_.EmbedTag[i].first;
            for (size_t at = from; (at = open_.Find(text_, at, length_)) < length_; ++at)
                if (length_ - at >= name.size() + 2 && text_[at + 1] == L'/' &&
                    EqualsAsciiNoCase(std::wstring_view(text_ + at + 2, name.size()), name))
                    return at;
            return length_;
        }
        for (size_t at = from; (at = question_.Find(text_, at, length_)) < length_; ++at)
            if (at + 1 < length_ && text_[at + 1] == L'>') return at;
        return length_;
    }

    CodeRules* EmbeddedRules(std::uint32_t embedding)
    {
        const size_t i = embedding - 1;
        if (i >= embedded_.size() || !lang_.EmbeddedLangs[i]) return nullptr;
        if (!embedded_[i]) embedded_[i] = std::make_unique<CodeRules>(*lang_.EmbeddedLangs[i], true);
        return embedded_[i].get();
    }

    // Embedded content from pos on: the lines up to its closer carry the embedded language's state.
    size_t EmbeddedContent(size_t pos)
    {
        using namespace markup_state;
        const std::uint32_t embedding = EmbeddingOf(state_);
        const size_t closer = CloserOf(embedding, pos);
        const bool closes = closer < length_;
        const size_t last = closes ? LineAt(starts_, line_, count_, closer) : count_ - 1;
        if (last > line_) {
            LineState code = EmbeddedStateOf(state_);
            size_t stored = line_;
            const auto store = [&](LineState s) { out_[++stored] = Make(Embedded, embedding, s); };
            if (CodeRules* rules = EmbeddedRules(embedding)) {
                const size_t begin = starts_[line_], end = LineEndOf(line_);
                if (pos < end)
                    TokenizeCode(*lang_.EmbeddedLangs[embedding - 1], text_ + begin, static_cast<int>(end - begin),
                                 static_cast<int>(pos - begin), code, nullptr);
                code = EmbeddedStateOf(Make(Embedded, embedding, code));
                if (!closes) {
                    RunLines(*rules, text_, length_, starts_, line_ + 1, count_, code, store);
                } else {
                    if (last > line_ + 1) code = RunLines(*rules, text_, LineEndOf(last - 1), starts_, line_ + 1, last, code, store);
                    store(code);
                }
            } else {
                // Content of no language keeps its state.
                std::fill(out_ + line_ + 1, out_ + last + 1, state_);
            }
            line_ = last;
        }
        if (!closes) return length_;
        state_ = 0;
        return lang_.EmbedTag.size() >= embedding ? closer : closer + 2;
    }

    const Lang& lang_;
    const wchar_t* text_;
    const size_t length_;
    const std::uint32_t* starts_;
    const size_t count_;
    std::vector<LineState>& states_;
    LineState* out_ = nullptr;  // the start states of the text's lines, sized in Run
    std::vector<std::unique_ptr<CodeRules>> embedded_;  // made for the embeddings a text enters
    StopChars open_, declaration_, subset_, question_;
    CharSet embedStarts_;  // the first characters of the embedding elements' names, in both cases
    std::uint8_t tagStarts_[kAsciiUnits];  // TagStartOf the ASCII characters
    LineState state_ = 0;
    size_t line_ = 0;  // the line of the scan; out_ holds the start states up to it
    size_t closeFrom_ = 0;  // where the closer of an open comment, character data or instruction may start
};

// Markdown: only a line with a fence character where a fence would start opens or closes a
// fence, and every other line keeps the state. That place is among a line's first characters, and
// a line that starts with neither a blank nor a fence character has none. The line index hands
// over what decides each fence line (ReadFenceLine, read while the line was in the cache), so
// the pass reads no text; without it, the pass reads each line's first character itself. The
// lines go in groups: a group's candidates are one mask, taken from the index's marks or read
// without a branch, and only the lines it marks are looked at; a group's states are written into
// a buffer in fixed-length runs, which later runs overwrite, and appended at once.
constexpr wchar_t kFenceLeads[] = L" `~";

void MarkdownLines(const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, LineState state,
                   std::vector<LineState>& states, const LineLeads* leads)
{
    constexpr size_t kGroup = 64, kRun = 16, kAhead = 4096;
    static_assert(kGroup == 64, "a group is one word of the index's marks");
    LineState group[kGroup + kRun];
    // group[from, to) and what follows up to a whole run take s.
    const auto fill = [&](size_t from, size_t to, LineState s) {
        do {
            for (size_t k = 0; k < kRun; ++k) group[from + k] = s;
            from += kRun;
        } while (from < to);
    };
    // A last line that starts at the end is empty.
    const size_t lines = count > 0 && starts[count - 1] >= length ? count - 1 : count;
    const std::uint16_t* value = leads ? leads->Values.data() : nullptr;
    for (size_t first = 0; first < lines; first += kGroup) {
        const size_t n = std::min(kGroup, lines - first);
        std::uint64_t marked = 0;
        if (leads) {
            marked = leads->Marks[first / 64];
        } else {
            for (size_t k = 0; k < n; ++k) {
                const size_t begin = starts[first + k];
                // The lines ahead are asked for early: the hardware's own prefetch does not follow
                // reads that hop from line to line.
                __builtin_prefetch(text + std::min(begin + kAhead, length));
                const wchar_t c = text[begin];
                marked |= static_cast<std::uint64_t>((c == kFenceLeads[0]) | (c == kFenceLeads[1]) | (c == kFenceLeads[2])) << k;
            }
        }
        if (!marked) {
            states.insert(states.end(), n, state);
            continue;
        }
        size_t filled = 0;  // group[0, filled) holds its lines' states
        for (; marked; marked &= marked - 1) {
            const auto k = static_cast<size_t>(__builtin_ctzll(marked));
            const std::uint16_t d = value ? *value++ : ReadFenceLine(text, length, starts[first + k]);
            if (!d) continue;
            fill(filled, k + 1, state);
            filled = k + 1;
            state = StepFenceLine(d, state);
        }
        if (filled < n) fill(filled, n, state);
        states.insert(states.end(), group, group + n);
    }
    states.insert(states.end(), count - lines, state);
}

// The quotes and the line breaks (LF or CR) among the 64 characters from t, bit k for t[k].
struct QuotesAndBreaks {
    std::uint64_t Quotes = 0, Breaks = 0;
};
inline QuotesAndBreaks QuotesAndBreaks64(const wchar_t* t)
{
    QuotesAndBreaks m;
    for (size_t k = 0; k < 4 * AsciiBlock16::kSize; k += AsciiBlock16::kSize) {
        const AsciiBlock16 block(t + k);
        m.Quotes |= std::uint64_t{block.Mask('"')} << k;
        m.Breaks |= std::uint64_t{block.Mask('\n') | block.Mask('\r')} << k;
    }
    return m;
}

#if defined(__SSE2__)
// The same 32 characters a step.
[[gnu::target("avx2")]] inline QuotesAndBreaks QuotesAndBreaks64Avx2(const wchar_t* t)
{
    const __m256i quote = _mm256_set1_epi8('"'), feed = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    QuotesAndBreaks m;
    for (unsigned h = 0; h < 2; ++h) {
        const __m256i bytes = AsciiBytes32(t + 32 * h);
        const __m256i breaks = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, feed), _mm256_cmpeq_epi8(bytes, cr));
        m.Quotes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)))} << (32 * h);
        m.Breaks |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(breaks))} << (32 * h);
    }
    return m;
}
#endif

// Csv: each quote turns the quoted flag over, a doubled one inside a field twice, so whether a
// line ends inside a quoted field follows from the parity of the quotes before its break, and a
// line that does not starts plain. The parity is kept 64 characters at a time; only a line
// that ends inside a field is tokenized, for the column it carries over. Newer: compiled for
// AVX2.
template <bool Newer>
void CsvLinesFor(const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, LineState state,
                 std::vector<LineState>& states)
{
    using namespace csv_state;
    const LineState plain = Make(SeparatorBits(state), false, 0);
    size_t line = 0;  // states holds the lines before it; state is its start state
    const auto quotedBreak = [&](size_t at) {
        if (line >= count || at < starts[line]) return;  // the LF of a CR LF already stepped
        const size_t open = LineAt(starts, line, count, at);
        states.push_back(state);
        if (open > line) {
            states.insert(states.end(), open - line, plain);
            state = plain;
        }
        const size_t begin = starts[open];
        TokenizeCsv(text + begin, static_cast<int>(LineEnd(text, length, starts, count, open) - begin), state, nullptr);
        line = open + 1;
    };
    bool quoted = IsQuoted(state);
    size_t i = 0;
    constexpr size_t kStep = 64;
    for (; i + kStep <= length; i += kStep) {
#if defined(__SSE2__)
        const QuotesAndBreaks m = Newer ? QuotesAndBreaks64Avx2(text + i) : QuotesAndBreaks64(text + i);
#else
        const QuotesAndBreaks m = QuotesAndBreaks64(text + i);
#endif
        const std::uint64_t quotes = m.Quotes, breaks = m.Breaks;
        if (breaks) {
            // A break is no quote: the parity up to it is the parity before it.
            for (std::uint64_t inside = (PrefixParity64(quotes) ^ (quoted ? ~std::uint64_t{0} : 0)) & breaks; inside;
                 inside &= inside - 1)
                quotedBreak(i + static_cast<size_t>(__builtin_ctzll(inside)));
        }
        quoted ^= (__builtin_popcountll(quotes) & 1) != 0;
    }
    for (; i < length; ++i) {
        const wchar_t c = text[i];
        if (c == L'"') quoted = !quoted;
        else if (quoted && (c == L'\n' || c == L'\r')) quotedBreak(i);
    }
    if (line >= count) return;
    states.push_back(state);
    states.insert(states.end(), count - line - 1, plain);
}

// The pass compiled for the newer instructions: everything it calls in this file is compiled
// into it.
[[gnu::target("avx2,popcnt,bmi"), gnu::flatten]] void CsvLinesWithNewerInstructions(
    const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, LineState state,
    std::vector<LineState>& states)
{
    CsvLinesFor<true>(text, length, starts, count, state, states);
}

void CsvLines(const wchar_t* text, size_t length, const std::uint32_t* starts, size_t count, LineState state,
              std::vector<LineState>& states)
{
    if (HasNewerInstructions()) CsvLinesWithNewerInstructions(text, length, starts, count, state, states);
    else CsvLinesFor<false>(text, length, starts, count, state, states);
}

} // namespace

void AppendLineStartStates(const Lang& lang, const wchar_t* text, size_t length, const std::uint32_t* starts,
                           size_t count, std::vector<LineState>& states, const LineLeads* leads)
{
    const LineState initial = InitialLineState(lang, text, length);
    switch (lang.Mode) {
    case ModeDiff:
        // Diff lines carry nothing.
        if (count > 0) states.push_back(initial);
        if (count > 1) states.insert(states.end(), count - 1, 0);
        return;
    case ModeMarkdown:
        MarkdownLines(text, length, starts, count, initial, states, leads);
        return;
    case ModeCsv:
        CsvLines(text, length, starts, count, initial, states);
        return;
    case ModeMarkup:
        MarkupScan(lang, text, length, starts, count, states).Run(initial);
        return;
    default: {
        // Code and ini: an ini line that starts outside a comment or string changes its state
        // only through the code rules of its value.
        CodeRules rules(lang);
        RunLines(rules, text, length, starts, 0, count, initial, [&](LineState s) { states.push_back(s); });
        return;
    }
    }
}

void LeadsToMark(const Lang& lang, LineLeads& leads)
{
    leads.Set[0] = leads.Set[1] = 0;
    leads.Read = nullptr;
    if (lang.Mode != ModeMarkdown) return;
    for (const wchar_t c : kFenceLeads)
        if (c) leads.Set[c / 64] |= std::uint64_t{1} << (c % 64);
    leads.Read = ReadFenceLine;
}

} // namespace orlix
