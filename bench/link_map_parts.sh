#!/usr/bin/env bash
# Splits a program's size by where its bytes come from, read from the GNU ld
# link map written when the program was linked (the release build writes
# build/release/lumatrove.map): the input sections the linker placed in the
# sections of the file, added up per part. What no input section accounts
# for (the headers, the relocations, alignment) is "headers, relocations and fill".
#   bench/link_map_parts.sh <program> <its link map>
set -euo pipefail

exe=$1
map=$2
[ -r "$map" ] || { echo "link_map_parts: no link map at $map" >&2; exit 1; }
file_bytes=$(stat -c %s "$exe")

# Input sections inside the output sections the file holds (not .bss, which
# takes no room in the file, nor discarded or debug sections). A long input
# section name stands on a line of its own, with its address, size and file
# on the next line.
awk -v file_bytes="$file_bytes" '
  function value_of(hex,    digits, i, n) {
    n = 0
    hex = tolower(substr(hex, 3))
    for (i = 1; i <= length(hex); i++) n = n * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
    return n
  }
  function part_of(section, file) {
    if (section == ".idata" || file ~ /libwebview2_loader_import/) return "imports"
    if (file ~ /^(src|CMakeFiles)\//) return "our code"
    if (file ~ /libstdc\+\+|libsupc\+\+/) return "libstdc++"
    if (file ~ /libgcc/) return "libgcc"
    if (file ~ /libuuid/) return "libuuid"
    if (file ~ /libmingwex/) return "libmingwex"
    if (file ~ /libwinpthread/) return "libwinpthread"
    if (file ~ /crt2\.o|crtbegin\.o|crtend\.o|libmingw32|libmoldname|libmsvcrt/) return "start-up"
    # The jump stubs of the system DLLs import libraries.
    if (file ~ /\/lib[a-z0-9_]+\.a\(/) return "imports"
    return "other"
  }
  function count(file, size) { bytes[part_of(section, file)] += value_of(size) }
  /^[.\/A-Za-z]/ {
    section = $1
    loaded = section ~ /^\.(text|data|rdata|pdata|xdata|idata|CRT|tls|rsrc)$/
    pending = 0
    next
  }
  !loaded { next }
  /^ [.A-Za-z_$][^ ]*$/ { pending = 1; next }
  pending && /^ +0x[0-9a-f]+ +0x[0-9a-f]+ [^ ]/ { count($3, $2); pending = 0; next }
  /^ [.A-Za-z_$][^ ]* +0x[0-9a-f]+ +0x[0-9a-f]+ [^ ]/ { count($4, $3) }
  { pending = 0 }
  END {
    for (part in bytes) { print part "\t" bytes[part]; counted += bytes[part] }
    print "headers, relocations, fill\t" file_bytes - counted
  }
' "$map" | sort -t $'\t' -k2,2nr | while IFS=$'\t' read -r part bytes; do
  printf '  %-27s %4d KiB\n' "$part" $(((bytes + 512) / 1024))
  echo "BENCH name=release_exe_part part=${part// /_} value=$bytes unit=bytes"
done
printf '  %-27s %4d KiB\n' "file" $(((file_bytes + 512) / 1024))
