#include "engine/FormatMarkup.h"

#include "defs/CharClass.h"
#include "defs/TextFunctions.h"
#include "engine/Beautify.h"
#include "engine/FormatMarkupEnds.h"
#include "engine/MarkupMode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orlix {

void AppendCollapsedTag(std::wstring_view tag, std::wstring& out)
{
    const std::size_t start = out.size();
    wchar_t quote = 0;
    bool blank = false;
    for (const wchar_t c : tag) {
        if (quote) {
            out.push_back(c);
            if (c == quote) quote = 0;
            continue;
        }
        if (IsSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && out.size() > start && c != L'>') out.push_back(L' ');
        blank = false;
        out.push_back(c);
        if (c == L'"' || c == L'\'') quote = c;
    }
}

std::wstring CollapseTagSpaces(std::wstring_view tag)
{
    std::wstring out;
    out.reserve(tag.size());
    AppendCollapsedTag(tag, out);
    return out;
}

namespace {

constexpr std::wstring_view kFence = L"---";

bool IsTagNameChar(wchar_t c)
{
    return IsLetterOrDigit(c) || c == L'_' || c == L':' || c == L'-' || c == L'.';
}


void AppendCollapsedSpaces(std::wstring_view text, std::wstring& out)
{
    bool blank = false;
    for (const wchar_t c : TrimView(text)) {
        if (IsSpace(c)) {
            blank = true;
            continue;
        }
        if (blank) out.push_back(L' ');
        blank = false;
        out.push_back(c);
    }
}

// Position of the first '<' in text[from, to), or to when there is none. Four characters at a
// time: markup is searched for '<' again and again, so this loop carries the formatter.
std::size_t FindLessThan(std::wstring_view text, std::size_t from, std::size_t to)
{
    static_assert(sizeof(wchar_t) == 2, "four UTF-16 code units to a 64-bit word");
    constexpr std::uint64_t kLanes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
    constexpr std::uint64_t kPattern = kLanes * L'<';
    std::size_t k = from;
    for (; k + 4 <= to; k += 4) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + k, sizeof word);
        const std::uint64_t x = word ^ kPattern;
        // A lane that is zero, and only such a lane, leaves its high bit set here; lanes above a
        // zero lane may show a false bit, below the lowest zero lane none does.
        const std::uint64_t zero = (x - kLanes) & ~x & kHigh;
        if (zero) return k + static_cast<std::size_t>(std::countr_zero(zero)) / 16;
    }
    for (; k < to; ++k)
        if (text[k] == L'<') return k;
    return to;
}

// One line of text: [start, end) without its line end; next is where the following line starts.
struct LineSpan {
    std::size_t start, end, next;
};

LineSpan LineAt(std::wstring_view text, std::size_t pos)
{
    std::size_t e = pos;
    while (e < text.size() && text[e] != L'\r' && text[e] != L'\n') ++e;
    std::size_t next = e;
    if (next < text.size()) next += (text[next] == L'\r' && next + 1 < text.size() && text[next + 1] == L'\n') ? 2 : 1;
    return {pos, e, next};
}

class MarkupFormatter {
public:
    MarkupFormatter(const Lang& lang, std::wstring_view text, FormatWriter& w, int depth)
        : lang_(lang), t_(text), n_(text.size()), w_(w), depth_(depth), impliedEnds_(!lang.VoidElements.empty())
    {
        tagEnds_.fill({std::wstring_view::npos, 0});
    }

    void Run()
    {
        if (!lang_.EmbedFence.empty() && !lang_.EmbeddedLangs.empty()) FrontMatter();
        while (i_ < n_ && !w_.Overflowed) Step();
        w_.FlushLine();
    }

private:
    // Position after the first '>' outside quoted values in (p, last), where the tag that starts
    // with the '<' at p ends; npos when there is none.
    std::size_t ScanTagEnd(std::size_t p, std::size_t last) const
    {
        wchar_t quote = 0;
        for (std::size_t k = p + 1; k < last; ++k) {
            const wchar_t c = t_[k];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == L'"' || c == L'\'') {
                quote = c;
            } else if (c == L'>') {
                return k + 1;
            }
        }
        return std::wstring_view::npos;
    }

    // Position after the tag that starts with the '<' at p; the text length when it has no end.
    std::size_t TagEnd(std::size_t p) const
    {
        const std::size_t end = ScanTagEnd(p, n_);
        return end == std::wstring_view::npos ? n_ : end;
    }

    // TagEnd for the openers that FindCloseTag meets, or kFarTagEnd when the opener's '>' lies
    // more than kMaxInlineContent characters after its '<': FindCloseTag looks no further, so
    // no opener's scan runs to the text end. Successive searches look at overlapping windows, so
    // each end is found once: windows only move forward and are narrower than the cache, so an
    // entry is never evicted while still needed.
    std::size_t NearTagEnd(std::size_t p)
    {
        auto& slot = tagEnds_[p % kTagEndSlots];
        if (slot.first != p) slot = {p, ScanTagEnd(p, std::min(n_, p + kMaxInlineContent))};
        return slot.second;
    }

    // The lower-case element name of the tag at the '<' at p, into out (possibly empty).
    void TagName(std::size_t p, std::wstring& out) const
    {
        out.clear();
        std::size_t k = p + 1;
        if (k < n_ && t_[k] == L'/') ++k;
        for (; k < n_ && IsTagNameChar(t_[k]); ++k) out.push_back(AsciiLower(t_[k]));
    }

    // Whether the tag at the '<' at p has the lower-case name; reads no further than the name.
    bool TagNameIs(std::size_t p, std::wstring_view name) const
    {
        std::size_t k = p + 1;
        if (k < n_ && t_[k] == L'/') ++k;
        for (const wchar_t c : name) {
            if (k >= n_ || !IsTagNameChar(t_[k]) || AsciiLower(t_[k]) != c) return false;
            ++k;
        }
        return k >= n_ || !IsTagNameChar(t_[k]);
    }

    // What the formatter needs to know of an element name, looked up once per name.
    struct TagKind {
        // The key of the kind in kinds_.
        std::wstring_view name;
        bool isVoid = false, isRaw = false, isPhrase = false;
        // The element's row of implied ends, -1 when no start tag ends it.
        int endRow = -1;
        // The rows whose element a start tag of this name ends.
        ImpliedEndRows endsRows = 0;
        // Elements of this name that are open.
        int open = 0;
    };
    using TagKinds = std::unordered_map<std::wstring, TagKind, WideHash, std::equal_to<>>;

    // The kind of the lower-case name. A page uses few names, again and again, so the last kind
    // of each small hash is kept at hand before the map is asked.
    TagKind& KindOf(std::wstring_view name)
    {
        std::uint32_t hash = 2166136261u;
        for (const wchar_t c : name) hash = (hash ^ c) * 16777619u;
        TagKind*& recent = recentKinds_[hash % kRecentKinds];
        if (recent && recent->name == name) return *recent;
        auto found = kinds_.find(name);
        if (found == kinds_.end()) found = kinds_.emplace(std::wstring(name), NewKind(name)).first;
        found->second.name = found->first;
        recent = &found->second;
        return found->second;
    }

    TagKind NewKind(std::wstring_view name) const
    {
        TagKind kind;
        kind.isVoid = lang_.VoidElements.contains(name);
        kind.isRaw = lang_.RawElements.contains(name);
        if (impliedEnds_) {
            kind.endRow = ImpliedEndRow(name);
            kind.endsRows = RowsEndedBy(name);
            kind.isPhrase = IsPhraseElement(name);
        }
        return kind;
    }

    // The '<' of the close tag of the element name whose start tag ends at from. Only a close tag
    // within kMaxInlineContent of from is ever used, so the search stops at that window and
    // answers the text length beyond it; a comment in the content disqualifies it just the same,
    // and so does an opener of the same name whose tag runs past the window: a close tag found
    // before its '>' would lie inside that tag.
    // endRow is the element's row of implied ends. Where HTML ends the element before any close
    // tag of its own, at a start tag that implies its end or at the end tag of an open ancestor,
    // it has none either; the search tells that only outside nested elements, and stops
    // telling once it loses count of them.
    std::size_t FindCloseTag(std::wstring_view name, const TagKind& kind, std::size_t from)
    {
        const int endRow = kind.endRow;
        const std::size_t window = from + kMaxInlineContent;
        int depth = 1;
        // Elements open inside the content; -1 when implied ends are not looked for.
        int nested = endRow >= 0 ? 0 : -1;
        std::size_t pos = from;
        const std::size_t searched = std::min(n_, window + 1);
        for (;;) {
            const std::size_t lt = FindLessThan(t_, pos, searched);
            if (lt >= searched) return n_;
            if (t_.substr(lt, kMarkupCommentOpen.size()) == kMarkupCommentOpen) return n_;
            pos = lt + 1;
            const bool closing = lt + 1 < n_ && t_[lt + 1] == L'/';
            if (TagNameIs(lt, name)) {
                if (closing) {
                    if (depth == 1) return lt;
                    --depth;
                } else if (nested == 0 && IsEndImpliedBy(endRow, kind.endsRows)) {
                    return n_;
                } else if (!kind.isVoid) {
                    const std::size_t end = NearTagEnd(lt);
                    if (end == kFarTagEnd || end > window) return n_;
                    if (t_[end - 2] != L'/') ++depth;
                }
                continue;
            }
            if (nested < 0) continue;
            TagName(lt, scratch_);
            if (scratch_.empty()) continue;
            const TagKind& other = KindOf(scratch_);
            if (closing) {
                if (nested > 0)
                    --nested;
                else if (other.open > 0)
                    return n_;
            } else if (nested == 0 && IsEndImpliedBy(endRow, other.endsRows)) {
                return n_;
            } else if (!other.isVoid) {
                const std::size_t end = NearTagEnd(lt);
                if (end == kFarTagEnd)
                    nested = -1;
                else if (t_[end - 2] != L'/')
                    ++nested;
            }
        }
    }

    // Each line of text trimmed on a line of its own; blank lines disappear.
    void PutTextBlock(std::wstring_view text)
    {
        for (std::size_t pos = 0; pos < text.size();) {
            const LineSpan line = LineAt(text, pos);
            const std::wstring_view trimmed = TrimView(text.substr(line.start, line.end - line.start));
            if (!trimmed.empty()) {
                w_.Line.append(trimmed);
                w_.FlushLine();
            }
            pos = line.next;
        }
    }

    // From the current position through closer (or the text end), re-indented line by line.
    void PutUntilCloser(std::wstring_view closer)
    {
        const std::size_t found = t_.find(closer, i_);
        const std::size_t end = found == std::wstring_view::npos ? n_ : found + closer.size();
        const std::wstring_view chunk = t_.substr(i_, end - i_);
        for (std::size_t pos = 0; pos < chunk.size();) {
            const LineSpan line = LineAt(chunk, pos);
            const std::wstring_view text = chunk.substr(line.start, line.end - line.start);
            w_.Line.append(pos == 0 ? text : TrimView(text));
            w_.FlushLine();
            pos = line.next;
        }
        i_ = end;
    }

    void PutTagLine(std::wstring_view tag)
    {
        w_.Line.append(tag);
        w_.FlushLine();
    }

    // Appends the collapsed close tag at c (nothing when c is the text end); returns its end.
    std::size_t AppendCloseTag(std::size_t c)
    {
        if (c >= n_) return n_;
        const std::size_t end = TagEnd(c);
        AppendCollapsedTag(t_.substr(c, end - c), w_.Line);
        return end;
    }

    const Lang* EmbeddedForTag(std::wstring_view name) const
    {
        const auto& pairs = lang_.EmbedTag;
        for (std::size_t k = pairs.size(); k-- > 0;) {
            if (pairs[k].first != name) continue;
            if (k >= lang_.EmbeddedLangs.size()) return nullptr;
            return lang_.EmbeddedLangs[k].get();
        }
        return nullptr;
    }

    bool FormatEmbedded(const Lang* embedded, std::wstring_view content, std::wstring& result) const
    {
        return embedded && embedded->BeautifyStyle != BeautifyNone &&
               BeautifyText(*embedded, content, result, w_.Indent, depth_ + 1);
    }

    void Step()
    {
        const wchar_t c = t_[i_];
        if (c != L'<') {
            const std::size_t lt = FindLessThan(t_, i_, n_);
            PutTextBlock(t_.substr(i_, lt - i_));
            i_ = lt;
            return;
        }
        const wchar_t next = i_ + 1 < n_ ? t_[i_ + 1] : 0;
        if (next == L'!' || next == L'?') {
            const std::wstring_view rest = t_.substr(i_);
            if (rest.starts_with(kMarkupCommentOpen)) return PutUntilCloser(kMarkupCommentClose);
            if (rest.starts_with(kMarkupCDataOpen)) return PutUntilCloser(kMarkupCDataClose);
            if (next == L'?') return PutUntilCloser(kMarkupProcessingClose);
            return Declaration();
        }

        // The name first: a lone '<' must not scan for the end of a tag.
        TagName(i_, name_);
        if (name_.empty()) {
            PutTextBlock(L"<");
            ++i_;
            return;
        }
        const std::size_t j = TagEnd(i_);
        tag_.clear();
        AppendCollapsedTag(t_.substr(i_, j - i_), tag_);
        const bool closing = t_[i_ + 1] == L'/';
        const bool selfClosed = tag_.size() >= 2 && tag_[tag_.size() - 2] == L'/';
        w_.FlushLine();
        if (closing) {
            CloseElement(KindOf(name_));
            PutTagLine(tag_);
            i_ = j;
            return;
        }
        TagKind& kind = KindOf(name_);
        CloseImpliedBy(kind);
        if (selfClosed || kind.isVoid) {
            PutTagLine(tag_);
            i_ = j;
        } else if (kind.isRaw) {
            RawElement(j);
        } else {
            OpeningTag(kind, j);
        }
    }

    void Declaration()
    {
        int depth = 0;
        std::size_t end = n_;
        for (std::size_t k = i_; k < n_; ++k) {
            const wchar_t c = t_[k];
            if (c == L'[') {
                ++depth;
            } else if (c == L']') {
                --depth;
            } else if (c == L'>' && depth < 1) {
                end = k + 1;
                break;
            }
        }
        AppendCollapsedTag(t_.substr(i_, end - i_), w_.Line);
        w_.FlushLine();
        i_ = end;
    }

    std::size_t FindRawClose(std::size_t from) const
    {
        for (std::size_t p = t_.find(L"</", from); p != std::wstring_view::npos; p = t_.find(L"</", p + 1))
            if (StartsWithAsciiNoCase(t_.substr(p + 2), name_)) return p;
        return n_;
    }

    void RawElement(std::size_t j)
    {
        const std::size_t c = FindRawClose(j);
        const std::wstring_view content = t_.substr(j, c - j);
        w_.FlushLine();
        w_.Line.append(tag_);
        if (IsBlank(content)) {
            i_ = AppendCloseTag(c);
            w_.FlushLine();
            return;
        }
        w_.FlushLine();

        std::vector<std::wstring_view> lines = SplitLines(content);
        std::size_t first = 0, last = lines.size();
        while (first < last && IsBlank(lines[first])) ++first;
        while (last > first && IsBlank(lines[last - 1])) --last;
        std::size_t cut = 0;
        bool any = false;
        for (std::size_t k = first; k < last; ++k) {
            if (IsBlank(lines[k])) continue;
            std::size_t lead = 0;
            while (lead < lines[k].size() && (lines[k][lead] == L' ' || lines[k][lead] == L'\t')) ++lead;
            cut = any ? std::min(cut, lead) : lead;
            any = true;
        }
        std::wstring formatted;
        if (FormatEmbedded(EmbeddedForTag(name_), content, formatted)) {
            lines = SplitLines(formatted);
            first = 0;
            last = lines.size();
            cut = 0;
        }
        const bool verbatim = name_ == L"pre" || name_ == L"textarea";
        // Stray close tags can leave the level negative; the writer indents that like level 0.
        const std::int32_t level = w_.Level + 1;
        for (std::size_t k = first; k < last; ++k) {
            const std::wstring_view line = lines[k];
            if (verbatim)
                w_.PutLine(line);
            else if (IsBlank(line))
                w_.PutLine({});
            else
                w_.PutIndentedLine(level, line.substr(std::min(cut, line.size())));
        }
        i_ = AppendCloseTag(c);
        w_.FlushLine();
    }

    bool FitsOnOneLine(std::wstring_view content)
    {
        if (content.size() > kMaxInlineContent) return false;
        if (content.find(kMarkupCommentOpen) != std::wstring_view::npos) return false;
        for (std::size_t p = content.find(L'<'); p != std::wstring_view::npos; p = content.find(L'<', p + 1))
            for (const std::wstring& raw : lang_.RawElements)
                if (StartsWithAsciiNoCase(content.substr(p + 1), raw)) return false;
        collapsed_.clear();
        AppendCollapsedSpaces(content, collapsed_);
        if (tag_.size() + collapsed_.size() > kMaxInlineLength) return false;
        return TrimView(content).find(L'\n') == std::wstring_view::npos;
    }

    void OpeningTag(TagKind& kind, std::size_t j)
    {
        const std::size_t c = FindCloseTag(name_, kind, j);
        if (c < n_ && FitsOnOneLine(t_.substr(j, c - j))) {
            w_.FlushLine();
            w_.Line.append(tag_);
            w_.Line.append(collapsed_);
            i_ = AppendCloseTag(c);
            w_.FlushLine();
            return;
        }
        w_.FlushLine();
        PutTagLine(tag_);
        ++kind.open;
        open_.push_back({&kind, w_.Level});
        ++w_.Level;
        i_ = j;
    }

    // Closes the open element at index k and every element opened after it; the level returns to
    // that of its start tag.
    void CloseFrom(std::size_t k)
    {
        w_.Level = open_[k].level;
        for (std::size_t m = k; m < open_.size(); ++m) --open_[m].kind->open;
        open_.resize(k);
    }

    // An end tag closes the innermost open element of its name and all opened after it; one that
    // matches no open element changes nothing. The count of open elements per name answers that
    // at once, so stray end tags under a deep nesting cost no search.
    void CloseElement(const TagKind& kind)
    {
        if (kind.open == 0) return;
        std::size_t k = open_.size();
        while (open_[--k].kind != &kind) {
        }
        CloseFrom(k);
    }

    // HTML's optional end tags: a start tag of kind closes the innermost open elements whose end
    // it implies, as an HTML parser does, with the phrase elements left open inside them.
    void CloseImpliedBy(const TagKind& kind)
    {
        if (!kind.endsRows) return;
        for (;;) {
            std::size_t k = open_.size();
            const std::size_t deepest = k > kMaxOpenPhrases ? k - kMaxOpenPhrases : 0;
            while (k > deepest && open_[k - 1].kind->isPhrase) --k;
            if (k == 0 || !IsEndImpliedBy(open_[k - 1].kind->endRow, kind.endsRows)) return;
            CloseFrom(k - 1);
        }
    }

    void FrontMatter()
    {
        std::size_t pos = 0;
        LineSpan line{};
        do {
            if (pos >= n_) return;
            line = LineAt(t_, pos);
            pos = line.next;
        } while (IsBlank(t_.substr(line.start, line.end - line.start)));
        if (TrimView(t_.substr(line.start, line.end - line.start)) != kFence) return;
        const std::size_t bodyStart = line.next;
        LineSpan close{};
        bool found = false;
        for (pos = bodyStart; pos < n_;) {
            close = LineAt(t_, pos);
            pos = close.next;
            if (TrimView(t_.substr(close.start, close.end - close.start)) == kFence) {
                found = true;
                break;
            }
        }
        if (!found) return;

        std::wstring_view body = t_.substr(bodyStart, close.start - bodyStart);
        std::wstring formatted;
        if (FormatEmbedded(lang_.EmbeddedLangs.back().get(), body, formatted)) body = formatted;
        w_.PutLine(kFence);
        const std::vector<std::wstring_view> lines = SplitLines(body);
        std::size_t last = lines.size();
        while (last > 0 && IsBlank(lines[last - 1])) --last;
        for (std::size_t k = 0; k < last; ++k) w_.PutLine(lines[k]);
        w_.PutLine(kFence);
        w_.BlankLine();
        i_ = close.next;
    }

    const Lang& lang_;
    std::wstring_view t_;
    std::size_t n_;
    FormatWriter& w_;
    int depth_;
    std::size_t i_ = 0;
    // Languages that list void elements follow HTML, whose parser implies some end tags.
    bool impliedEnds_;
    // Open phrase elements that an implied end looks past; deeper runs stay open, so that a text
    // of unclosed <b> tags costs no search.
    static constexpr std::size_t kMaxOpenPhrases = 8;
    // Every element name met so far; the kinds stay where they are as the map grows.
    TagKinds kinds_;
    // Kinds kept at hand: more than the element names a page uses.
    static constexpr std::size_t kRecentKinds = 64;
    std::array<TagKind*, kRecentKinds> recentKinds_{};
    struct Open {
        TagKind* kind;
        // The level of its start tag.
        std::int32_t level;
    };
    // The elements whose start tag raised the level, innermost last.
    std::vector<Open> open_;
    static constexpr std::size_t kTagEndSlots = 256;
    static_assert(kTagEndSlots > kMaxInlineContent + 1, "a search window must fit in the cache");
    static constexpr std::size_t kFarTagEnd = std::wstring_view::npos;
    std::array<std::pair<std::size_t, std::size_t>, kTagEndSlots> tagEnds_;
    // Reused for every tag, so that tags cost no allocation of their own.
    std::wstring name_, tag_, collapsed_, scratch_;
};

} // namespace

void FormatMarkup(const Lang& lang, std::wstring_view text, FormatWriter& writer, int depth)
{
    MarkupFormatter(lang, text, writer, depth).Run();
}

} // namespace orlix
