#include "defs/JsonReader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace orlix {
namespace {

// A top-level value as the theme reader takes it: one value, then blanks; the rest unexamined.
bool Parse(std::string_view text, JsonValue& out)
{
    JsonReader reader;
    reader.Text = text;
    if (!reader.ReadValue(out, 0)) return false;
    reader.SkipSpace();
    return true;
}

bool Parses(std::string_view text)
{
    JsonValue value;
    return Parse(text, value);
}

// Bytes that end exactly where an inaccessible page begins, so that a read past the end of the
// text faults instead of going unnoticed.
class GuardedBytes {
public:
    GuardedBytes()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_) VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes()
    {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    bool Ok() const { return base_ != nullptr; }
    std::size_t Capacity() const { return page_; }

    std::string_view Place(std::string_view text)
    {
        char* start = base_ + page_ - text.size();
        std::memcpy(start, text.data(), text.size());
        return {start, text.size()};
    }

private:
    char* base_ = nullptr;
    std::size_t page_ = 0;
};

TEST(JsonReader, KindsOfValues)
{
    JsonValue v;
    ASSERT_TRUE(Parse(R"( [ true, false, null, -1.5e3, "s", [], {} ] )", v));
    EXPECT_EQ(v.Kind, JsonValue::kArray);
    ASSERT_EQ(v.Elements.size(), 7u);
    const std::int32_t kinds[] = {JsonValue::kBoolean, JsonValue::kBoolean, JsonValue::kNull, JsonValue::kNumber,
                                  JsonValue::kString,  JsonValue::kArray,   JsonValue::kObject};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(v.Elements[i].Kind, kinds[i]) << i;
    EXPECT_EQ(v.Elements[4].Text, "s");
    EXPECT_TRUE(v.Elements[3].Text.empty());
}

TEST(JsonReader, AcceptedAndRejectedTexts)
{
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        // trailing commas
        {"[1,2,]", true},
        {R"({"a":1,})", true},
        {"[,1]", false},
        {"{,}", false},
        {"[1,,2]", false},
        {"{}", true},
        {"[]", true},
        // comments wherever blanks are
        {"// lead\n{\"a\" /* between */ : // after colon\n 1 /**/ , }", true},
        {"/*/ still open */ []", true},
        {"/*/ []", false},
        {"[1, /* unterminated ]", false},
        {"[1, // line comment to the end ]", false},
        {"/", false},
        {"[1 / 2]", false},
        // keys must be double-quoted strings, members need a colon and a value
        {"{a:1}", false},
        {"{'a':1}", false},
        {R"({"a" 1})", false},
        {R"({"a":})", false},
        {R"({"a"})", false},
        {R"({"a":1 "b":2})", false},
        // literals by their letters; numbers are not validated
        {"[truex]", false},
        {"[nul]", false},
        {"[1-2e]", true},
        {"[-]", true},
        {"[12abc]", false},
        {"[+.]", true},
        {"[x]", false},
        // what follows the complete top-level value is not examined
        {"{} {", true},
        {"[] garbage", true},
        {"12abc", true},
        // incomplete texts
        {"", false},
        {" \t\r\n ", false},
        {"[", false},
        {"{\"a\":1", false},
        {"[1,", false},
        {"\"abc", false},
        {"\"ab\\", false},
        {"\"\\u12\"", false},
        {"\"\\u", false},
        {"tru", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Parses(c.text), c.ok) << c.text;
}

TEST(JsonReader, StringEscapes)
{
    struct Case {
        const char* json;
        std::string bytes;
    };
    const Case cases[] = {
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\"\\\/")", "\"\\/"},
        {R"("\q\'")", "q'"},  // any other escape letter stands for itself
        {"\"raw\ttab\nline \xC3\xBC\"", "raw\ttab\nline \xC3\xBC"},
        {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
        {R"("\u07FF\u0800")", "\xDF\xBF\xE0\xA0\x80"},
        // a surrogate pair gives one four-byte sequence
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},
        // a high surrogate without a low one stands alone, three bytes
        {R"("\uD83Dx")", "\xED\xA0\xBDx"},
        {R"("\uD83D\n")", "\xED\xA0\xBD\n"},
        {R"("\uD83D\u0041")", "\xED\xA0\xBD" "A"},
        {R"("\uD83D\uD83D\uDE00")", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
        {R"("\uDE00")", "\xED\xB8\x80"},
        // the hex number ends at the first non-digit, all four bytes are consumed
        {R"("\u12G4")", "\x12"},
        {R"("\uZZZZ!")", std::string("\0!", 2)},
    };
    for (const Case& c : cases) {
        JsonValue v;
        ASSERT_TRUE(Parse(c.json, v)) << c.json;
        EXPECT_EQ(v.Kind, JsonValue::kString);
        EXPECT_EQ(v.Text, c.bytes) << c.json;
    }
}

TEST(JsonReader, ReadStringAppends)
{
    JsonReader reader;
    reader.Text = R"("a\tb" rest)";
    std::string out = "x";
    ASSERT_TRUE(reader.ReadString(out));
    EXPECT_EQ(out, "xa\tb");
    EXPECT_EQ(reader.Pos, 6u);
    reader.Pos = 7;
    EXPECT_FALSE(reader.ReadString(out));  // not at a quote
}

TEST(JsonReader, DepthLimit)
{
    const auto nested = [](int levels, char open, char close) {
        return std::string(std::size_t(levels), open) + std::string(std::size_t(levels), close);
    };
    // The top-level array and 64 levels inside it parse; one more level fails the whole parse.
    EXPECT_TRUE(Parses(nested(kMaxJsonDepth + 1, '[', ']')));
    EXPECT_FALSE(Parses(nested(kMaxJsonDepth + 2, '[', ']')));
    std::string objects;
    for (int i = 0; i < kMaxJsonDepth; ++i) objects += "{\"k\":";
    objects += "{}" + std::string(std::size_t(kMaxJsonDepth), '}');
    EXPECT_TRUE(Parses(objects));
    EXPECT_FALSE(Parses("{\"k\":" + objects + "}"));
    // Far deeper input fails at the limit instead of exhausting the stack.
    EXPECT_FALSE(Parses(nested(1000000, '[', ']')));
}

TEST(JsonReader, DuplicateMembersKeptInOrder)
{
    JsonValue v;
    ASSERT_TRUE(Parse(R"({"k": 1, "K": "upper", "k": "second", "": null})", v));
    ASSERT_EQ(v.Members.size(), 4u);
    EXPECT_EQ(v.Members[0].Key, "k");
    EXPECT_EQ(v.Members[2].Key, "k");
    EXPECT_EQ(v.Members[2].Value.Text, "second");
    ASSERT_NE(v.Find("k"), nullptr);
    EXPECT_EQ(v.Find("k")->Kind, JsonValue::kNumber);  // the first one
    EXPECT_EQ(v.Find("K")->Text, "upper");             // case-sensitive
    EXPECT_NE(v.Find(""), nullptr);
    EXPECT_EQ(v.Find("missing"), nullptr);

    JsonValue array;
    ASSERT_TRUE(Parse(R"(["k"])", array));
    EXPECT_EQ(array.Find("k"), nullptr);  // only objects have members
}

TEST(JsonReader, MalformedInputStopsAtTheEndOfTheBuffer)
{
    GuardedBytes guard;
    ASSERT_TRUE(guard.Ok());
    // Every kind of token, so that each proper prefix cuts one somewhere; the top-level object
    // is complete only with its last byte.
    const std::string doc =
        "{ // c\n \"a\" /* b */ : [true, false, null, -1.5e+3, \"s\\n\\u00e9\\uD83D\\uDE00\\\"\", {}, [],],"
        " \"b\": {\"c\": \"d\",}, }";
    ASSERT_TRUE(Parses(doc));
    ASSERT_LT(doc.size(), guard.Capacity());
    for (std::size_t n = 0; n < doc.size(); ++n) {
        EXPECT_FALSE(Parses(guard.Place(std::string_view(doc).substr(0, n)))) << n;
    }
    // Texts whose last byte starts something that needs more.
    for (const char* tail : {"/", "\"", "\"\\", "\"\\u", "\"\\uD83D\\", "\"\\uD83D\\u", "t", "[", "{\"k\"", "-"}) {
        JsonValue v;
        Parse(guard.Place(tail), v);
    }
}

TEST(Utf8ToWide, ConvertsAndReplacesInvalidSequences)
{
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(Utf8ToWide("Nacht \xC3\xBC \xF0\x9F\x98\x80"), L"Nacht \u00FC \U0001F600");
    // A lone surrogate as the reader writes it is not UTF-8.
    const std::wstring lone = Utf8ToWide("a\xED\xA0\xBD" "b");
    ASSERT_GE(lone.size(), 3u);
    EXPECT_EQ(lone.front(), L'a');
    EXPECT_EQ(lone.back(), L'b');
    for (std::size_t i = 1; i + 1 < lone.size(); ++i) EXPECT_EQ(lone[i], L'\uFFFD') << i;
}

} // namespace
} // namespace orlix
