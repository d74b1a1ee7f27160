#pragma once
// Guesses the 8-bit or double-byte code page of text that is neither UTF-16 nor UTF-8, by how
// much each candidate's decoding looks like real text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orlix {

// At most this many leading bytes are examined: enough to tell, cheap on any file size.
constexpr std::size_t kDetectionSampleBytes = 65536;

// Decodes a sample for one candidate (the system's conversion unless a test counts calls).
using SampleDecoder = bool (*)(void* context, std::uint32_t codePage, const std::uint8_t* bytes, std::size_t count,
                               std::wstring& text, bool strict);

// The code page the bytes are most plausibly written in; the default unless a candidate wins
// clearly.
std::int32_t DetectCodePage(const std::uint8_t* bytes, std::size_t count, std::int32_t defaultCodePage);
std::int32_t DetectCodePage(const std::uint8_t* bytes, std::size_t count, std::int32_t defaultCodePage,
                            SampleDecoder decode, void* context);

// How much the text looks like words of one script: positive for plausible text, negative for
// controls, private-use characters and mixed scripts.
std::int32_t ScoreDecodedText(std::wstring_view text);

} // namespace orlix
