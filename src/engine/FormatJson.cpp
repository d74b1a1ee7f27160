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

// Each step below puts one piece that starts at v and answers where the next one starts.

// A string, quoted either way; unterminated, it ends with its line (the LF goes with it) or the
// text.
size_t PutString(std::wstring_view t, size_t v, FormatWriter& w)
{
    const size_t n = t.size();
    const wchar_t quote = t[v];
    size_t e = v + 1;
    while (e < n && t[e] != quote) {
        if (t[e] == L'\\' && e + 1 < n)
            ++e;
        else if (t[e] == L'\n')
            break;
        ++e;
    }
    if (e < n) ++e;
    w.Line.append(t.substr(v, e - v));
    return e;
}

// A line comment ends the line it is put on.
size_t PutLineComment(std::wstring_view t, size_t v, FormatWriter& w)
{
    size_t e = t.find_first_of(L"\r\n", v);
    if (e == std::wstring_view::npos) e = t.size();
    if (!w.Line.empty()) w.PutChar(L' ');
    w.Line.append(t.substr(v, e - v));
    w.FlushLine();
    return e;
}

size_t PutBlockCommentAt(std::wstring_view t, size_t v, FormatWriter& w)
{
    const size_t n = t.size();
    // Searched from after the opener, so that "/*/" does not close itself.
    size_t e = v + 2 <= n ? t.find(L"*/", v + 2) : std::wstring_view::npos;
    e = e == std::wstring_view::npos ? n : e + 2;
    if (!w.Line.empty()) w.PutChar(L' ');
    PutBlockComment(t.substr(v, e - v), w);
    return e;
}

// An empty pair stays on its line; any other opener ends it and nests what follows.
size_t PutOpener(std::wstring_view t, size_t v, FormatWriter& w)
{
    const wchar_t c = t[v];
    const wchar_t closer = c == L'{' ? L'}' : L']';
    const size_t next = SkipBlanks(t, v + 1);
    w.PutChar(c);
    if (next < t.size() && t[next] == closer) {
        w.PutChar(closer);
        return next + 1;
    }
    w.FlushLine();
    ++w.Level;
    return v + 1;
}

// A number, a word or anything else up to the next end of a bare token.
size_t PutBareToken(std::wstring_view t, size_t v, FormatWriter& w)
{
    size_t e = v + 1;
    while (e < t.size() && !EndsBareToken(t, e)) ++e;
    w.Line.append(t.substr(v, e - v));
    return e;
}

// A bracket, a comma, a colon or a bare token.
size_t PutStructure(std::wstring_view t, size_t v, FormatWriter& w)
{
    const wchar_t c = t[v];
    switch (c) {
    case L'{':
    case L'[': return PutOpener(t, v, w);
    case L'}':
    case L']':
        w.FlushLine();
        --w.Level;
        w.PutChar(c);
        return v + 1;
    case L',':
        w.PutChar(L',');
        w.FlushLine();
        return v + 1;
    case L':': w.Line.append(L": "); return v + 1;
    default: return PutBareToken(t, v, w);
    }
}

} // namespace

void FormatJson(std::wstring_view t, FormatWriter& w)
{
    size_t v = 0;
    while (v < t.size() && !w.Overflowed) {
        const wchar_t c = t[v];
        if (IsJsonBlank(c))
            ++v;
        else if (c == L'"' || c == L'\'')
            v = PutString(t, v, w);
        else if (IsCommentAt(t, v))
            v = t[v + 1] == L'/' ? PutLineComment(t, v, w) : PutBlockCommentAt(t, v, w);
        else
            v = PutStructure(t, v, w);
    }
    w.FlushLine();
}

} // namespace orlix
