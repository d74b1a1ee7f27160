#include "plugin/Viewer.h"

#include "uilang/PluginModule.h"
#include "view/WindowClasses.h"

namespace orlix {

Viewer::Viewer() : View(*this) {}

// Members go in reverse order of their fields; the base's Lang and Scheme references follow,
// and its drawing resources (fonts, the glyph-width cache's binding) go last.
Viewer::~Viewer() = default;

const std::shared_ptr<Document>& Viewer::FormattedOrPlainShared() const
{
    return FormattedShown() ? FormattedDocument : PlainDocument;
}

Viewer* ViewerFromWindow(HWND window)
{
    if (!HasWindowClass(window, kMainWindowClass)) return nullptr;
    // Another copy of the plugin registers a class of the same name with its own module; its
    // windows hold its own objects.
    if (reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) !=
        static_cast<HINSTANCE>(PluginModuleHandle()))
        return nullptr;
    return static_cast<Viewer*>(static_cast<ViewerBase*>(WindowBase::FromWindow(window)));
}

} // namespace orlix
