# Sourced by scripts/test-windows: the process tests against the built .exe
# under the Wine that provision.sh entered (`wine`, `server`, `winearch`), in
# a fresh prefix inside the build folder. stop_wine_server undoes start_wine.

start_wine() { # start_wine BUILD-DIR
  local build_dir=$1
  "${wine[@]}" --version >/dev/null 2>&1 || cannot_run "Wine (${wine[*]}) does not start here"
  # A fresh prefix on every run: nothing left by an earlier run can hide a
  # fault.
  use_wine_prefix "$build_dir/wine-prefix" "$build_dir/wine-runtime"
  rm -rf "$WINEPREFIX"
  local start=$SECONDS
  make_wine_prefix
  start_wine_server
  echo "test-windows: Wine prefix made and server started in $((SECONDS - start)) s"
}

# use_wine_prefix PREFIX RUNTIME-DIR: the environment of every Wine process.
# Wine's own messages stay out of the program's standard error: no debug
# channels, and a runtime folder of mode 0700 (without one the first start
# complains that XDG_RUNTIME_DIR is invalid).
use_wine_prefix() {
  export WINEARCH=$winearch WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export XDG_RUNTIME_DIR=$2
  rm -rf "$XDG_RUNTIME_DIR"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
}

make_wine_prefix() {
  timeout 900 "${wine[@]}" wineboot -i </dev/null >/dev/null 2>&1 || fail "making the Wine prefix failed"
  "${server[@]}" -w
}

# The server and the helper processes Wine starts with the first program
# would inherit that program's standard streams and hold its pipes open until
# the server ends. Started here, they hold /dev/null instead.
start_wine_server() {
  "${server[@]}" -p </dev/null >/dev/null 2>&1
  "${wine[@]}" wineboot </dev/null >/dev/null 2>&1 || fail "starting Wine failed"
}

stop_wine_server() {
  if ((${#server[@]})); then
    "${server[@]}" -k >/dev/null 2>&1 || true
  fi
}

# run_suite BUILD-DIR ROUTE: the status of the suite. The build's constants
# are exported already (export_build_constants).
run_suite() {
  local build_dir=$1 route=$2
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
