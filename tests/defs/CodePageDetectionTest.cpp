// Guessing the code page of 8-bit and double-byte text, and the plausibility score behind it.
#include "defs/CodePageDetection.h"
#include "defs/CodePageTable.h"
#include "defs/TextDecoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace orlix {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const std::wstring& text, UINT codePage)
{
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return Bytes(out.begin(), out.end());
}

// Records which code pages the detection decodes with.
struct DecodeLog {
    std::map<std::uint32_t, int> calls;
    int total = 0;
    std::size_t bytes = 0;    // decoded, in all calls
    std::size_t longest = 0;  // decoded in one call
    static bool Decode(void* context, std::uint32_t codePage, const std::uint8_t* bytes, std::size_t count,
                       std::wstring& text, bool strict)
    {
        auto* log = static_cast<DecodeLog*>(context);
        ++log->calls[codePage];
        ++log->total;
        log->bytes += count;
        log->longest = std::max(log->longest, count);
        return ToWide(codePage, bytes, count, text, strict);
    }
};

std::int32_t Detect(const Bytes& b, std::int32_t defaultCodePage, DecodeLog* log = nullptr)
{
    DecodeLog local;
    return DetectCodePage(b.data(), b.size(), defaultCodePage, DecodeLog::Decode, log ? log : &local);
}

TEST(DetectCodePage, RealSentences)
{
    const struct {
        const char* name;
        std::wstring text;
        UINT codePage;
        std::int32_t defaultCodePage;
    } cases[] = {
        {"Russian in 1251",
         L"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 \u043C\u044F\u0433\u043A\u0438\u0445 "
         L"\u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A\u0438\u0445 \u0431\u0443\u043B\u043E\u043A, \u0434\u0430 "
         L"\u0432\u044B\u043F\u0435\u0439 \u0447\u0430\u044E.",
         1251, 1252},
        {"Russian in 866",
         L"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 \u043C\u044F\u0433\u043A\u0438\u0445 "
         L"\u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A\u0438\u0445 \u0431\u0443\u043B\u043E\u043A, \u0434\u0430 "
         L"\u0432\u044B\u043F\u0435\u0439 \u0447\u0430\u044E.",
         866, 1252},
        {"German in 1252", L"Gr\u00F6\u00DFere \u00C4nderungen f\u00FCr die \u00DCbersetzung: Stra\u00DFe, F\u00E4hre, L\u00F6we.",
         1252, 1251},
        {"Czech in 1250",
         L"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl \u010F\u00E1belsk\u00E9 \u00F3dy.",
         1250, 1252},
        {"Japanese in 932",
         L"\u3044\u308D\u306F\u306B\u307B\u3078\u3068 \u3061\u308A\u306C\u308B\u3092 \u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002",
         932, 1252},
        {"Chinese in 936",
         L"\u6211\u4EEC\u7684\u56FD\u5BB6\u662F\u4E00\u4E2A\u5927\u56FD\uFF0C\u4ED6\u5728\u8FD9\u91CC\u6709\u5F88\u591A\u670B\u53CB\u3002",
         936, 1252},
        {"Korean in 949",
         L"\uB2E4\uB78C\uC950 \uD5CC \uCCC7\uBC14\uD034\uC5D0 \uD0C0\uACE0\uD30C \uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uC785\uB2C8\uB2E4.",
         949, 1252},
    };
    for (const auto& c : cases) {
        const Bytes bytes = Encode(c.text, c.codePage);
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(Detect(bytes, c.defaultCodePage), std::int32_t(c.codePage)) << c.name;
        // The default itself is kept when it is right.
        EXPECT_EQ(Detect(bytes, std::int32_t(c.codePage)), std::int32_t(c.codePage)) << c.name;
    }
}

Bytes DosBox(const std::string& inside)
{
    // ╔════════╗ / ║ text ║ / ╚════════╝: runs of eight 0xCD.
    std::string box;
    box += '\xC9';
    box.append(8, '\xCD');
    box += "\xBB\r\n\xBA ";
    box += inside;
    box += " \xBA\r\n\xC8";
    box.append(8, '\xCD');
    box += "\xBC\r\n";
    return Bytes(box.begin(), box.end());
}

TEST(DetectCodePage, DosBoxDrawing)
{
    DecodeLog log;
    EXPECT_EQ(Detect(DosBox("Menu"), 1252, &log), 437);  // all DOS pages tie: the first wins
    EXPECT_EQ(log.total, 5);                             // base 437, 437, 850, 852, 866
    EXPECT_EQ(log.calls[437], 2);
    EXPECT_EQ(Detect(DosBox("Menu"), 866), 866);         // a DOS default is the base
    EXPECT_EQ(Detect(DosBox("Men\x81"), 866), 437);      // Menü beats a word of mixed scripts
    EXPECT_EQ(Detect(DosBox("\x8C\xA5\xAD\xEE"), 1252), 866);  // Меню

    // Two runs of five count; one alone does not make DOS text.
    const std::string runs = "a\xC4\xC4\xC4\xC4\xC4 b \xC4\xC4\xC4\xC4\xC4 c";
    DecodeLog two;
    Detect(Bytes(runs.begin(), runs.end()), 1252, &two);
    EXPECT_EQ(two.total, 5);
    const std::string one = "a\xC4\xC4\xC4\xC4\xC4 b";
    DecodeLog single;
    Detect(Bytes(one.begin(), one.end()), 1252, &single);
    EXPECT_GT(single.total, 5);  // the main path: every candidate
}

TEST(DetectCodePage, Screening)
{
    DecodeLog ascii;
    const std::string plain = "int main() { return 0; }\n";
    EXPECT_EQ(Detect(Bytes(plain.begin(), plain.end()), 1251, &ascii), 1251);
    EXPECT_EQ(ascii.total, 0);  // plain ASCII is never decoded
    DecodeLog empty;
    EXPECT_EQ(Detect({}, 1251, &empty), 1251);
    EXPECT_EQ(empty.total, 0);

    // One double-byte pair is no double-byte text: those candidates are not even decoded.
    const std::string pair = "caf\xE9\xE8 ok";
    DecodeLog log;
    Detect(Bytes(pair.begin(), pair.end()), 1252, &log);
    for (const std::uint32_t cp : {932u, 936u, 949u, 950u}) EXPECT_EQ(log.calls.count(cp), 0u) << cp;
    EXPECT_EQ(log.calls[1252], 1);

    // A screened-out default scores nothing, so any plausible candidate wins.
    const std::string french = "caf\xE9 cr\xE8me";
    EXPECT_EQ(Detect(Bytes(french.begin(), french.end()), 932), 1252);
    // The same text with a default that decodes it stays with the default: no clear margin.
    EXPECT_EQ(Detect(Bytes(french.begin(), french.end()), 1250), 1250);
}

// Detection in its plainest form: every candidate decoded and scored in order.
std::int32_t PlainDetect(const Bytes& b, std::int32_t defaultCodePage)
{
    const size_t a = std::min(b.size(), kDetectionSampleBytes);
    const std::int64_t high = std::count_if(b.begin(), b.begin() + std::ptrdiff_t(a), [](std::uint8_t x) { return x >= 0x80; });
    if (b.empty() || high == 0) return defaultCodePage;
    const std::wstring simplified = L"\u7684\u4E00\u662F\u4E0D\u4E86\u5728\u6709\u6211\u4ED6\u8FD9\u4EEC\u4E2A\u4E2D\u5927\u4E3A\u4E0A\u56FD";
    const std::wstring traditional = L"\u7684\u4E00\u662F\u4E0D\u4E86\u5728\u6709\u6211\u4ED6\u9019\u5011\u500B\u4E2D\u5927\u70BA\u4E0A\u570B";
    const auto isDoubleByte = [](std::int32_t cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; };
    size_t leads = 0, followed = 0;
    for (size_t i = 0; i + 1 < a;) {
        if (b[i] >= 0x81 && b[i] <= 0xFE) {
            ++leads;
            followed += b[i + 1] >= 0x80;
            i += 2;
        } else {
            ++i;
        }
    }
    const bool screened = leads >= 2 && followed * 100 >= leads * 35;
    std::int64_t best = INT32_MIN, defaultScore = INT32_MIN;
    std::int32_t choice = defaultCodePage;
    std::vector<std::int32_t> order{defaultCodePage};
    for (const auto& row : CodePageTable)
        if (row.CodePage != defaultCodePage) order.push_back(row.CodePage);
    for (size_t k = 0; k < order.size(); ++k) {
        const std::int32_t cp = order[k];
        if (isDoubleByte(cp) && !screened) continue;
        std::wstring text;
        bool decoded = false;
        for (size_t cut = 0; cut <= 3 && !decoded; ++cut)
            decoded = cut >= a ? (text.clear(), true) : ToWide(std::uint32_t(cp), b.data(), a - cut, text, isDoubleByte(cp));
        if (!decoded) {
            if (k == 0) defaultScore = -1073741824;
            continue;
        }
        std::int64_t score = ScoreDecodedText(text);
        const std::wstring* list = cp == 936 ? &simplified : cp == 950 ? &traditional : nullptr;
        if (list)
            for (const wchar_t u : text) score += list->find(u) != std::wstring::npos ? 30 : 0;
        if (k == 0) defaultScore = score;
        if (score > best) {
            best = score;
            choice = cp;
        }
    }
    if (choice != defaultCodePage && best > 0 && best >= defaultScore + std::max<std::int64_t>(30, 3 * high)) return choice;
    return defaultCodePage;
}

// Detection skips candidates that cannot win; its answers are those of trying every one.
TEST(DetectCodePage, SameAsScoringEveryCandidate)
{
    const std::wstring pieces[] = {
        L"\u041F\u0440\u0438\u0432\u0435\u0442 ", L"Gr\u00FC\u00DFe ", L"\u03B1\u03BB\u03C6\u03B1 ", L"\u05E9\u05DC\u05D5\u05DD ",
        L"\u0645\u0631\u062D\u0628\u0627 ", L"\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 ", L"\u65E5\u672C\u8A9E\u306E ",
        L"\u4E2D\u6587\u7684 ", L"\uD55C\uAD6D\uC5B4 ", L"int x = 1; ", L"\u010Cesk\u00FD ", L"\u2554\u2550\u2550\u2557 ",
    };
    const UINT pages[] = {1252, 1250, 1251, 1253, 1255, 1256, 874, 932, 936, 949, 950, 866, 20866, 437};
    const std::int32_t defaults[] = {1252, 1251, 932, 437, 20866, 1200};
    std::uint32_t seed = 7;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % below;
    };
    for (int round = 0; round < 300; ++round) {
        std::wstring text;
        const std::uint32_t words = 1 + next(40);
        for (std::uint32_t w = 0; w < words; ++w) text += pieces[next(std::size(pieces))];
        Bytes bytes = Encode(text, pages[next(std::size(pages))]);
        for (std::uint32_t noise = next(4); noise > 0; --noise)  // a few stray bytes
            if (!bytes.empty()) bytes[next(std::uint32_t(bytes.size()))] = std::uint8_t(0x80 + next(128));
        const std::int32_t defaultCodePage = defaults[next(std::size(defaults))];
        EXPECT_EQ(Detect(bytes, defaultCodePage), PlainDetect(bytes, defaultCodePage))
            << round << " " << testing::PrintToString(bytes) << " default " << defaultCodePage;
    }
}

// A file of any size is judged by its first bytes: ten times the text costs no more decoding
// (a 100 KB file of 8-bit text once took many times as long to open as the same text in UTF-8).
TEST(DetectCodePage, ALargerFileCostsNoMoreDecoding)
{
    const struct {
        const char* name;
        std::wstring sentence;
        UINT codePage;
    } cases[] = {
        {"Russian in Windows-1251",
         L"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
         L"\u0431\u0443\u043B\u043E\u043A, \u0434\u0430 \u0432\u044B\u043F\u0435\u0439 \u0447\u0430\u044E.\r\n",
         1251},
        {"Japanese in EUC-JP",
         L"\u3044\u308D\u306F\u306B\u307B\u3078\u3068 \u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3067\u3059\u3002 x = 1;\r\n",
         20932},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes text;
        for (int line = 0; text.size() < 100 * 1024; ++line) {
            const Bytes more = Encode(std::to_wstring(line) + L" " + c.sentence, c.codePage);
            text.insert(text.end(), more.begin(), more.end());
        }
        Bytes tenTimes;
        for (int i = 0; i < 10; ++i) tenTimes.insert(tenTimes.end(), text.begin(), text.end());
        DecodeLog once, ten;
        const std::int32_t judged = Detect(text, 1252, &once);
        EXPECT_NE(judged, 1252);
        EXPECT_EQ(Detect(tenTimes, 1252, &ten), judged);
        EXPECT_EQ(ten.total, once.total);
        EXPECT_EQ(ten.bytes, once.bytes);
        EXPECT_LE(once.longest, kDetectionSampleBytes);
    }
}

TEST(ScoreDecodedText, Words)
{
    const struct {
        const wchar_t* text;
        std::int32_t score;
    } cases[] = {
        {L"", 0},
        {L"plain ASCII words 123", 0},
        {L"\u00DCn\u00EFc\u00F6d\u00E9", 40},      // j 4, every ASCII letter ends the Latin run
        {L"Stra\u00DFe", 10},
        {L"\u00C4\u00D6\u00DC", 20},               // run of 3: 30 + 20 - 30
        {L"\u00C4\u00D6\u00DC\u00C9", 0},          // 40, capitals only -20, run of 4 -20
        {L"a\u00C4", 0},                           // a capital after a small letter: -10
        {L"\u041F\u0440\u0438\u0432\u0435\u0442", 100},  // 6 letters, 5 frequent
        {L"\u0416\u00E9", -30},                    // Cyrillic and Latin in one word
        {L"\u0416a", -30},                         // a non-Latin script with ASCII letters
        {L"\u4E2D\u6587", 20},
        {L"\u4E2Da", -10},                         // ideographic with ASCII letters
        {L"\u30AB\u30BF\u30AB\u30CA", 80},          // kana count twice
        {L"\uD55C\uAD6D\uC5B4", 60},               // Hangul counts twice
        {L"\u0080", -50},
        {L"\uFFFD", -50},
        {L"\uE000", -50},
        {L"\u2500", -10},
        {L"\u20AC \u00A0\u3000\u00BF", 0},         // neutral symbols and spaces
        {L"\u00A4", -20},
        {L"\u041F\u0440\u0438\u0432\u0435\u0442 \u0080", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreDecodedText(c.text), c.score) << testing::PrintToString(std::wstring(c.text));
}

} // namespace
} // namespace orlix
