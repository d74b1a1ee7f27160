// The viewer's file in the external editor, at the caret.
#include "plugin/HostIntegration.h"
#include "plugin/Settings.h"
#include "plugin/Viewer.h"

namespace orlix {

void OpenInEditor(Viewer& viewer, const std::wstring& path)
{
    EditorRequest request;
    request.ShownFile = path.empty();
    request.Path = request.ShownFile ? viewer.FilePath : path;
    if (request.Path.empty()) return;
    request.Cursor = viewer.Cursor;
    if (request.ShownFile && viewer.Cursor) {
        request.EditorArgs = ReadTextSetting(SettingId::EditorArgs);
        if (!request.EditorArgs.empty() && viewer.View.Doc) {
            // The editor opens the file as stored: a caret in the formatted text counts in the
            // plain one, where as many non-blank characters stand before it.
            const Document& plain = viewer.PlainDocument;
            std::uint64_t caret = viewer.View.Caret;
            if (viewer.View.Doc == &viewer.FormattedDocument)
                caret = PlainOffsetOfFormatted(plain.Text, viewer.FormattedDocument.Text, caret);
            if (plain.LineCount() > 0) {
                caret = std::min<std::uint64_t>(caret, plain.Text.size());
                const std::int32_t line = plain.LineFromOffset(caret);
                request.CaretLine = line;
                request.CaretColumn = static_cast<std::int64_t>(caret - plain.LineStarts[line]);
            }
        }
    }
    OpenInEditor(viewer.MainWindow, request);
}

}  // namespace orlix
