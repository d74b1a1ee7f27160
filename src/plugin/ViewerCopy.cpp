// Copying the selection of the viewer's text to the clipboard.
#include "plugin/CopyText.h"
#include "plugin/Viewer.h"

#include <algorithm>

namespace orlix {

void Viewer::CopySelection()
{
    const Document* doc = View.ViewedDocument();
    if (!doc || !View.HasSelection()) return;
    const std::uint64_t length = doc->Text.size();
    const std::uint64_t start = View.SelectionStart();
    if (start >= length) return;
    const std::uint64_t count = std::min(View.SelectionEnd() - start, length - start);

    // Leading spaces become tabs for a tab indent style, and only while the formatted text is
    // shown: the plain text keeps its own indentation whatever the saved setting says.
    int tabWidth = 0;
    const bool tabs = ActiveLang && ActiveLang->IndentStyle != IndentUnset ? ActiveLang->IndentStyle == IndentTabs
                                                                           : CopyIndentTab;
    if (tabs && Formatted && doc == FormattedDocument.get()) tabWidth = IndentWidth();
    bool lineStart = false;
    if (tabWidth > 0) {
        const auto& starts = doc->LineStarts;
        const auto after = std::upper_bound(starts.begin(), starts.end(), start);
        lineStart = after != starts.begin() && *(after - 1) == start;
    }
    // The clipboard's own refusals pass silently; a copy too large for memory is told.
    bool noMemory = false;
    CopyToClipboard(MainWindow(), std::wstring_view(doc->Text).substr(start, count), lineStart, tabWidth, &noMemory);
    if (noMemory) ShowMemoryNotice();
    else ClearMemoryNotice();
}

}  // namespace orlix
