#pragma once
// The plugin's own module file: the folder beside it holds the translation files, the
// definition folders and the INI files, and its name gives the plugin's base name.

#include <string>

namespace orlix {

// The module path is read into a buffer of kModulePathStart characters that doubles up to
// kModulePathMax, the longest path the system can give (32,767 characters and the null).
constexpr unsigned kModulePathStart = 512;
constexpr unsigned kModulePathMax = 32768;

// The full path of the module file that holds this code (the plugin, not the host program),
// or the path given to SetPluginModuleFile. Empty when the system cannot tell it.
std::wstring PluginModuleFile();

// The module that holds this code: the plugin in a host, the program in a test. Window classes
// are registered and windows made with it.
void* PluginModuleHandle();  // an HINSTANCE

// Names the module file in place of the real one (for tests, or code linked into a program
// other than the plugin). Must be called before the interface language is first used; an empty
// path restores the real module.
void SetPluginModuleFile(const std::wstring& path);

} // namespace orlix
