#include "defs/CodePageDetection.h"

#include "defs/CharClass.h"
#include "defs/CodePageTable.h"
#include "defs/TextDecoding.h"

#include <algorithm>
#include <array>
#include <climits>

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

std::int64_t ScoreNonLetter(wchar_t u)
{
    if (u < 0x80) return 0;
    if (u <= 0x9F || u == 0xFFFD || (u >= 0xE000 && u <= 0xF8FF)) return -50;
    if (u >= 0x2500 && u <= 0x259F) return -10;
    if (IsNeutralSymbol(u)) return 0;
    return IsSpace(u) ? 0 : -20;
}

// The score of one word, the letters [begin, end).
std::int64_t ScoreWord(const wchar_t* begin, const wchar_t* end)
{
    std::int64_t j = 0, k = 0, p = 0, g = 0, upper = 0, lower = 0, titleBreaks = 0;
    std::int64_t latinRun = 0, longestLatinRun = 0;
    unsigned scripts = 0;
    bool previousLower = false;
    for (const wchar_t* c = begin; c != end; ++c) {
        const wchar_t u = *c;
        const bool isUpper = IsUpper(u);
        const bool isLower = IsLower(u) && !isUpper;
        if (isUpper) {
            ++upper;
            if (previousLower) ++titleBreaks;
        }
        if (isLower) ++lower;
        previousLower = isLower;
        if (u < 0x80) {
            ++k;
            latinRun = 0;
            continue;
        }
        ++j;
        const unsigned script = ScriptOf(u);
        scripts |= script;
        if (IsFrequentLetter(u)) ++p;
        if (u >= 0x3040 && u <= 0x30FF) ++g;
        if (script == kScriptLatin) longestLatinRun = std::max(longestLatinRun, ++latinRun);
        else latinRun = 0;
    }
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

std::int32_t Saturate32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsDoubleByte(std::int32_t codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool IsDosBoxByte(std::uint8_t b)
{
    return std::find(kDosBoxBytes.begin(), kDosBoxBytes.end(), b) != kDosBoxBytes.end();
}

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
    const wchar_t* list = codePage == 936 ? kHanziSimplified.data() : codePage == 950 ? kHanziTraditional.data() : nullptr;
    if (!list) return 0;
    std::int64_t count = 0;
    for (const wchar_t u : text)
        if (u >= 0x4E00 && u <= 0x9FFF && std::find(list, list + kHanziSimplified.size(), u) != list + kHanziSimplified.size())
            ++count;
    return count * kHanziBonus;
}

bool SystemDecode(void*, std::uint32_t codePage, const std::uint8_t* bytes, std::size_t count, std::wstring& text,
                  bool strict)
{
    return ToWide(codePage, bytes, count, text, strict);
}

} // namespace

std::int32_t ScoreDecodedText(std::wstring_view text)
{
    std::int64_t sum = 0;
    const wchar_t* c = text.data();
    const wchar_t* const end = c + text.size();
    while (c != end) {
        if (!IsLetter(*c)) {
            sum += ScoreNonLetter(*c);
            ++c;
            continue;
        }
        const wchar_t* wordEnd = c + 1;
        while (wordEnd != end && IsLetter(*wordEnd)) ++wordEnd;
        sum += ScoreWord(c, wordEnd);
        c = wordEnd;
    }
    return Saturate32(sum);
}

std::int32_t DetectCodePage(const std::uint8_t* bytes, std::size_t count, std::int32_t defaultCodePage)
{
    return DetectCodePage(bytes, count, defaultCodePage, SystemDecode, nullptr);
}

std::int32_t DetectCodePage(const std::uint8_t* bytes, std::size_t count, std::int32_t defaultCodePage,
                            SampleDecoder decode, void* context)
{
    const std::size_t a = std::min(count, kDetectionSampleBytes);
    const std::int64_t highBytes = std::count_if(bytes, bytes + a, [](std::uint8_t b) { return b >= 0x80; });
    if (count == 0 || highBytes == 0) return defaultCodePage;

    std::wstring text;  // one buffer for every candidate
    if (LooksLikeDosBoxText(bytes, a)) {
        const std::int32_t base =
            defaultCodePage == 850 || defaultCodePage == 852 || defaultCodePage == 866 ? defaultCodePage : 437;
        const std::int32_t candidates[] = {base, 437, 850, 852, 866};
        std::int32_t choice = base;
        std::int64_t best = INT32_MIN;
        for (const std::int32_t cp : candidates) {
            if (!decode(context, static_cast<std::uint32_t>(cp), bytes, a, text, false)) continue;
            const std::int64_t score = ScoreDecodedText(text);
            if (score > best) {
                best = score;
                choice = cp;
            }
        }
        return choice;
    }

    std::int64_t best = INT32_MIN, defaultScore = INT32_MIN;
    std::int32_t choice = defaultCodePage;
    auto consider = [&](std::int32_t cp, bool isDefault) {
        const bool doubleByte = IsDoubleByte(cp);
        if (doubleByte && !PassesDoubleByteScreen(bytes, a)) return;
        bool decoded = false;
        for (std::size_t cut = 0; cut <= kMaxTrailingCut && !decoded; ++cut) {
            if (cut >= a) {
                text.clear();
                decoded = true;
            } else {
                decoded = decode(context, static_cast<std::uint32_t>(cp), bytes, a - cut, text, doubleByte);
            }
        }
        if (!decoded) {
            if (isDefault) defaultScore = kUndecodableDefaultScore;
            return;
        }
        const std::int64_t score = ScoreDecodedText(text) + HanziBonus(cp, text);
        if (isDefault) defaultScore = score;
        if (score > best) {
            best = score;
            choice = cp;
        }
    };
    consider(defaultCodePage, true);
    for (const auto& row : CodePageTable)
        if (row.CodePage != defaultCodePage) consider(row.CodePage, false);

    const std::int64_t margin = std::max(kMinimumMargin, kMarginPerHighByte * highBytes);
    if (choice != defaultCodePage && best > 0 && best >= defaultScore + margin) return choice;
    return defaultCodePage;
}

} // namespace orlix
