# Sourced by the entry scripts: a virtual display and a Wine prefix of the
# build tree's own, with one persistent wine server, all ended on exit, in a
# UTF-8 locale whatever the caller's.
#   wine_session_start <build-dir>

# Wine maps Windows file names to Linux bytes through the locale: in none, or
# in C, a name with letters beyond ASCII cannot be made (CreateDirectoryW and
# CreateFileW fail with error 2). Every program of the session runs in
# C.UTF-8, which Debian's libc ships; LC_ALL outranks any other locale
# variable the caller sets.
wine_session_locale() {
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  [ "$(locale charmap 2>/dev/null)" = UTF-8 ] ||
    wine_session_fail "the locale C.UTF-8 is not installed (Debian's libc-bin ships it)" /dev/null
}

# The stand-in runtime's page engine processes this session's Wine programs
# started: Node.js adapters and Chromium browsers that carry the prefix in
# their environment, and every process of those browsers' process groups
# (their zygotes and renderers, which Chromium starts with an environment of
# its own). One process id a line.
wine_session_engine_processes() {
  local pid exe groups="" group
  for pid in $(grep -lzxF "WINEPREFIX=${WINEPREFIX:-/nonexistent}" /proc/[0-9]*/environ 2>/dev/null |
               sed 's|/proc/\([0-9]*\)/environ|\1|'); do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    case "$exe" in
      */node | */nodejs) echo "$pid" ;;
      /usr/lib/chromium/*) groups="$groups $(ps -o pgid= -p "$pid" 2>/dev/null)" ;;
    esac
  done
  for group in $groups; do
    ps -o pid= -g "$group" 2>/dev/null
  done
}

# No page engine process may outlive the programs that started it: each
# ends itself when its runtime's connection closes. Waits a few seconds for
# the last ones, then names and ends any left and fails the session.
wine_session_check_engine() {
  local left=""
  for _ in $(seq 50); do
    left=$(wine_session_engine_processes | sort -un | paste -sd, -)
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  echo "wine-session: page engine processes outlived their programs:" >&2
  ps -o pid=,args= -p "$left" 2>/dev/null | cut -c1-200 | sed 's/^/  /' >&2
  for pid in ${left//,/ }; do
    kill -9 "$pid" 2>/dev/null
  done
  return 1
}

wine_session_cleanup() {
  local status=$?
  set +e
  wine_session_check_engine || status=1
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  # Wine's service processes can outlive their server; end every process of
  # this prefix by its id.
  local pid
  for pid in $(grep -lzxF "WINEPREFIX=${WINEPREFIX:-/nonexistent}" /proc/[0-9]*/environ 2>/dev/null |
               sed 's|/proc/\([0-9]*\)/environ|\1|'); do
    [ "$pid" != "$$" ] && kill -9 "$pid" 2>/dev/null
  done
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  # The page engines' browser profiles: each engine removes its own as it
  # ends, but not one ended with kill -9 above.
  [ -n "${WINE_SESSION_BUILD_DIR:-}" ] && rm -rf "$WINE_SESSION_BUILD_DIR/engine-profiles"
  exit "$status"
}

# Stops the session with a message and the tail of the log that explains it.
#   wine_session_fail <what failed> <log file>
wine_session_fail() {
  echo "wine-session: $1" >&2
  if [ -s "$2" ]; then
    echo "wine-session: the last lines of its output ($2):" >&2
    tail -n 20 "$2" | sed 's/^/  /' >&2
  fi
  exit 1
}

# Runs one step of the prefix's preparation, its output appended to the log;
# a failing step stops the session.
#   wine_session_step <what failed> <log file> <command> [<argument>...]
wine_session_step() {
  local failure=$1 log=$2
  shift 2
  "$@" >>"$log" 2>&1 </dev/null || wine_session_fail "$failure (status $?)" "$log"
}

wine_session_start() {
  local build_dir
  build_dir=$(cd "$1" && pwd)
  wine_session_locale
  WINE_SESSION_BUILD_DIR=$build_dir
  export WINEPREFIX="$build_dir/wineprefix"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap wine_session_cleanup EXIT

  # Xvfb picks a free display number itself and writes it to the file.
  local display_file xvfb_log
  display_file=$(mktemp)
  xvfb_log=$(mktemp)
  Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" >"$xvfb_log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  local display_number
  display_number=$(head -n 1 "$display_file")
  rm -f "$display_file"
  if ! [[ "$display_number" =~ ^[0-9]+$ ]]; then
    if kill -0 "$XVFB_PID" 2>/dev/null; then
      wine_session_fail "the virtual display (Xvfb) named no display within 10 s" "$xvfb_log"
    fi
    wine_session_fail "the virtual display (Xvfb) ended at its start" "$xvfb_log"
  fi
  rm -f "$xvfb_log"
  export DISPLAY=":$display_number"

  if [ ! -e "$WINEPREFIX/.lumatrove-ready" ]; then
    echo "Preparing the Wine prefix in $WINEPREFIX"
    local wine_log="$build_dir/wineprefix-setup.log"
    : >"$wine_log"
    wine_session_step "wineboot --init failed" "$wine_log" wineboot --init
    wine_session_step "the Wine server did not end after wineboot" "$wine_log" wineserver -w
    # No crash dialog and no debugger on an unhandled exception: the process
    # just ends with the exception's status.
    wine_session_step "the crash dialog could not be turned off" "$wine_log" \
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    # A fresh prefix may have no debugger entry: only its presence afterwards
    # is a failure.
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
      >>"$wine_log" 2>&1 || true
    if wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      >>"$wine_log" 2>&1; then
      wine_session_fail "the debugger for unhandled exceptions could not be removed" "$wine_log"
    fi
    wine_session_step "the screen's DPI could not be set to 96" "$wine_log" \
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f
    wine_session_step "the Wine server did not end after the settings" "$wine_log" wineserver -w
    rm -f "$wine_log"
    touch "$WINEPREFIX/.lumatrove-ready"
  fi
  local start_log="$build_dir/wine-session-start.log"
  : >"$start_log"
  wine_session_step "the Wine server did not start" "$start_log" wineserver -p
  # Start Wine's own services now, detached from any output the tests
  # capture: started later by a test program, they would inherit its pipes
  # and keep them open.
  wine_session_step "Wine runs no program in $WINEPREFIX" "$start_log" "$(wine_loader)" cmd /c exit
  rm -f "$start_log"
  # The same for the desktop process, which Wine starts for the first window
  # (rundll32 makes one): started by a test's child, it would keep that
  # child's standard error pipe open for the rest of the session. Wine ends
  # the desktop a second after the last program that uses it, so a program of
  # ours makes it and holds on to it until the session ends; the session goes
  # on once it says that it holds it.
  if [ -x "$build_dir/desktop_holder.exe" ]; then
    local holding="$build_dir/desktop-holder.out"
    "$(wine_loader)" "$build_dir/desktop_holder.exe" </dev/null >"$holding" 2>/dev/null &
    local tries=0
    until grep -q "holding the desktop" "$holding" 2>/dev/null; do
      [ "$tries" -lt 600 ] || wine_session_fail "the desktop process did not start within 60 s" "$holding"
      tries=$((tries + 1))
      sleep 0.1
    done
  else
    "$(wine_loader)" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
  fi
}

wine_loader() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else echo wine; fi
}
