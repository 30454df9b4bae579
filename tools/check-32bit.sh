#!/usr/bin/env bash
# Checks the 32-bit Windows build with binutils' readers, as nothing here can
# run it: lumivexon.exe, ozmsdk32.dll and ozmsdkut32.dll are PE32 files for
# i386, and each 32-bit DLL exports every function and object its 64-bit twin
# exports. The export lists are compared demangled; the integer types whose
# width follows the pointer's are written alike on both sides first.
#   usage: check-32bit.sh BUILD64 BUILD32 (build folders of the windows and
#   windows32 presets)
set -euo pipefail

b64=$1
b32=$2
status=0

# "PE32 i386" or whatever else the file is.
pe_kind() {
    local dump magic machine
    dump=$(i686-w64-mingw32-objdump -p "$1")
    magic=$(awk '$1 == "Magic" { print $2; exit }' <<<"$dump")
    machine=$(awk '/^architecture:/ { sub(/,$/, "", $2); print $2; exit }' \
        <<<"$(i686-w64-mingw32-objdump -f "$1")")
    case $magic in
        010b) echo "PE32 $machine" ;;
        020b) echo "PE32+ $machine" ;;
        *) echo "magic $magic $machine" ;;
    esac
}

for file in "$b32/app/lumivexon.exe" "$b32/sdk/bin/ozmsdk32.dll" "$b32/sdk/bin/ozmsdkut32.dll"; do
    kind=$(pe_kind "$file")
    if [ "$kind" = "PE32 i386" ]; then
        echo "check-32bit: $file is $kind"
    else
        echo "check-32bit: $file is $kind, not PE32 i386" >&2
        status=1
    fi
done

# The demangled export names of a DLL, one a line, sorted; a 32-bit
# __stdcall name's @N (its arguments' bytes) goes first.
exports() {
    "$2-objdump" -p "$1" |
        awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
             on && /^[ \t]*\[ *[0-9]+\] / { print $NF; next }
             on && NF == 0 { on = 0 }' |
        sed 's/@[0-9]*$//' | "$2-c++filt" -n |
        sed -E 's/\bunsigned long long\b/unsigned int/g; s/\blong long\b/int/g' | sort -u
}

for dll in ozmsdk ozmsdkut; do
    want=$(exports "$b64/sdk/bin/${dll}64.dll" x86_64-w64-mingw32)
    have=$(exports "$b32/sdk/bin/${dll}32.dll" i686-w64-mingw32)
    if [ -z "$want" ]; then
        echo "check-32bit: ${dll}64.dll exports nothing" >&2
        status=1
        continue
    fi
    missing=$(comm -23 <(echo "$want") <(echo "$have"))
    if [ -n "$missing" ]; then
        echo "check-32bit: ${dll}32.dll lacks $(wc -l <<<"$missing") of ${dll}64.dll's exports:" >&2
        echo "$missing" >&2
        status=1
    else
        echo "check-32bit: ${dll}32.dll exports all $(wc -l <<<"$want") of ${dll}64.dll's names"
    fi
done
exit $status
