# Sourced by the entry scripts: a virtual display and a Wine prefix of the
# build tree's own, with one persistent wine server, all ended on exit.
#   wine_session_start <build-dir>

wine_session_cleanup() {
  set +e
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  # Wine's service processes can outlive their server; end every process of
  # this prefix by its id.
  local pid
  for pid in $(grep -lzxF "WINEPREFIX=${WINEPREFIX:-/nonexistent}" /proc/[0-9]*/environ 2>/dev/null |
               sed 's|/proc/\([0-9]*\)/environ|\1|'); do
    [ "$pid" != "$$" ] && kill -9 "$pid" 2>/dev/null
  done
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  return 0
}

wine_session_start() {
  local build_dir
  build_dir=$(cd "$1" && pwd)
  export WINEPREFIX="$build_dir/wineprefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap wine_session_cleanup EXIT

  # Xvfb picks a free display number itself and writes it to the file.
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$display_file")"
  rm -f "$display_file"

  if [ ! -e "$WINEPREFIX/.lumatrove-ready" ]; then
    echo "Preparing the Wine prefix in $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
    # No crash dialog and no debugger on an unhandled exception: the process
    # just ends with the exception's status.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.lumatrove-ready"
  fi
  wineserver -p
  # Start Wine's own services now, detached from any output the tests
  # capture: started later by a test program, they would inherit its pipes
  # and keep them open.
  "$(wine_loader)" cmd /c exit </dev/null >/dev/null 2>&1
  # The same for the desktop process, which Wine starts for the first window
  # (rundll32 makes one): started by a test's child, it would keep that
  # child's standard error pipe open for the rest of the session. Wine ends
  # the desktop a second after the last program that uses it, so a program of
  # ours holds on to it until the session ends.
  if [ -x "$build_dir/desktop_holder.exe" ]; then
    "$(wine_loader)" "$build_dir/desktop_holder.exe" </dev/null >/dev/null 2>&1 &
  fi
  "$(wine_loader)" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
}

wine_loader() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else echo wine; fi
}
