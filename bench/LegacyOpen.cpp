#include "LegacyOpen.h"

#include "defs/TextDecoding.h"
#include "engine/GlyphWidthCache.h"
#include "engine/Tokenizer.h"
#include "uilang/FileReading.h"
#include "uilang/SystemHandles.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace orlix::bench {

namespace {

std::size_t DecodeValidUtf8(const std::uint8_t* src, std::size_t count, wchar_t* dst)
{
    std::size_t i = 0, u = 0;
    while (i < count) {
        const std::uint32_t c = src[i];
        if (c < 0x80) {
            dst[u++] = static_cast<wchar_t>(c);
            ++i;
        } else if (c < 0xE0) {
            dst[u++] = static_cast<wchar_t>(((c & 0x1F) << 6) | (src[i + 1] & 0x3F));
            i += 2;
        } else if (c < 0xF0) {
            dst[u++] = static_cast<wchar_t>(((c & 0x0F) << 12) | ((src[i + 1] & 0x3F) << 6) | (src[i + 2] & 0x3F));
            i += 3;
        } else {
            const std::uint32_t cp = ((c & 0x07) << 18) | ((src[i + 1] & 0x3F) << 12) | ((src[i + 2] & 0x3F) << 6) |
                                     (src[i + 3] & 0x3F);
            const std::uint32_t v = cp - 0x10000;
            dst[u++] = static_cast<wchar_t>(0xD800 + (v >> 10));
            dst[u++] = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
            i += 4;
        }
    }
    return u;
}

}  // namespace

bool LegacyRead(const std::wstring& path, std::wstring& buffer, std::size_t& bytes)
{
    const FileHandle file(OpenForReading(path));
    LARGE_INTEGER size{};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size)) return false;
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size.QuadPart, kMaxShownFileBytes));
    buffer.assign(n, L'\0');
    return ReadFully(file.Get(), reinterpret_cast<std::uint8_t*>(buffer.data()) + n, n, bytes);
}

bool LegacyConvert(std::wstring& buffer, std::size_t bytes)
{
    const std::uint8_t* b = reinterpret_cast<const std::uint8_t*>(buffer.data()) + buffer.size();
    std::size_t units = 0;
    if (std::all_of(b, b + bytes, [](std::uint8_t c) { return c < 0x80; })) {
        wchar_t* out = buffer.data();
        for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<wchar_t>(b[i]);
        units = bytes;
    } else {
        if (!IsValidUtf8(b, bytes)) return false;
        units = DecodeValidUtf8(b, bytes, buffer.data());
    }
    buffer.resize(units);
    return true;
}

void LegacySetText(LegacyDocument& doc, std::wstring text, const Lang& lang, int tabWidth)
{
    constexpr std::int64_t kMaxWidth = std::numeric_limits<std::int32_t>::max();
    constexpr size_t kTypicalLineLength = 32;
    doc = LegacyDocument();
    doc.Text = std::move(text);
    const wchar_t* t = doc.Text.c_str();
    const size_t n = doc.Text.size();
    const size_t expected = n / kTypicalLineLength + 1;
    doc.LineStarts.reserve(expected);
    doc.LineLengths.reserve(expected);
    doc.LineWidths.reserve(expected);
    doc.LineStarts.push_back(0);
    std::int64_t w = 0;
    size_t b = 0;
    const auto endLine = [&](size_t i) {
        doc.LineLengths.push_back(static_cast<std::int32_t>(i - b));
        const auto width = static_cast<std::int32_t>(std::min(w, kMaxWidth));
        doc.LineWidths.push_back(width);
        doc.WidestLine = std::max(doc.WidestLine, width);
    };
    for (size_t i = 0; i < n; ++i) {
        const wchar_t c = t[i];
        if (c == L'\t') {
            w += tabWidth - w % tabWidth;
        } else if (c == L'\n' || c == L'\r') {
            endLine(i);
            if (c == L'\r' && i + 1 < n && t[i + 1] == L'\n') ++i;
            doc.LineStarts.push_back(i + 1);
            w = 0;
            b = i + 1;
        } else if (static_cast<std::uint16_t>(c) < 0x300) {
            ++w;
        } else {
            w += GlyphCells(t, static_cast<int>(i), static_cast<int>(n));
        }
    }
    endLine(n);
    const size_t lines = doc.LineStarts.size();
    doc.LineStates.resize(lines);
    LineState s = InitialLineState(lang, t, n);
    for (size_t line = 0; line < lines; ++line) {
        doc.LineStates[line] = s;
        TokenizeLine(lang, t + doc.LineStarts[line], doc.LineLengths[line], s, nullptr);
    }
}

}  // namespace orlix::bench
