#pragma once
// A small, lenient JSON parser for editor themes: "//" and "/* */" comments and trailing commas
// are accepted, string escapes are decoded into UTF-8, nesting is bounded. Numbers and the
// values of booleans are recognised but not kept, since no theme key needs them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// Deeper nesting fails the parse: themes nest a few levels, and the reader recurses per level.
constexpr int kMaxJsonDepth = 64;

struct JsonMember;

struct JsonValue {
    enum : std::int32_t { kNull = 0, kBoolean = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };

    std::int32_t Kind = kNull;
    std::string Text;                  // decoded UTF-8 content of a string
    std::vector<JsonValue> Elements;   // of an array, in order
    std::vector<JsonMember> Members;   // of an object, in text order; duplicate keys all kept

    // The value of the first member whose key equals key byte for byte; null when there is
    // none or this is not an object.
    const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
    std::string Key;
    JsonValue Value;
};

// A cursor over UTF-8 bytes that the caller keeps alive while reading.
struct JsonReader {
    std::string_view Text;
    std::uint64_t Pos = 0;

    // Reads one value at Pos into out (a new value) and leaves Pos behind it; depth is 0 for
    // the top-level value. On false, Pos and out are of no further use.
    bool ReadValue(JsonValue& out, int depth);

    // Steps over blanks (space, tab, CR, LF) and comments.
    void SkipSpace();

    // Reads the string that starts with the double quote at Pos and appends its decoded bytes.
    bool ReadString(std::string& out);
};

// UTF-8 to wide text; invalid sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view bytes);

} // namespace orlix
