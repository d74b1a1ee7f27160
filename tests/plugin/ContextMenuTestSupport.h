#pragma once
// What the context-menu tests share: a registry of the test's own for the duration of a scope,
// small Langs and Schemes, the interface language switched to German and back, and readers of a
// built menu (an item's state by id, the whole menu as indented lines).

#include "defs/DefinitionRegistry.h"
#include "defs/Lang.h"
#include "defs/Scheme.h"
#include "uilang/UiText.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orlix::test {

// Puts langs (sorted here by name) and schemes in the registry; the former content comes back
// at scope end.
class RegistryScope {
public:
    explicit RegistryScope(std::vector<LangPtr> langs = {}, std::vector<SchemePtr> schemes = {},
                           std::vector<std::wstring> errors = {})
    {
        saved_.ReplaceWith(std::move(GetRegistry()));
        std::stable_sort(langs.begin(), langs.end(), [](const LangPtr& a, const LangPtr& b) {
            return AsciiLess(a->Name, b->Name);
        });
        DefinitionRegistry fresh;
        fresh.Langs = std::move(langs);
        fresh.Schemes = std::move(schemes);
        fresh.Errors = std::move(errors);
        GetRegistry().ReplaceWith(std::move(fresh));
    }
    ~RegistryScope() { GetRegistry().ReplaceWith(std::move(saved_)); }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

private:
    static bool AsciiLess(const std::wstring& a, const std::wstring& b)
    {
        const auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](wchar_t x, wchar_t y) { return fold(x) < fold(y); });
    }
    DefinitionRegistry saved_;
};

inline LangPtr NamedLang(const std::wstring& name, std::int32_t priority = 0)
{
    auto lang = std::make_shared<Lang>();
    lang->Name = name;
    lang->Priority = priority;
    return lang;
}

inline SchemePtr NamedScheme(const std::wstring& name, bool dark)
{
    auto scheme = std::make_shared<Scheme>(*BuiltinScheme(dark));
    scheme->Name = name;
    scheme->Dark = dark;
    return scheme;
}

// The interface language in German for the scope's life (the built-in German texts).
class GermanScope {
public:
    GermanScope() { Apply(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN)); }
    ~GermanScope() { Apply(0); }
    GermanScope(const GermanScope&) = delete;
    GermanScope& operator=(const GermanScope&) = delete;

private:
    static void Apply(std::uint16_t language)
    {
        EnsureUiLanguage();
        SetUserUiLanguageOverride(language);
        std::lock_guard<std::mutex> lock(UiLanguageMutex());
        ApplyUiLanguage(L"auto");
    }
};

struct MenuItemState {
    bool Found = false;
    std::wstring Text;
    bool Checked = false;
    bool Greyed = false;
    bool Radio = false;
    HMENU Submenu = nullptr;
};

inline MenuItemState ReadItem(HMENU menu, UINT item, bool byPosition)
{
    MenuItemState state;
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
    info.dwTypeData = text;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, item, byPosition, &info)) return state;
    state.Found = true;
    state.Text = (info.fType & MFT_SEPARATOR) ? L"-" : text;
    state.Checked = (info.fState & MFS_CHECKED) != 0;
    state.Greyed = (info.fState & MFS_GRAYED) != 0;
    state.Radio = (info.fType & MFT_RADIOCHECK) != 0;
    state.Submenu = info.hSubMenu;
    return state;
}

// An item anywhere in the menu, by its command id.
inline MenuItemState ItemById(HMENU menu, UINT id) { return ReadItem(menu, id, false); }

// The popup item with this text on the menu's first level; null when there is none.
inline HMENU SubmenuByText(HMENU menu, const std::wstring& text)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const MenuItemState item = ReadItem(menu, UINT(i), true);
        if (item.Submenu && item.Text == text) return item.Submenu;
    }
    return nullptr;
}

// Every item as a line: two spaces per level, the id (popups and separators show none), the
// text, "[x]" when checked, "[grey]" when greyed; "-" for a separator, "> " before a popup.
inline void DumpMenu(HMENU menu, std::vector<std::wstring>& out, int depth = 0, bool deep = true)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const MenuItemState item = ReadItem(menu, UINT(i), true);
        std::wstring line(std::size_t(depth) * 2, L' ');
        if (item.Submenu) {
            line += L"> " + item.Text;
        } else if (item.Text == L"-") {
            out.push_back(line + L"-");  // the system may report separators greyed
            continue;
        } else {
            line += std::to_wstring(GetMenuItemID(menu, i)) + L" " + item.Text;
        }
        if (item.Checked) line += L" [x]";
        if (item.Greyed) line += L" [grey]";
        out.push_back(line);
        if (item.Submenu && deep) DumpMenu(item.Submenu, out, depth + 1);
    }
}

}  // namespace orlix::test
