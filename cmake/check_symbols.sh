#!/bin/sh
# Symbol checks of the built archives and the driver image.
#   check_symbols.sh NM upcalls LOWER.a UPPER.a
#     fails when LOWER leaves undefined a symbol that UPPER defines and LOWER
#     does not: a library calling up into the one built on it.
#   check_symbols.sh NM absent FILE PATTERN
#     fails when a symbol of FILE matches the grep pattern PATTERN.
set -eu
nm=$1
mode=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Symbols the linker itself provides to every image; never a call up.
linker='^(_GLOBAL_OFFSET_TABLE_|_DYNAMIC|__dso_handle|_init|_fini|__bss_start|_edata|_end)$'

# The names of the defined or the undefined symbols of a file, one a line,
# sorted; of a shared object only what it exports.
defined()
{
    dyn=
    case $1 in *.so | *.so.*) dyn=-D ;; esac
    "$nm" $dyn --defined-only "$1" 2>/dev/null | awk 'NF >= 3 { print $3 }' | grep -Ev "$linker" | sort -u
}
undefined() { "$nm" -u "$1" 2>/dev/null | awk 'NF >= 2 { print $2 }' | grep -Ev "$linker" | sort -u; }

case $mode in
upcalls)
    lower=$3
    upper=$4
    defined "$lower" >"$tmp/lower_def"
    undefined "$lower" | comm -23 - "$tmp/lower_def" >"$tmp/lower_undef"
    defined "$upper" | comm -12 "$tmp/lower_undef" - >"$tmp/up"
    if [ -s "$tmp/up" ]; then
        echo "$(basename "$lower") calls up into $(basename "$upper"):"
        sed 's/^/  /' "$tmp/up"
        exit 1
    fi
    echo "$(basename "$lower") needs no symbol of $(basename "$upper")"
    ;;
absent)
    file=$3
    pattern=$4
    "$nm" "$file" | awk '{ print $NF }' | grep -e "$pattern" >"$tmp/found" || true
    if [ -s "$tmp/found" ]; then
        echo "$(basename "$file") holds symbols matching $pattern:"
        sed 's/^/  /' "$tmp/found"
        exit 1
    fi
    echo "$(basename "$file") holds no symbol matching $pattern"
    ;;
*)
    echo "usage: check_symbols.sh NM upcalls LOWER UPPER | NM absent FILE PATTERN" >&2
    exit 2
    ;;
esac
