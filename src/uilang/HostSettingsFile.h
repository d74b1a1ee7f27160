#pragma once
// Where the host keeps its configuration: its folder and its settings file wincmd.ini. One
// search serves both the interface-language lookup and the external editor.

#include <string>

namespace orlix {

// COMMANDER_PATH when it has 1 to 519 characters, else the folder of the running program.
std::wstring HostFolder();

// COMMANDER_INI; else the registry's IniFileName (current user, then local machine) with its
// placeholder and variables resolved, relative to the host folder; else wincmd.ini in the host
// folder when it exists there, else the host's per-user file under the application-data folder.
std::wstring HostIniPath();

}  // namespace orlix
