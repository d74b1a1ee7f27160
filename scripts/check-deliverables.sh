#!/usr/bin/env bash
# Checks one plugin: PE format of its bitness, system-only imports, exports equal to the .def,
# and the version resource. Usage: check-deliverables.sh <plugin> <64|32> <Orlix.def>
set -uo pipefail
dll=$1 bits=$2 def=$3
version=1.24.1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# DLLs that every Windows system has; anything else (a compiler runtime) must be linked in.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|comctl32|comdlg32|uxtheme|dwmapi|msvcrt|ole32|oleaut32|shlwapi|winspool\.drv|version|ntdll|imm32|api-ms-win-.*)(\.dll)?$'

def_exports=$(sed -e 's/;.*//' "$def" | awk '/^[[:space:]]*EXPORTS/{on=1; next} on && NF {print $1}' | sort)

check() { # dll, objdump, expected format
  local dll=$1 objdump=$2 format=$3 windres=$4
  [ -f "$dll" ] || { fail "$dll is missing"; return; }
  local head; head=$("$objdump" -f "$dll" 2>&1)
  grep -q "file format $format" <<<"$head" || fail "$dll is not $format: $(head -3 <<<"$head" | tr '\n' ' ')"
  local priv; priv=$("$objdump" -p "$dll")
  grep -q -E '^Characteristics .*' <<<"$priv" && ! grep -q -E '^[[:space:]]+DLL$' <<<"$priv" && fail "$dll is not a DLL"
  while read -r imp; do
    [ -n "$imp" ] || continue
    grep -qiE "$system_dlls" <<<"$imp" || fail "$dll imports $imp"
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$priv")
  local exports
  exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[[:space:]]*\[/ {print $NF; next} on && !NF {on=0}' <<<"$priv" | sort)
  [ "$exports" == "$def_exports" ] || fail "$dll exports [$(echo $exports)], the .def lists [$(echo $def_exports)]"
  local rc; rc=$("$windres" -J coff -i "$dll" -O rc 2>&1 || true)
  grep -q "VALUE \"FileVersion\", \"$version\"" <<<"$rc" || fail "$dll: FileVersion is not $version"
  grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$rc" || fail "$dll: ProductVersion is not $version"
  grep -q -E "FILEVERSION +${version//./, *}, *0" <<<"$rc" || fail "$dll: binary file version is not $version"
  [ "$failed" = 0 ] && echo "ok: $dll ($format, exports: $(echo $exports | wc -w))"
}
case $bits in
  64) check "$dll" x86_64-w64-mingw32-objdump pei-x86-64 x86_64-w64-mingw32-windres ;;
  32)
    check "$dll" i686-w64-mingw32-objdump pei-i386 i686-w64-mingw32-windres
    # A 32-bit host can give it more than 2 GiB only when it says it can use them.
    grep -q 'large address aware' <<<"$(i686-w64-mingw32-objdump -p "$dll")" || fail "$dll is not large-address-aware"
    ;;
  *) fail "bitness $bits is neither 64 nor 32" ;;
esac
exit $failed
