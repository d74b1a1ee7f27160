#include "defs/CodePageDetection.h"

#include "defs/CharClass.h"
#include "defs/CodePageTable.h"
#include "defs/TextDecoding.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <vector>

namespace orlix {
namespace {

// A run of this many equal box-drawing bytes alone marks DOS text.
constexpr std::size_t kDosLongRun = 8;
// Runs of this many count; two of them mark DOS text.
constexpr std::size_t kDosShortRun = 5;
constexpr int kDosShortRunsNeeded = 2;
// A default that cannot decode at all scores this, so any plausible candidate beats it.
constexpr std::int64_t kUndecodableDefaultScore = -1073741824;
// A candidate must beat the default by at least this, or by 3 per high byte when more.
constexpr std::int64_t kMinimumMargin = 30;
constexpr std::int64_t kMarginPerHighByte = 3;
// Bonus per frequent Hanzi in a Chinese candidate's text.
constexpr std::int64_t kHanziBonus = 30;
// Retries of a failing decode, each without one more byte at the end (a cut character).
constexpr std::size_t kMaxTrailingCut = 3;
// Double-byte candidates need this many lead bytes, and this percentage of them followed by a
// high byte, to be tried at all.
constexpr std::size_t kMinLeadBytes = 2;
constexpr std::size_t kMinFollowedPercent = 35;

constexpr auto kDosBoxBytes = std::to_array<std::uint8_t>({0xB0, 0xB1, 0xB2, 0xC4, 0xCD, 0xDB, 0xDC, 0xDF});
static_assert(kDosBoxBytes.size() == 8);

constexpr auto kFrequentLetters = std::to_array<wchar_t>({
    // Cyrillic
    0x043E, 0x0435, 0x0430, 0x0438, 0x043D, 0x0442, 0x0441, 0x0440, 0x0432, 0x043B,
    // Greek
    0x03B1, 0x03BF, 0x03C4, 0x03B5, 0x03B9, 0x03BD, 0x03C3, 0x03C1,
    // Hebrew
    0x05D9, 0x05D5, 0x05D4, 0x05DC, 0x05D0, 0x05E8, 0x05EA, 0x05DE,
    // Arabic
    0x0627, 0x0644, 0x064A, 0x0645, 0x0646, 0x0648, 0x0631,
    // Thai
    0x0E01, 0x0E32, 0x0E19, 0x0E23, 0x0E2D,
});
static_assert(kFrequentLetters.size() == 38);

constexpr auto kHanziSimplified = std::to_array<wchar_t>({0x7684, 0x4E00, 0x662F, 0x4E0D, 0x4E86, 0x5728, 0x6709, 0x6211,
                                                         0x4ED6, 0x8FD9, 0x4EEC, 0x4E2A, 0x4E2D, 0x5927, 0x4E3A, 0x4E0A,
                                                         0x56FD});
constexpr auto kHanziTraditional = std::to_array<wchar_t>({0x7684, 0x4E00, 0x662F, 0x4E0D, 0x4E86, 0x5728, 0x6709, 0x6211,
                                                          0x4ED6, 0x9019, 0x5011, 0x500B, 0x4E2D, 0x5927, 0x70BA, 0x4E0A,
                                                          0x570B});
static_assert(kHanziSimplified.size() == 17 && kHanziTraditional.size() == 17);

// The frequent letters all lie in U+0300..U+0EFF: a bit table makes each test one lookup.
constexpr wchar_t kFrequentFirst = 0x0300;
constexpr std::size_t kFrequentSpan = 0x0C00;
constexpr std::array<bool, kFrequentSpan> MakeFrequentTable()
{
    std::array<bool, kFrequentSpan> t{};
    for (const wchar_t c : kFrequentLetters) t[static_cast<std::size_t>(c - kFrequentFirst)] = true;
    return t;
}
constexpr auto kIsFrequent = MakeFrequentTable();

bool IsFrequentLetter(wchar_t u)
{
    return u >= kFrequentFirst && static_cast<std::size_t>(u - kFrequentFirst) < kFrequentSpan &&
           kIsFrequent[static_cast<std::size_t>(u - kFrequentFirst)];
}

enum ScriptBit : unsigned {
    kScriptLatin = 1u << 2,
    kScriptCyrillic = 1u << 3,
    kScriptGreek = 1u << 4,
    kScriptHebrew = 1u << 5,
    kScriptArabic = 1u << 6,
    kScriptThai = 1u << 7,
    kScriptCjk = 1u << 8,
    kScriptHangul = 1u << 9,
    kScriptOther = 1u << 10,
};

unsigned ScriptOf(wchar_t u)
{
    if ((u >= 0x0080 && u <= 0x024F) || (u >= 0x1E00 && u <= 0x1EFF)) return kScriptLatin;
    if (u >= 0x0370 && u <= 0x03FF) return kScriptGreek;
    if (u >= 0x0400 && u <= 0x052F) return kScriptCyrillic;
    if (u >= 0x0590 && u <= 0x05FF) return kScriptHebrew;
    if (u >= 0x0600 && u <= 0x06FF) return kScriptArabic;
    if (u >= 0x0E00 && u <= 0x0E7F) return kScriptThai;
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF)) return kScriptCjk;
    if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F) || (u >= 0xAC00 && u <= 0xD7AF))
        return kScriptHangul;
    return kScriptOther;
}

bool IsNeutralSymbol(wchar_t u)
{
    switch (u) {
    case 0x00A0: case 0x00A1: case 0x00A7: case 0x00A9: case 0x00AB: case 0x00AD: case 0x00AE:
    case 0x00B0: case 0x00B1: case 0x00B6: case 0x00B7: case 0x00BB: case 0x00BF: case 0x00D7:
    case 0x00F7: case 0x20AC: case 0x2116: case 0x2122:
        return true;
    default:
        return (u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x203A) || (u >= 0x3000 && u <= 0x303F) ||
               (u >= 0xFF00 && u <= 0xFFEF);
    }
}

std::int8_t ScoreNonLetter(wchar_t u)
{
    if (u < 0x80) return 0;
    if (u <= 0x9F || u == 0xFFFD || (u >= 0xE000 && u <= 0xF8FF)) return -50;
    if (u >= 0x2500 && u <= 0x259F) return -10;
    if (IsNeutralSymbol(u)) return 0;
    return IsSpace(u) ? 0 : -20;
}

enum UnitBit : std::uint8_t {
    kUnitLetter = 1,
    kUnitUpper = 2,
    kUnitLowerOnly = 4,  // lower case and not upper case
    kUnitAscii = 8,
    kUnitFrequent = 16,
    kUnitKana = 32,
    kUnitHanziSimplified = 64,  // one of the frequent Hanzi of the simplified list
    kUnitHanziTraditional = 128,
};

// What the score needs to know of one code unit.
struct UnitFacts {
    std::uint16_t Script = 0;        // the ScriptBit of a non-ASCII letter
    std::int8_t NonLetterScore = 0;  // what the unit adds when it is no letter
    std::uint8_t Bits = 0;
};

UnitFacts FactsOf(wchar_t u)
{
    UnitFacts f;
    if (u >= 0x4E00 && u <= 0x9FFF) {
        const auto listed = [u](const auto& list) { return std::find(list.begin(), list.end(), u) != list.end(); };
        if (listed(kHanziSimplified)) f.Bits |= kUnitHanziSimplified;
        if (listed(kHanziTraditional)) f.Bits |= kUnitHanziTraditional;
    }
    const std::uint8_t cls = CharClassOf(u);
    if (!(cls & kCharLetter)) {
        f.NonLetterScore = ScoreNonLetter(u);
        return f;
    }
    f.Bits |= kUnitLetter;
    if (cls & kCharUpper) f.Bits |= kUnitUpper;
    else if (cls & kCharLower) f.Bits |= kUnitLowerOnly;
    if (u < 0x80) {
        f.Bits |= kUnitAscii;
        return f;
    }
    f.Script = static_cast<std::uint16_t>(ScriptOf(u));
    if (IsFrequentLetter(u)) f.Bits |= kUnitFrequent;
    if (u >= 0x3040 && u <= 0x30FF) f.Bits |= kUnitKana;
    return f;
}

// The facts of every code unit, made on first use: scoring looks one up per unit.
const UnitFacts* AllUnitFacts()
{
    static const std::vector<UnitFacts> facts = [] {
        std::vector<UnitFacts> all(0x10000);
        for (unsigned u = 0; u < all.size(); ++u) all[u] = FactsOf(static_cast<wchar_t>(u));
        return all;
    }();
    return facts.data();
}

// The score of the word that starts at the letter at begin; end becomes the position after it.
template <typename FactsAt>
std::int64_t ScoreWord(const FactsAt& factsAt, std::size_t begin, std::size_t n, std::size_t& end)
{
    // Counted without branches: in 8-bit text read with a wrong page, letters and symbols
    // alternate at random and every branch would be a guess.
    std::int64_t j = 0, k = 0, p = 0, g = 0, upper = 0, lower = 0, titleBreaks = 0;
    std::int64_t latinRun = 0, longestLatinRun = 0;
    unsigned scripts = 0, previousLower = 0;
    std::size_t i = begin;
    for (; i < n; ++i) {
        const UnitFacts& f = factsAt(i);
        const unsigned bits = f.Bits;
        if (!(bits & kUnitLetter)) break;
        const unsigned isUpper = (bits / kUnitUpper) & 1, isLower = (bits / kUnitLowerOnly) & 1;
        const unsigned ascii = (bits / kUnitAscii) & 1;
        upper += isUpper;
        titleBreaks += isUpper & previousLower;
        lower += isLower;
        previousLower = isLower;
        k += ascii;
        j += ascii ^ 1;
        scripts |= f.Script;  // 0 for ASCII
        p += (bits / kUnitFrequent) & 1;
        g += (bits / kUnitKana) & 1;
        latinRun = f.Script == kScriptLatin ? latinRun + 1 : 0;  // an ASCII letter ends the run too
        longestLatinRun = std::max(longestLatinRun, latinRun);
    }
    end = i;
    if (j == 0) return 0;
    const bool ideographic = scripts == kScriptCjk || scripts == kScriptHangul;
    const bool severalScripts = (scripts & (scripts - 1)) != 0;
    if (severalScripts || (k > 0 && scripts != kScriptLatin)) return ideographic ? -10 : -30;
    std::int64_t score = 10 * j + 8 * p + 10 * g;
    if (scripts == kScriptHangul) score += 10 * j;
    if (!ideographic) {
        score -= 10 * titleBreaks;
        if (upper >= 4 && lower == 0) score -= 5 * j;
    }
    if (scripts == kScriptLatin && longestLatinRun >= 3) score += 20 - 10 * longestLatinRun;
    return score;
}

// The score of the units [0, n): non-letters one by one, letters word by word. skip (i) is the
// first position from i on that can add anything; i always stands at a word boundary.
template <typename FactsAt, typename Skip>
std::int64_t ScoreUnits(std::size_t n, const FactsAt& factsAt, const Skip& skip)
{
    std::int64_t sum = 0;
    for (std::size_t i = skip(0); i < n; i = skip(i)) {
        const UnitFacts& f = factsAt(i);
        if (!(f.Bits & kUnitLetter)) {
            sum += f.NonLetterScore;
            ++i;
            continue;
        }
        sum += ScoreWord(factsAt, i, n, i);
    }
    return sum;
}

std::int64_t ScoreText(std::wstring_view text)
{
    const UnitFacts* facts = AllUnitFacts();
    return ScoreUnits(
        text.size(), [&](std::size_t i) -> const UnitFacts& { return facts[static_cast<std::uint16_t>(text[i])]; },
        [](std::size_t i) { return i; });
}

// A single-byte code page as the score sees it: the facts of each byte value. Usable when the
// page turns every byte into one unit and ASCII into itself, so that a sample decodes byte for
// byte and needs no decoding of its own.
struct ByteTable {
    std::array<UnitFacts, 256> Facts;
};

enum class TableResult { Built, Undecodable, Irregular };

TableResult BuildByteTable(SampleDecoder decode, void* context, std::uint32_t codePage, ByteTable& table,
                           std::wstring& text)
{
    std::uint8_t values[256];
    for (unsigned b = 0; b < 256; ++b) values[b] = static_cast<std::uint8_t>(b);
    if (!decode(context, codePage, values, 256, text, false)) return TableResult::Undecodable;
    if (text.size() != 256) return TableResult::Irregular;
    for (unsigned b = 0; b < 0x80; ++b)
        if (text[b] != static_cast<wchar_t>(b)) return TableResult::Irregular;
    const UnitFacts* facts = AllUnitFacts();
    for (unsigned b = 0; b < 256; ++b) table.Facts[b] = facts[static_cast<std::uint16_t>(text[b])];
    return TableResult::Built;
}

// The sample's bytes with the positions of its high bytes: ASCII bytes decode alike in every
// single-byte candidate and add nothing but the ASCII letters of words that hold a high byte,
// so a candidate's score only looks at those words and at the high bytes between them.
struct DetectionSample {
    const std::uint8_t* Bytes;
    std::size_t Size;
    std::vector<std::uint32_t> High;
};

std::int64_t ScoreSample(const DetectionSample& sample, const ByteTable& table)
{
    const std::uint8_t* b = sample.Bytes;
    const auto isAsciiLetter = [](std::uint8_t c) { return c < 0x80 && (detail::kLatin1Classes[c] & kCharLetter); };
    std::size_t next = 0;  // the first entry of High not yet passed
    const auto skip = [&](std::size_t i) {
        if (i >= sample.Size || b[i] >= 0x80) return i;
        while (next < sample.High.size() && sample.High[next] < i) ++next;
        if (next == sample.High.size()) return sample.Size;
        std::size_t start = sample.High[next];
        while (start > i && isAsciiLetter(b[start - 1])) --start;  // the word's ASCII head
        return start;
    };
    return ScoreUnits(sample.Size, [&](std::size_t i) -> const UnitFacts& { return table.Facts[b[i]]; }, skip);
}

std::int32_t Saturate32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsDoubleByte(std::int32_t codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

constexpr std::array<bool, 256> MakeDosBoxTable()
{
    std::array<bool, 256> t{};
    for (const std::uint8_t b : kDosBoxBytes) t[b] = true;
    return t;
}
constexpr auto kIsDosBoxByte = MakeDosBoxTable();

bool IsDosBoxByte(std::uint8_t b) { return kIsDosBoxByte[b]; }

bool LooksLikeDosBoxText(const std::uint8_t* s, std::size_t a)
{
    int shortRuns = 0;
    for (std::size_t i = 0; i < a;) {
        if (!IsDosBoxByte(s[i])) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < a && s[end] == s[i]) ++end;
        const std::size_t run = end - i;
        if (run >= kDosLongRun) return true;
        if (run >= kDosShortRun && ++shortRuns >= kDosShortRunsNeeded) return true;
        i = end;
    }
    return false;
}

// Double-byte text needs lead bytes, most of them followed by a second high byte.
bool PassesDoubleByteScreen(const std::uint8_t* s, std::size_t a)
{
    std::size_t leads = 0, followed = 0;
    for (std::size_t i = 0; i + 1 < a;) {
        if (s[i] >= 0x81 && s[i] <= 0xFE) {
            ++leads;
            if (s[i + 1] >= 0x80) ++followed;
            i += 2;
        } else {
            ++i;
        }
    }
    return leads >= kMinLeadBytes && followed * 100 >= leads * kMinFollowedPercent;
}

std::int64_t HanziBonus(std::int32_t codePage, const std::wstring& text)
{
    const std::uint8_t bit = codePage == 936 ? kUnitHanziSimplified : codePage == 950 ? kUnitHanziTraditional : 0;
    if (!bit) return 0;
    const UnitFacts* facts = AllUnitFacts();
    std::int64_t count = 0;
    for (const wchar_t u : text) count += (facts[static_cast<std::uint16_t>(u)].Bits & bit) != 0;
    return count * kHanziBonus;
}

// As ToWide for a sample, but the buffer keeps its room between candidates: freeing and zeroing
// it again for every failing candidate costs more than the conversions themselves.
bool SystemDecode(void*, std::uint32_t codePage, const std::uint8_t* bytes, std::size_t count, std::wstring& text,
                  bool strict)
{
    if (count == 0 || count > kDetectionSampleBytes || codePage == kCodePageUtf16Le || codePage == kCodePageUtf16Be)
        return ToWide(codePage, bytes, count, text, strict);
    if (text.size() < count) text.resize(count);
    const int got = MultiByteToWideChar(codePage, strict ? MB_ERR_INVALID_CHARS : 0,
                                        reinterpret_cast<const char*>(bytes), static_cast<int>(count), text.data(),
                                        static_cast<int>(count));
    if (got <= 0) {
        // A page that gives more units than bytes is sized by ToWide.
        if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) return ToWide(codePage, bytes, count, text, strict);
        text.clear();
        return false;
    }
    text.resize(static_cast<std::size_t>(got));
    return true;
}

// The single-byte pages that detection tries: they score through a ByteTable.
bool IsTableCodePage(std::int32_t codePage)
{
    if (IsDoubleByte(codePage)) return false;
    return std::any_of(CodePageTable.begin(), CodePageTable.end(),
                       [codePage](const CodePageRow& row) { return row.CodePage == codePage; });
}

// What every candidate of one detection shares.
struct Candidates {
    DetectionSample Sample;
    SampleDecoder Decode;
    void* Context;
    std::wstring Text;  // one buffer for every candidate
};

// The score of the sample decoded with the code page; nothing when it cannot be decoded. A
// failing decoding is retried without up to cuts bytes at its end (a character cut there), and
// a cut that leaves no byte gives empty text.
std::optional<std::int64_t> ScoreDecoded(Candidates& c, std::int32_t codePage, std::size_t cuts)
{
    const bool strict = IsDoubleByte(codePage);
    for (std::size_t cut = 0; cut <= cuts; ++cut) {
        if (cut >= c.Sample.Size) return 0;
        if (c.Decode(c.Context, static_cast<std::uint32_t>(codePage), c.Sample.Bytes, c.Sample.Size - cut, c.Text,
                     strict))
            return std::int64_t(Saturate32(ScoreText(c.Text))) + HanziBonus(codePage, c.Text);
    }
    return std::nullopt;
}

// A single-byte candidate whose table is built. Its score can be no more than Bound: every
// high letter adds at most its letter, frequency, kana and Hangul points, every high symbol
// adds its own score, and ASCII bytes add nothing themselves.
struct TableCandidate {
    std::int32_t CodePage;
    int Order;
    ByteTable Table;
    std::int64_t Bound = 0;
};

// How often each byte from 0x80 up occurs in the sample.
using HighCounts = std::array<std::uint32_t, 128>;

std::int64_t ScoreBound(const ByteTable& table, const HighCounts& highCounts)
{
    std::int64_t bound = 0;
    for (unsigned v = 0; v < 128; ++v) {
        const UnitFacts& f = table.Facts[0x80 + v];
        std::int64_t most = f.NonLetterScore;
        if (f.Bits & kUnitLetter) {
            most = 10 + ((f.Bits & kUnitFrequent) ? 8 : 0) + ((f.Bits & kUnitKana) ? 10 : 0) +
                   (f.Script == kScriptHangul ? 10 : 0);
        }
        bound += most * highCounts[v];
    }
    return bound;
}

// The score of one candidate, whatever its kind; nothing when it cannot decode the sample.
std::optional<std::int64_t> ScoreCandidate(Candidates& c, std::int32_t codePage, std::size_t cuts)
{
    if (IsTableCodePage(codePage)) {
        ByteTable table;
        switch (BuildByteTable(c.Decode, c.Context, static_cast<std::uint32_t>(codePage), table, c.Text)) {
        case TableResult::Built: return Saturate32(ScoreSample(c.Sample, table));
        case TableResult::Undecodable:  // lenient single-byte decoding fails whatever the bytes
            if (c.Sample.Size <= cuts) return 0;
            return std::nullopt;
        case TableResult::Irregular: break;
        }
    }
    return ScoreDecoded(c, codePage, cuts);
}

// The best candidate so far: the highest score, of equal scores the earliest tried.
struct Leader {
    std::int64_t Score = INT32_MIN;
    int Order = -1;
    std::int32_t CodePage;

    void Offer(std::int64_t score, int order, std::int32_t codePage)
    {
        if (score > Score || (score == Score && order < Order)) {
            Score = score;
            Order = order;
            CodePage = codePage;
        }
    }
    bool CannotBeBeaten(std::int64_t bound, int order) const
    {
        return bound < Score || (bound == Score && order > Order);
    }
};

// Notes where the sample's bytes from 0x80 up lie, and counts each.
void FindHighBytes(DetectionSample& sample, HighCounts& highCounts)
{
    const std::uint8_t* const bytes = sample.Bytes;
    const std::size_t size = sample.Size;
    sample.High.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] < 0x80) continue;
        sample.High.push_back(static_cast<std::uint32_t>(i));
        ++highCounts[bytes[i] - 0x80];
    }
}

// For a text with the DOS box's line drawing: the best scoring of the OEM pages, the default's
// first when it is one of them.
std::int32_t BestDosBoxPage(Candidates& c, std::int32_t defaultCodePage)
{
    const std::int32_t base =
        defaultCodePage == 850 || defaultCodePage == 852 || defaultCodePage == 866 ? defaultCodePage : 437;
    const std::int32_t candidates[] = {base, 437, 850, 852, 866};
    std::int32_t choice = base;
    std::int64_t best = INT32_MIN;
    for (const std::int32_t cp : candidates) {
        const std::optional<std::int64_t> score = ScoreCandidate(c, cp, 0);
        if (score && *score > best) {
            best = *score;
            choice = cp;
        }
    }
    return choice;
}

// A single-byte default with its table built and its bound, to be scored last if at all;
// nothing for any other default.
std::optional<TableCandidate> BoundedDefault(Candidates& c, std::int32_t defaultCodePage, const HighCounts& highCounts)
{
    if (!IsTableCodePage(defaultCodePage)) return std::nullopt;
    TableCandidate t{defaultCodePage, 0, {}, 0};
    if (BuildByteTable(c.Decode, c.Context, static_cast<std::uint32_t>(defaultCodePage), t.Table, c.Text) !=
        TableResult::Built)
        return std::nullopt;
    t.Bound = ScoreBound(t.Table, highCounts);
    return t;
}

// Every row but the default, in order: double-byte pages (when the text may be one) and pages
// without a regular table are scored and offered to the leader at once; the single-byte pages
// come back with their tables and bounds, to be scored only where they could still win.
std::vector<TableCandidate> OfferRowsBoundingTabled(Candidates& c, std::int32_t defaultCodePage, bool doubleByteText,
                                                    const HighCounts& highCounts, Leader& leader)
{
    std::vector<TableCandidate> tabled;
    for (std::size_t row = 0; row < CodePageTable.size(); ++row) {
        const std::int32_t cp = CodePageTable[row].CodePage;
        const int order = static_cast<int>(row) + 1;
        if (cp == defaultCodePage) continue;
        if (IsDoubleByte(cp) && !doubleByteText) continue;
        if (IsTableCodePage(cp)) {
            TableCandidate& t = tabled.emplace_back(TableCandidate{cp, order, {}, 0});
            const TableResult result = BuildByteTable(c.Decode, c.Context, static_cast<std::uint32_t>(cp), t.Table, c.Text);
            if (result == TableResult::Built) {
                t.Bound = ScoreBound(t.Table, highCounts);
                continue;
            }
            tabled.pop_back();
            if (result == TableResult::Undecodable) {
                if (c.Sample.Size <= kMaxTrailingCut) leader.Offer(0, order, cp);
                continue;
            }
        }
        const std::optional<std::int64_t> score = ScoreDecoded(c, cp, kMaxTrailingCut);
        if (score) leader.Offer(*score, order, cp);
    }
    return tabled;
}

// The single-byte pages, highest bound first, each scored only while its bound could still
// beat the leader.
void OfferTabledByBound(const Candidates& c, std::vector<TableCandidate>& tabled, Leader& leader)
{
    std::stable_sort(tabled.begin(), tabled.end(),
                     [](const TableCandidate& a, const TableCandidate& b) { return a.Bound > b.Bound; });
    for (const TableCandidate& t : tabled) {
        if (leader.CannotBeBeaten(t.Bound, t.Order)) continue;
        leader.Offer(Saturate32(ScoreSample(c.Sample, t.Table)), t.Order, t.CodePage);
    }
}

} // namespace

std::int32_t ScoreDecodedText(std::wstring_view text)
{
    return Saturate32(ScoreText(text));
}

std::int32_t DetectCodePage(const std::uint8_t* bytes, std::size_t count, std::int32_t defaultCodePage)
{
    return DetectCodePage(bytes, count, defaultCodePage, SystemDecode, nullptr);
}

std::int32_t DetectCodePage(const std::uint8_t* bytes, std::size_t count, std::int32_t defaultCodePage,
                            SampleDecoder decode, void* context)
{
    if (count == 0) return defaultCodePage;
    Candidates c{{bytes, std::min(count, kDetectionSampleBytes), {}}, decode, context, {}};
    HighCounts highCounts{};
    FindHighBytes(c.Sample, highCounts);
    const auto highBytes = static_cast<std::int64_t>(c.Sample.High.size());
    if (highBytes == 0) return defaultCodePage;
    if (LooksLikeDosBoxText(bytes, c.Sample.Size)) return BestDosBoxPage(c, defaultCodePage);

    // Double-byte candidates and pages without a table in row order, then the single-byte pages,
    // most promising first, each scored only when its bound could still beat the leader. The
    // leader is what trying the default and then every row in order would choose.
    Leader leader{INT32_MIN, -1, defaultCodePage};
    // A single-byte default is scored last, and only when no other candidate clears its bound
    // by the margin: otherwise its score cannot change the answer.
    std::int64_t defaultScore = INT32_MIN;
    const std::optional<TableCandidate> deferredDefault = BoundedDefault(c, defaultCodePage, highCounts);
    const bool doubleByteText = PassesDoubleByteScreen(bytes, c.Sample.Size);
    if (!deferredDefault && (!IsDoubleByte(defaultCodePage) || doubleByteText)) {
        const std::optional<std::int64_t> score = ScoreCandidate(c, defaultCodePage, kMaxTrailingCut);
        defaultScore = score ? *score : kUndecodableDefaultScore;
        if (score) leader.Offer(*score, 0, defaultCodePage);
    }
    std::vector<TableCandidate> tabled = OfferRowsBoundingTabled(c, defaultCodePage, doubleByteText, highCounts, leader);
    OfferTabledByBound(c, tabled, leader);
    const std::int64_t margin = std::max(kMinimumMargin, kMarginPerHighByte * highBytes);
    if (deferredDefault) {
        if (leader.Score > 0 && leader.Score >= deferredDefault->Bound + margin) return leader.CodePage;
        defaultScore = Saturate32(ScoreSample(c.Sample, deferredDefault->Table));
        leader.Offer(defaultScore, 0, defaultCodePage);
    }
    const std::int64_t best = leader.Score;
    const std::int32_t choice = leader.CodePage;

    if (choice != defaultCodePage && best > 0 && best >= defaultScore + margin) return choice;
    return defaultCodePage;
}

} // namespace orlix
