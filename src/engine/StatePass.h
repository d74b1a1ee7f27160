#pragma once
// The state pass of a Document: the tokenizer state at the start of every line, exactly as
// tokenizing the lines in order from InitialLineState with TokenizeLine gives them. What a
// line's end state depends on is few characters (comment and string openers and closers, quotes,
// tags, fences), so a line that holds none that could change its start state is not tokenized,
// and the lines that are tokenized step over what cannot change it.

#include "defs/Lang.h"
#include "engine/LineIndex.h"
#include "engine/LineState.h"

#include <cstdint>
#include <vector>

namespace orlix {

// Appends the start state of each of the count lines of text[0, length) to states; starts holds
// the lines' first offsets, and every line but the last ends in an LF, a CR or a CR LF.
// leads, when given, are what IndexLines found of these lines with what LeadsToMark set for
// lang: the pass then reads what it needs of them there.
void AppendLineStartStates(const Lang& lang, const wchar_t* text, size_t length, const std::uint32_t* starts,
                           size_t count, std::vector<LineState>& states, const LineLeads* leads = nullptr);

// Sets leads' Set and Read to the lines the pass for lang needs and what it needs of them,
// while the line index has them in the cache; none when the pass reads lines otherwise.
void LeadsToMark(const Lang& lang, LineLeads& leads);

} // namespace orlix
