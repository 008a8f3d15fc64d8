#!/usr/bin/env bash
# Prints the size of a built lumatrove.exe and the DLLs it imports, each
# marked as a system DLL when the Wine prefix's system32 folder holds one of
# that name. The binary tools are those of the build that made it (its
# CMakeCache.txt beside it), so the target's name lives in the toolchain file
# alone.
#   bench/release_image.sh <lumatrove.exe> <system32 folder>
set -euo pipefail

exe=$1
system32=$2
cache="$(dirname "$exe")/CMakeCache.txt"
objdump=$(sed -n 's/^CMAKE_OBJDUMP:FILEPATH=//p' "$cache")
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$cache")
[ -n "$objdump" ] && [ -n "$strip" ] || { echo "release_image: no objdump or strip named in $cache" >&2; exit 1; }

bytes=$(stat -c %s "$exe")
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
"$strip" -o "$stripped" "$exe"
stripped_bytes=$(stat -c %s "$stripped")
debug_sections=$("$objdump" -h "$exe" | awk '$2 ~ /^\.debug/ {n++} END {print n+0}')

echo "Release lumatrove.exe: $bytes bytes ($((bytes / 1024)) KiB); without symbols and debug sections: $stripped_bytes bytes ($((stripped_bytes / 1024)) KiB); debug sections in it: $debug_sections"
echo "BENCH name=release_exe_bytes value=$bytes unit=bytes"
echo "BENCH name=release_exe_stripped_bytes value=$stripped_bytes unit=bytes"

system=()
other=()
while read -r dll; do
  if [ -n "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
    system+=("$dll")
  else
    other+=("$dll")
  fi
done < <("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')

join() { local IFS=,; echo "$*"; }
echo "Imports: system DLLs $(join "${system[@]}"); others: $(join "${other[@]}")"
echo "BENCH name=release_imports count=$((${#system[@]} + ${#other[@]})) system=$(join "${system[@]}") other=$(join "${other[@]}") unit=dlls"
