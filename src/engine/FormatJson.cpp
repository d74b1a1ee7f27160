#include "engine/FormatJson.h"

#include "defs/CharClass.h"
#include "defs/TextFunctions.h"

namespace orlix {

namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;

bool IsJsonBlank(wchar_t c) { return IsSpace(c) || c == kByteOrderMark; }

size_t SkipBlanks(std::wstring_view t, size_t v)
{
    while (v < t.size() && IsSpace(t[v])) ++v;
    return v;
}

bool IsCommentAt(std::wstring_view t, size_t v)
{
    return t[v] == L'/' && v + 1 < t.size() && (t[v + 1] == L'/' || t[v + 1] == L'*');
}

bool EndsBareToken(std::wstring_view t, size_t v)
{
    const wchar_t c = t[v];
    switch (c) {
    case L'{': case L'}': case L'[': case L']': case L',': case L':': case L'"': case L'\'':
        return true;
    default:
        return IsSpace(c) || IsCommentAt(t, v);
    }
}

// A block comment is re-indented line by line; its last line stays open for what follows.
void PutBlockComment(std::wstring_view comment, FormatWriter& w)
{
    size_t lf = comment.find(L'\n');
    if (lf == std::wstring_view::npos) {
        w.Line.append(comment);
        return;
    }
    size_t start = 0;
    bool first = true;
    while (lf != std::wstring_view::npos) {
        std::wstring_view piece = comment.substr(start, lf - start);
        if (!piece.empty() && piece.back() == L'\r') piece.remove_suffix(1);
        piece = TrimView(piece);
        if (!first) w.PutChar(L' ');
        w.Line.append(piece);
        w.FlushLine();
        first = false;
        start = lf + 1;
        lf = comment.find(L'\n', start);
    }
    std::wstring_view last = comment.substr(start);
    size_t a = 0;
    while (a < last.size() && IsSpace(last[a])) ++a;
    w.PutChar(L' ');
    w.Line.append(last.substr(a));
}

} // namespace

void FormatJson(std::wstring_view t, FormatWriter& w)
{
    const size_t n = t.size();
    size_t v = 0;
    while (v < n && !w.Overflowed) {
        const wchar_t c = t[v];
        if (IsJsonBlank(c)) {
            ++v;
            continue;
        }
        if (c == L'"' || c == L'\'') {
            // Unterminated, the string ends with its line (the LF goes with it) or the text.
            size_t e = v + 1;
            while (e < n && t[e] != c) {
                if (t[e] == L'\\' && e + 1 < n)
                    ++e;
                else if (t[e] == L'\n')
                    break;
                ++e;
            }
            if (e < n) ++e;
            w.Line.append(t.substr(v, e - v));
            v = e;
            continue;
        }
        if (c == L'/' && v + 1 < n && t[v + 1] == L'/') {
            size_t e = t.find_first_of(L"\r\n", v);
            if (e == std::wstring_view::npos) e = n;
            if (!w.Line.empty()) w.PutChar(L' ');
            w.Line.append(t.substr(v, e - v));
            w.FlushLine();
            v = e;
            continue;
        }
        if (c == L'/' && v + 1 < n && t[v + 1] == L'*') {
            // Searched from after the opener, so that "/*/" does not close itself.
            size_t e = v + 2 <= n ? t.find(L"*/", v + 2) : std::wstring_view::npos;
            e = e == std::wstring_view::npos ? n : e + 2;
            if (!w.Line.empty()) w.PutChar(L' ');
            PutBlockComment(t.substr(v, e - v), w);
            v = e;
            continue;
        }
        switch (c) {
        case L'{':
        case L'[': {
            const wchar_t closer = c == L'{' ? L'}' : L']';
            const size_t next = SkipBlanks(t, v + 1);
            if (next < n && t[next] == closer) {
                w.PutChar(c);
                w.PutChar(closer);
                v = next + 1;
            } else {
                w.PutChar(c);
                w.FlushLine();
                ++w.Level;
                ++v;
            }
            continue;
        }
        case L'}':
        case L']':
            w.FlushLine();
            --w.Level;
            w.PutChar(c);
            ++v;
            continue;
        case L',':
            w.PutChar(L',');
            w.FlushLine();
            ++v;
            continue;
        case L':':
            w.Line.append(L": ");
            ++v;
            continue;
        default: {
            size_t e = v + 1;
            while (e < n && !EndsBareToken(t, e)) ++e;
            w.Line.append(t.substr(v, e - v));
            v = e;
            continue;
        }
        }
    }
    w.FlushLine();
}

} // namespace orlix
