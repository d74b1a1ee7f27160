/*
 * Keeps one generation of per-line layouts. Sync compares the whole key and, when it differs,
 * Advance bumps the generation and Drop empties every entry. Find is the lookup behind the column,
 * style and line-style queries: the kept map first, then the two slots, else a fresh entry. Styles
 * colours a line lazily and only grows what is final, and Prune trims the kept map around the
 * lines in view.
 */
#include "view/LineLayouts.h"

#include "engine/Tokenizer.h"

#include <algorithm>

namespace orlix {

std::uint64_t LineLayouts::Sync(const LayoutKey& key)
{
    if (!(key == key_)) {
        key_ = key;
        Advance();
    }
    return generation_;
}

void LineLayouts::Advance()
{
    ++generation_;
    Drop();
}

void LineLayouts::Drop()
{
    kept_.clear();
    for (Line& slot : slots_) {
        slot.Index = -1;
        slot.Columns.Reset();
        slot.Styles.clear();  // keeps its capacity: a long line's styles come back at its next look
        slot.Styled = 0;
        slot.LineStyle = kLineStyleUnknown;
    }
    // The tab width is taken from the new key here, clamped to 1, so that every Bind after a
    // change uses it.
    tab_ = std::max(key_.Tab, 1);
}

LineLayouts::Line& LineLayouts::Find(const Document& doc, std::int32_t line, bool keep)
{
    if (!kept_.empty()) {
        const auto it = kept_.find(line);
        if (it != kept_.end()) return it->second;
    }
    for (int i = 0; i < 2; ++i) {
        if (slots_[i].Index == line) {
            // The other slot becomes the one to replace, so alternating between two long lines
            // keeps both of them.
            older_ = 1 - i;
            return slots_[i];
        }
    }
    Line* entry = nullptr;
    // Only a line up to kWholeStyledLine long becomes kept, even when the paint asks; a longer
    // line always takes a slot.
    if (keep && doc.LineLength(static_cast<size_t>(line)) <= kWholeStyledLine) {
        entry = &kept_[line];
    } else {
        // The older slot is reused; its old styles are cleared, and Bind below rebuilds its
        // columns for the new line.
        entry = &slots_[older_];
        older_ = 1 - older_;
        entry->Styles.clear();
        entry->Styled = 0;
        entry->LineStyle = kLineStyleUnknown;
    }
    entry->Index = line;
    entry->Columns.Bind(doc, line, tab_);
    return *entry;
}

const LineColumns& LineLayouts::Columns(const Document& doc, std::int32_t line)
{
    return Find(doc, line, false).Columns;
}

const LineColumns& LineLayouts::KeptColumns(const Document& doc, std::int32_t line)
{
    return Find(doc, line, true).Columns;
}

const std::uint8_t* LineLayouts::Styles(const Document& doc, const Lang& lang, std::int32_t line, std::int32_t count,
                                        bool keep, std::int32_t& styled)
{
    Line& entry = Find(doc, line, keep);
    const std::int32_t length = doc.LineLength(static_cast<size_t>(line));
    count = std::clamp(count, 0, length);
    if (entry.Styled < count) {
        // Past what was coloured, at least twice as far: walking along a long line colours it a
        // few times, not at every step.
        std::int64_t n = length;
        // With length 100000, count 5000 and Styled 0: n = 5000 + 4096 = 9096 and Styled becomes
        // 5000. A later count of 6000 gives n = max(6000, 10000) + 4096 = 14096 and Styled becomes
        // 10000.
        if (length > kWholeStyledLine)
            n = std::min<std::int64_t>(length, std::max<std::int64_t>(count, std::int64_t{entry.Styled} * 2) +
                                                   kStyleLookAhead);
        entry.Styles.assign(static_cast<size_t>(n), 0);  // keeps its capacity
        // The tokenizer always restarts at the line's first character, from the state saved for
        // the start of that line.
        LineState state = doc.LineStates[static_cast<size_t>(line)];
        TokenizeLineWithRules(lang, doc.LineText(line), static_cast<int>(n), state, entry.Styles.data());
        // The last kStyleLookAhead styles are not counted as final, because a token there may take
        // its colour from text past n.
        entry.Styled = static_cast<std::int32_t>(n == length ? n : n - kStyleLookAhead);
    }
    styled = entry.Styled;
    return entry.Styles.data();
}

int LineLayouts::LineStyle(const Document& doc, const Lang& lang, std::int32_t line)
{
    Line& entry = Find(doc, line, true);
    if (entry.LineStyle == kLineStyleUnknown) {
        const std::int32_t length = doc.LineLength(static_cast<size_t>(line));
        // The result is cached until Drop runs or the slot is taken by another line.
        entry.LineStyle = lang.LineRuleStyle(doc.LineText(line), std::min(length, kLineStyleScan));
    }
    return entry.LineStyle;
}

void LineLayouts::Prune(std::int32_t first, std::int32_t last, size_t limit)
{
    if (kept_.size() <= limit) return;
    // Nothing is erased until the limit is passed; then every kept line outside first..last goes
    // at once.
    std::erase_if(kept_, [&](const auto& entry) { return entry.first < first || entry.first > last; });
}

} // namespace orlix
