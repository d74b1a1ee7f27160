#!/usr/bin/env bash
# ctest's emulator: runs one test program under Wine in the environment the test command set up.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
exec "$(find_wine_tool wine64)" "$@"
