// The context menu as it opens: built afresh from the viewer's state with 700 languages (the
// menu lists 699 of them, in groups) and 100 colour schemes, then destroyed.
#include "MenuBench.h"

#include "BenchTiming.h"
#include "defs/DefinitionRegistry.h"
#include "plugin/ContextMenu.h"
#include "plugin/KeyBindings.h"
#include "ViewerTestAccess.h"
#include "plugin/Viewer.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace orlix::bench {

namespace {

constexpr int kLangs = 700;
constexpr int kSchemes = 100;
constexpr int kRepeats = 21;  // timed builds after the first

DefinitionRegistry ManyDefinitions()
{
    DefinitionRegistry registry;
    // Names in sorted order, 27 per first letter, as a large definitions folder might hold.
    for (int i = 0; i < kLangs; ++i) {
        auto lang = std::make_shared<Lang>();
        lang->Name = std::wstring(1, wchar_t(L'A' + i / 27)) + L"language " + std::to_wstring(1000 + i);
        registry.Langs.push_back(std::move(lang));
    }
    for (int i = 0; i < kSchemes; ++i) {
        auto scheme = std::make_shared<Scheme>(*BuiltinScheme(i % 2 != 0));
        scheme->Name = L"Scheme " + std::to_wstring(i);
        registry.Schemes.push_back(std::move(scheme));
    }
    return registry;
}

} // namespace

void MenuWorkloads(bool (*selected)(const char*))
{
    if (!selected("12 context menu")) return;
    DefinitionRegistry saved;
    saved.ReplaceWith(std::move(GetRegistry()));
    GetRegistry().ReplaceWith(ManyDefinitions());
    {
        Viewer viewer;
        test::Inside(viewer).KeyBindings = LoadKeyBindings(viewer.Settings().SearchKeyChar, viewer.Settings().SearchKeyShift);
        test::Inside(viewer).ActiveLang = GetRegistry().Langs[kLangs / 2];
        int items = 0;
        const auto build = [&] {
            const UniqueMenu menu = BuildContextMenu(viewer);
            items += GetMenuItemCount(menu.Get());
        };
        const double first = Ms(build);
        std::vector<double> runs;
        for (int i = 0; i < kRepeats; ++i) runs.push_back(Ms(build));
        Report("12 context menu", "700 langs, 100 schemes", first, Median(runs), "<= 20 ms");
        std::printf("%-28s (%d items on the first level)\n", "", items / (kRepeats + 1));
    }
    GetRegistry().ReplaceWith(std::move(saved));
}

} // namespace orlix::bench
