#pragma once
// Brings the definition registry up to date with the definition folders. Runs at the start of
// every export that shows a file or builds the detect string, so it must be cheap when nothing
// changed: it always migrates the older layout, lists a folder only when it may have changed
// since its last listing or that listing is a few seconds old, and parses only when the change
// signature (interface language, and path, write time and size of every definition file)
// differs from the registry's. Then the registry's whole content is replaced.

#include "defs/DefinitionFolders.h"

#include <string>
#include <vector>

namespace orlix {


// Never fails; problems in definition files become the registry's error lines.
void LoadDefinitions();

// The change signature of a listing: the interface-language code, '|', then one line
// "path|write-time low|write-time high|size low" per file, syntaxes first, then themes.
std::wstring DefinitionSignature(const std::wstring& uiLanguage, const std::vector<DefinitionFile>& syntaxes,
                                 const std::vector<DefinitionFile>& themes);

} // namespace orlix
