#include "defs/DefinitionLoader.h"

#include "defs/DefinitionError.h"
#include "defs/DefinitionRegistry.h"
#include "defs/IniFile.h"
#include "defs/JsonTheme.h"
#include "defs/LangFile.h"
#include "defs/LinkRules.h"
#include "defs/Scheme.h"
#include "defs/TextFunctions.h"
#include "uilang/AsciiCase.h"
#include "uilang/FileChanges.h"
#include "uilang/UiText.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace orlix {
namespace {

using MutableLang = std::shared_ptr<Lang>;

constexpr std::wstring_view kSyntaxExtension = L".syntax";
constexpr std::wstring_view kOverlayExtension = L".user.syntax";
constexpr std::wstring_view kThemeExtension = L".theme";
constexpr std::wstring_view kJsonExtension = L".json";
constexpr std::wstring_view kGlobalFile = L"global.syntax";
constexpr std::wstring_view kGlobalOverlayFile = L"global.user.syntax";

struct Listing {
    std::vector<DefinitionFile> Syntaxes;
    std::vector<DefinitionFile> Themes;  // JSON themes, then .theme files without a JSON namesake
};

// Whether the name ends in the extension, letters compared as the file system compares them.
bool HasExtension(const std::wstring& name, std::wstring_view extension)
{
    return name.size() >= extension.size() &&
           CompareStringOrdinal(name.c_str() + name.size() - extension.size(), int(extension.size()), extension.data(),
                                int(extension.size()), TRUE) == CSTR_EQUAL;
}

// The JSON themes, then the .theme files without a JSON namesake: one listing of Themes gives
// both and the names that hide them.
std::vector<DefinitionFile> ListThemes(const std::wstring& themesFolder)
{
    std::vector<DefinitionFile> themes;
    std::vector<DefinitionFile> schemes;
    std::vector<std::wstring> jsonStems;  // of files and folders alike
    for (auto& entry : ListFolder(themesFolder)) {
        const std::wstring& path = entry.File.Path;
        if (HasExtension(path, kJsonExtension)) {
            jsonStems.push_back(path.substr(0, path.size() - kJsonExtension.size()));
            if (!entry.IsFolder) themes.push_back(std::move(entry.File));
        } else if (!entry.IsFolder && HasExtension(path, kThemeExtension)) {
            schemes.push_back(std::move(entry.File));
        }
    }
    SortByPath(themes);
    SortByPath(schemes);
    for (auto& file : schemes) {
        const std::wstring stem = file.Path.substr(0, file.Path.size() - kThemeExtension.size());
        const bool hidden = std::any_of(jsonStems.begin(), jsonStems.end(), [&](const std::wstring& json) {
            return CompareStringOrdinal(json.c_str(), int(json.size()), stem.c_str(), int(stem.size()), TRUE) == CSTR_EQUAL;
        });
        if (!hidden) themes.push_back(std::move(file));
    }
    return themes;
}

// The last listing of each definition folder, kept until its folder may have changed or the
// listing has grown old: an open with nothing changed lists nothing within that age.
struct KeptListings {
    FolderWatch SyntaxesWatch, ThemesWatch;
    Listing LastListing;
};

KeptListings& KeptFolderListings()
{
    static KeptListings kept;
    return kept;
}

const Listing& ListFolders(const std::wstring& folder)
{
    KeptListings& kept = KeptFolderListings();
    if (folder.empty()) {
        kept.SyntaxesWatch.Forget();
        kept.ThemesWatch.Forget();
        kept.LastListing = {};
        return kept.LastListing;
    }
    try {
        const std::wstring syntaxes = folder + L"Syntaxes\\";
        if (kept.SyntaxesWatch.NeedsListing(syntaxes)) kept.LastListing.Syntaxes = ListDefinitionFiles(syntaxes, L"*.syntax");
        const std::wstring themes = folder + L"Themes\\";
        if (kept.ThemesWatch.NeedsListing(themes)) kept.LastListing.Themes = ListThemes(themes);
    } catch (...) {
        // A listing cut short must not stand for the folder.
        kept.SyntaxesWatch.Forget();
        kept.ThemesWatch.Forget();
        throw;
    }
    return kept.LastListing;
}

std::wstring WithoutSuffix(const std::wstring& text, std::wstring_view suffix)
{
    return text.substr(0, text.size() - std::min(text.size(), suffix.size()));
}

// The link rules that the global files set, global.user.syntax over global.syntax.
void ApplyLinkDefaults(const std::vector<MutableLang>& globals, Lang& target)
{
    for (const auto& global : globals) {
        if (global->HasOwnLinks) {
            target.Links = global->Links;
            target.HasOwnLinks = true;
        }
        if (global->HasOwnLinkend) {
            target.Linkend = global->Linkend;
            target.HasOwnLinkend = true;
        }
        if (global->HasOwnLinkafter) {
            target.Linkafter = global->Linkafter;
            target.HasOwnLinkafter = true;
        }
    }
}

// Cuts the embed lists to what the markup line state can number, keeping their order.
void LimitEmbeddings(Lang& lang, std::vector<std::wstring>& errors)
{
    const size_t total = lang.EmbedTag.size() + lang.EmbedPi.size() + (lang.EmbedFence.empty() ? 0 : 1);
    if (total <= kMaxEmbeddings) return;
    errors.push_back(FormatDefinitionError(
        lang.Path, 0,
        UiText(L"mehr als 255 eingebettete Sprachen, der Rest wird ignoriert",
               L"more than 255 embedded languages, the rest is ignored")));
    size_t room = kMaxEmbeddings;
    if (lang.EmbedTag.size() > room) lang.EmbedTag.resize(room);
    room -= lang.EmbedTag.size();
    if (lang.EmbedPi.size() > room) lang.EmbedPi.resize(room);
    room -= lang.EmbedPi.size();
    if (room == 0) lang.EmbedFence.clear();
}

// One entry of EmbeddedLangs: a code-mode Lang of that name other than lang itself (which would
// keep itself alive and let the formatter recurse into its own content).
LangPtr ResolveEmbedding(const Lang& lang, const std::wstring& name, const std::vector<LangPtr>& langs,
                         std::vector<std::wstring>& errors)
{
    LangPtr found = FindLangByName(langs, name);
    if (!found) {
        std::wstring message = UiText(L"eingebettete Sprache nicht gefunden: ", L"embedded language not found: ");
        message += name;
        errors.push_back(FormatDefinitionError(lang.Path, 0, message));
        return nullptr;
    }
    if (found->Mode != ModeCode || found.get() == &lang) return nullptr;
    return found;
}

void ResolveEmbeddings(Lang& lang, const std::vector<LangPtr>& langs, std::vector<std::wstring>& errors)
{
    LimitEmbeddings(lang, errors);
    lang.EmbeddedLangs.clear();
    lang.EmbeddedLangs.reserve(lang.EmbedTag.size() + lang.EmbedPi.size() + 1);
    for (const auto& pair : lang.EmbedTag) lang.EmbeddedLangs.push_back(ResolveEmbedding(lang, pair.second, langs, errors));
    for (const auto& pair : lang.EmbedPi) lang.EmbeddedLangs.push_back(ResolveEmbedding(lang, pair.second, langs, errors));
    if (!lang.EmbedFence.empty()) lang.EmbeddedLangs.push_back(ResolveEmbedding(lang, lang.EmbedFence, langs, errors));
}

// Code-mode Langs may embed each other, and shared references around such a loop would keep it
// alive after every reload. So every code-mode Lang that embeds one is owned by a block that
// the load shares: references from outside reach it through that block, and an embedding
// between two such Langs holds no count, since both live as long as the block. Langs of other
// modes embed only code-mode Langs, which makes no loop.
void ShareEmbeddingLangs(DefinitionRegistry& fresh, std::vector<MutableLang>& langs)
{
    const auto embeds = [](const Lang& lang) {
        return lang.Mode == ModeCode && std::any_of(lang.EmbeddedLangs.begin(), lang.EmbeddedLangs.end(),
                                                    [](const LangPtr& embedded) { return embedded != nullptr; });
    };
    auto block = std::make_shared<std::vector<MutableLang>>();
    for (const auto& lang : langs)
        if (embeds(*lang)) block->push_back(lang);
    if (block->empty()) return;

    std::unordered_map<const Lang*, MutableLang> shared;  // a member, reached through the block
    for (const auto& member : *block) shared.emplace(member.get(), MutableLang(block, member.get()));
    const auto through = [&shared](const Lang* lang) -> const MutableLang* {
        const auto found = shared.find(lang);
        return found == shared.end() ? nullptr : &found->second;
    };
    for (const auto& lang : langs) {
        const bool member = through(lang.get()) != nullptr;
        for (LangPtr& embedded : lang->EmbeddedLangs) {
            const MutableLang* target = embedded ? through(embedded.get()) : nullptr;
            if (!target) continue;
            embedded = member ? LangPtr(LangPtr(), target->get()) : LangPtr(*target);
        }
    }
    const auto repoint = [&through](auto& pointer) {
        if (const MutableLang* target = pointer ? through(pointer.get()) : nullptr) pointer = *target;
    };
    for (auto& lang : langs) repoint(lang);
    for (LangPtr& lang : fresh.Langs) repoint(lang);
    for (auto& entry : fresh.LangsByExtension) repoint(entry.second);
    for (auto& entry : fresh.LangsByFileName) repoint(entry.second);
}

void LoadSchemes(const std::vector<DefinitionFile>& themes, DefinitionRegistry& fresh)
{
    for (const auto& file : themes) {
        if (EndsWithAsciiNoCase(file.Path, L".json")) {
            if (SchemePtr scheme = ImportJsonTheme(file.Path, &fresh.Errors)) fresh.Schemes.push_back(std::move(scheme));
            continue;
        }
        std::vector<IniEntry> records;
        if (!ReadIniFile(file.Path, records)) continue;
        if (SchemePtr scheme = ParseThemeRecords(records, file.Path, &fresh.Errors)) fresh.Schemes.push_back(std::move(scheme));
    }
}

// Parses everything of the listing into fresh, whose signature and migration lines are set.
void ParseDefinitions(const Listing& listing, DefinitionRegistry& fresh)
{
    auto& errors = fresh.Errors;
    std::vector<MutableLang> langs;
    std::vector<MutableLang> globals;  // global.syntax first, global.user.syntax last
    std::vector<const std::wstring*> overlays;
    std::unordered_map<std::wstring, MutableLang, WideHash, std::equal_to<>> byFileStem;

    for (const auto& file : listing.Syntaxes) {
        const std::wstring name = ToLower(FileNameOf(file.Path));
        if (name.size() > kOverlayExtension.size() && name.ends_with(kOverlayExtension) && name != kGlobalOverlayFile) {
            overlays.push_back(&file.Path);
            continue;
        }
        MutableLang lang = ParseLangFile(file.Path, errors, nullptr);
        if (!lang) continue;
        if (name == kGlobalFile) {
            globals.insert(globals.begin(), std::move(lang));
        } else if (name == kGlobalOverlayFile) {
            globals.push_back(std::move(lang));
        } else {
            byFileStem[WithoutSuffix(name, kSyntaxExtension)] = lang;
            langs.push_back(std::move(lang));
        }
    }

    for (const std::wstring* path : overlays) {
        const auto base = byFileStem.find(WithoutSuffix(ToLower(FileNameOf(*path)), kOverlayExtension));
        if (base != byFileStem.end()) {
            ParseLangFile(*path, errors, base->second);
        } else {
            errors.push_back(FormatDefinitionError(
                *path, 0,
                UiText(L"keine passende .syntax-Datei (Name.user.syntax ergänzt Name.syntax)",
                       L"no matching .syntax file (Name.user.syntax adds to Name.syntax)")));
        }
    }

    ApplyLinkDefaults(globals, fresh.GlobalLang);
    globals.clear();
    // Langs that set no rule of their own share the global rules.
    const auto globalRules = ResolveLinkRules(Lang(), fresh.GlobalLang);
    for (const auto& lang : langs) {
        const bool own = lang->HasOwnLinks || lang->HasOwnLinkafter || lang->HasOwnLinkend;
        lang->ResolvedLinks = own ? ResolveLinkRules(*lang, fresh.GlobalLang) : globalRules;
    }
    fresh.PlainText = MakePlainTextLang(globalRules);

    // Ascending priority, path order among equals: the last writer of a key is the winner.
    std::stable_sort(langs.begin(), langs.end(),
                     [](const MutableLang& a, const MutableLang& b) { return a->Priority < b->Priority; });
    for (const auto& lang : langs) {
        for (const auto& extension : lang->Extensions) fresh.LangsByExtension[extension] = lang;
        for (const auto& fileName : lang->FileNames) fresh.LangsByFileName[fileName] = lang;
    }
    fresh.Langs.assign(langs.begin(), langs.end());
    for (const auto& lang : langs) ResolveEmbeddings(*lang, fresh.Langs, errors);
    ShareEmbeddingLangs(fresh, langs);
    std::sort(fresh.Langs.begin(), fresh.Langs.end(),
              [](const LangPtr& a, const LangPtr& b) { return LessAsciiNoCase(a->Name, b->Name); });

    LoadSchemes(listing.Themes, fresh);
}

} // namespace

std::wstring DefinitionSignature(const std::wstring& uiLanguage, const std::vector<DefinitionFile>& syntaxes,
                                 const std::vector<DefinitionFile>& themes)
{
    std::wstring signature = uiLanguage;
    signature += L'|';
    for (const auto* list : {&syntaxes, &themes}) {
        for (const auto& file : *list) {
            signature += file.Path;
            signature += L'|';
            signature += std::to_wstring(static_cast<std::uint32_t>(file.LastWriteTime));
            signature += L'|';
            signature += std::to_wstring(static_cast<std::uint32_t>(file.LastWriteTime >> 32));
            signature += L'|';
            signature += std::to_wstring(file.SizeLow);
            signature += L'\n';
        }
    }
    return signature;
}

void LoadDefinitions()
{
    try {
        const std::wstring folder = PluginFolder();
        std::vector<std::wstring> migration;
        if (!folder.empty() && PathExists(folder + L"Languages")) MigrateLangFiles(folder, migration);
        const Listing& listing = ListFolders(folder);
        EnsureUiLanguage();
        std::wstring signature = DefinitionSignature(UiLanguageCode(), listing.Syntaxes, listing.Themes);
        DefinitionRegistry& registry = GetRegistry();
        if (signature == registry.ChangeSignature) return;

        // Built aside and swapped in whole, so that a failure part-way keeps the former content
        // (and its signature, so the next call tries again).
        DefinitionRegistry fresh;
        fresh.ChangeSignature = std::move(signature);
        fresh.Errors = std::move(migration);
        ParseDefinitions(listing, fresh);
        registry.ReplaceWith(std::move(fresh));
    } catch (...) {
        // Out of memory while loading: the former definitions stay in use.
    }
}

} // namespace orlix
