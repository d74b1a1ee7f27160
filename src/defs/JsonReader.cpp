/*
 * Parses JSON text into a tree of JsonValue nodes by recursive descent over a byte cursor.
 * ReadValue drives the parse: it calls SkipSpace before each token, ReadString for keys and
 * strings, and itself for each nested element, with depth one higher per level. The reader's Pos
 * is the only shared state, and each step advances it past what it consumed. String escapes become
 * UTF-8 through ReadHex4 and AppendUtf8, and Utf8ToWide turns UTF-8 into wide text through the
 * Windows API.
 */
#include "defs/JsonReader.h"

#include "defs/CharClass.h"

#include <windows.h>

#include <climits>

namespace orlix {

namespace {

// The four bytes at p as a hexadecimal number that ends at the first non-digit.
std::uint32_t ReadHex4(const char* p)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(static_cast<wchar_t>(p[i]));
        if (digit < 0) break;
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

// Encodes cp in one to four UTF-8 bytes chosen by its range; for example 0xE9 gives 0xC3 (0xC0 |
// 3) and then 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

const JsonValue* JsonValue::Find(std::string_view key) const
{
    if (Kind != kObject) return nullptr;
    for (const JsonMember& member : Members) {
        if (member.Key == key) return &member.Value;
    }
    return nullptr;
}

void JsonReader::SkipSpace()
{
    const std::uint64_t end = Text.size();
    while (Pos < end) {
        const char c = Text[Pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++Pos;
            continue;
        }
        if (c != '/' || Pos + 1 >= end) return;
        const char next = Text[Pos + 1];
        if (next == '/') {
            const std::size_t lf = Text.find('\n', std::size_t(Pos + 2));
            // Stops on the LF itself, so the next pass of the loop steps over it as a blank.
            Pos = lf == std::string_view::npos ? end : lf;
        } else if (next == '*') {
            const std::size_t close = Text.find("*/", std::size_t(Pos + 2));
            Pos = close == std::string_view::npos ? end : close + 2;
        } else {
            // A '/' that starts no comment ends the blanks and is left for the caller to reject.
            return;
        }
    }
}

bool JsonReader::ReadString(std::string& out)
{
    const std::uint64_t end = Text.size();
    if (Pos >= end || Text[Pos] != '"') return false;
    ++Pos;
    for (;;) {
        // Copy the run up to the next quote or backslash at once.
        const std::size_t stop = Text.find_first_of("\"\\", std::size_t(Pos));
        if (stop == std::string_view::npos) return false;  // unterminated
        // Appends rather than assigns, so the decoded bytes follow whatever out already held.
        out.append(Text.data() + Pos, stop - std::size_t(Pos));
        Pos = stop;
        if (Text[Pos] == '"') {
            ++Pos;
            return true;
        }
        // A backslash as the last byte has no escape letter, so the string is unterminated.
        if (Pos + 1 >= end) return false;
        const char letter = Text[Pos + 1];
        Pos += 2;
        switch (letter) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            if (end - Pos < 4) return false;
            std::uint32_t cp = ReadHex4(Text.data() + Pos);
            Pos += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF && end - Pos >= 6 && Text[Pos] == '\\' && Text[Pos + 1] == 'u') {
                const std::uint32_t low = ReadHex4(Text.data() + Pos + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = (cp - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
                    Pos += 6;
                }
            }
            AppendUtf8(out, cp);
            break;
        }
        default: out += letter; break;
        }
    }
}

bool JsonReader::ReadValue(JsonValue& out, int depth)
{
    // Bounds the recursion, since each nested array or object calls ReadValue again.
    if (depth > kMaxJsonDepth) return false;
    SkipSpace();
    const std::uint64_t end = Text.size();
    if (Pos >= end) return false;
    const char c = Text[Pos];
    if (c == '{' || c == '[') {
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        out.Kind = object ? JsonValue::kObject : JsonValue::kArray;
        ++Pos;
        for (;;) {
            SkipSpace();
            if (Pos >= end) return false;
            // The close is tested before each element too, so a comma directly before the close (a
            // trailing comma) is accepted.
            if (Text[Pos] == close) {
                ++Pos;
                return true;
            }
            if (object) {
                JsonMember member;
                if (!ReadString(member.Key)) return false;
                SkipSpace();
                if (Pos >= end || Text[Pos] != ':') return false;
                ++Pos;
                if (!ReadValue(member.Value, depth + 1)) return false;
                out.Members.push_back(std::move(member));
            } else {
                JsonValue element;
                if (!ReadValue(element, depth + 1)) return false;
                out.Elements.push_back(std::move(element));
            }
            SkipSpace();
            if (Pos >= end) return false;
            if (Text[Pos] == close) {
                ++Pos;
                return true;
            }
            if (Text[Pos] != ',') return false;
            ++Pos;
        }
    }
    if (c == '"') {
        out.Kind = JsonValue::kString;
        return ReadString(out.Text);
    }
    const std::string_view rest = Text.substr(std::size_t(Pos));
    if (rest.starts_with("true")) {
        out.Kind = JsonValue::kBoolean;
        Pos += 4;
        return true;
    }
    if (rest.starts_with("false")) {
        out.Kind = JsonValue::kBoolean;
        Pos += 5;
        return true;
    }
    if (rest.starts_with("null")) {
        // Kind stays kNull, the value of a new out.
        Pos += 4;
        return true;
    }
    // Numbers are only stepped over: any run of digits, signs, '.', 'e' and 'E' passes, and no
    // value is kept.
    const std::uint64_t start = Pos;
    while (Pos < end) {
        const char b = Text[Pos];
        if (!((b >= '0' && b <= '9') || b == '+' || b == '-' || b == '.' || b == 'e' || b == 'E')) break;
        ++Pos;
    }
    if (Pos == start) return false;
    out.Kind = JsonValue::kNumber;
    return true;
}

std::wstring Utf8ToWide(std::string_view bytes)
{
    // MultiByteToWideChar takes an int length, so longer input is refused; empty input gives an
    // empty result.
    if (bytes.empty() || bytes.size() > std::size_t(INT_MAX)) return {};
    // The first call, with no buffer, returns the length needed in wide chars; the second fills a
    // buffer of that size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
}

} // namespace orlix
