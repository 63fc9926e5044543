# Sourced by scripts/test-windows and by the virtual machine's init
# (vm-init.sh): the process tests against the built .exe under a Wine, in a
# fresh prefix. Which Wine is named by a Wine file (see write_wine_file),
# which every function here takes as an argument. The functions report what
# went wrong on standard error and return a status; the caller decides how
# the run ends.

# write_wine_file FILE WINEARCH LOADER SERVER: a Wine as the functions below
# take it: the kind of prefix it makes (win32 or win64), its loader and its
# server.
write_wine_file() {
  printf 'winearch=%q\nwine=(%q)\nserver=(%q)\n' "$2" "$3" "$4" >"$1"
}

# Each function reads its Wine into locals of its own:
#   local winearch wine server; read_wine_file FILE
# shellcheck disable=SC2034  # the caller's locals, set by the file
read_wine_file() {
  [[ -f $1 ]] || {
    echo "no Wine file $1" >&2
    return 1
  }
  # shellcheck source=/dev/null
  source "$1"
}

wine_starts() { # wine_starts WINE-FILE
  local winearch wine server
  read_wine_file "$1" || return 1
  "${wine[@]}" --version >/dev/null 2>&1
}

# use_wine_prefix WINE-FILE PREFIX RUNTIME-DIR: the environment of every Wine
# process. Wine's own messages stay out of the program's standard error: no
# debug channels, and a runtime folder of mode 0700 (without one the first
# start complains that XDG_RUNTIME_DIR is invalid).
use_wine_prefix() {
  local winearch wine server
  read_wine_file "$1" || return 1
  export WINEARCH=$winearch WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export XDG_RUNTIME_DIR=$3
  rm -rf "$XDG_RUNTIME_DIR"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

make_wine_prefix() { # make_wine_prefix WINE-FILE
  local winearch wine server
  read_wine_file "$1" || return 1
  if ! timeout 900 "${wine[@]}" wineboot -i </dev/null >/dev/null 2>&1; then
    echo "making the Wine prefix failed" >&2
    return 1
  fi
  "${server[@]}" -w
}

# The server and the helper processes Wine starts with the first program
# would inherit that program's standard streams and hold its pipes open until
# the server ends. Started here, they hold /dev/null instead.
start_wine_server() { # start_wine_server WINE-FILE
  local winearch wine server
  read_wine_file "$1" || return 1
  "${server[@]}" -p </dev/null >/dev/null 2>&1
  if ! "${wine[@]}" wineboot </dev/null >/dev/null 2>&1; then
    echo "starting Wine failed" >&2
    return 1
  fi
}

# Nothing to stop where no Wine was chosen yet.
stop_wine_server() { # stop_wine_server WINE-FILE
  [[ -f $1 ]] || return 0
  local winearch wine server
  read_wine_file "$1" || return 0
  "${server[@]}" -k >/dev/null 2>&1 || true
}

# start_wine WINE-FILE BUILD-DIR: a fresh prefix inside the build folder on
# every run, so that nothing left by an earlier run can hide a fault, and the
# server started.
start_wine() {
  local wine_file=$1 build_dir=$2
  use_wine_prefix "$wine_file" "$build_dir/wine-prefix" "$build_dir/wine-runtime" || return 1
  rm -rf "$WINEPREFIX"
  local start=$SECONDS
  make_wine_prefix "$wine_file" && start_wine_server "$wine_file" || return 1
  echo "test-windows: Wine prefix made and server started in $((SECONDS - start)) s"
}

# run_suite WINE-FILE BUILD-DIR ROUTE: the status of the suite. The build's
# constants are exported already (export_build_constants).
run_suite() {
  local winearch wine server
  read_wine_file "$1" || return 1
  local build_dir=$2 route=$3
  export SEARCH_DRIVER="${wine[*]} $build_dir/search_driver.exe"
  export SEARCH_DRIVER_LINE_END='\r\n'
  export SEARCH_DRIVER_TARGET=windows
  export PROBES_DIR="$build_dir/probes"
  export PROGRAM_LAUNCHER="${wine[*]}"
  export PROGRAM_SUFFIX=.exe

  local start=$SECONDS status=0
  (cd tests/process && python3 -m unittest -v $(ls test_*.py | sed 's/\.py$//')) || status=$?
  echo "test-windows: suite ($route) in $((SECONDS - start)) s"
  return "$status"
}
