#include "engine/CsvMode.h"

namespace orlix {

void TokenizeCsv(const wchar_t* line, int length, LineState& state, std::uint8_t* styles)
{
    const wchar_t separator = csv_state::SeparatorOf(state);
    bool quoted = csv_state::IsQuoted(state);
    // Kept below kColumnWrap, hence congruent modulo 10 to the true column and never wider
    // than its field.
    std::uint32_t column = csv_state::ColumnOf(state) % csv_state::kColumnWrap;
    if (!styles) {
        // The state alone: an escaped quote turns the flag over twice, as a pair of quotes does.
        for (int i = 0; i < length; ++i) {
            const wchar_t c = line[i];
            if (c == L'"') quoted = !quoted;
            else if (c == separator && !quoted && ++column == csv_state::kColumnWrap) column = 0;
        }
        state = csv_state::Make(csv_state::SeparatorBits(state), quoted, quoted ? column : 0);
        return;
    }
    for (int i = 0; i < length; ++i) {
        const wchar_t c = line[i];
        if (c == separator && !quoted) {
            if (styles) styles[i] = Style::Punctuation;
            if (++column == csv_state::kColumnWrap) column = 0;
            continue;
        }
        const std::uint8_t style = kCsvColumnStyles[column % 10];
        if (c == L'"') {
            if (quoted && i + 1 < length && line[i + 1] == L'"') {
                // An escaped quote inside a quoted field.
                if (styles) styles[i] = styles[i + 1] = style;
                ++i;
                continue;
            }
            quoted = !quoted;
        }
        if (styles) styles[i] = style;
    }
    // Only a field still open at the line end carries its column over.
    state = csv_state::Make(csv_state::SeparatorBits(state), quoted, quoted ? column : 0);
}

} // namespace orlix
