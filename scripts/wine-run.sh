#!/usr/bin/env bash
# ctest's emulator: runs one test program under Wine in the environment the test command set up,
# with the loader of the program's bitness. Usage: wine-run.sh <64|32> PROGRAM [ARGS...]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bits=$1
shift
if [ "$bits" = 32 ]; then exec "$(find_wine32)" "$@"; fi
exec "$(find_wine_tool wine64)" "$@"
