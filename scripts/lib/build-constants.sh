# Sourced by the scripts that run tests/process without CTest: exports what
# the build hands to the tests (process-tests.env), as CTest would.
#   export_build_constants BUILD-DIR

export_build_constants() {
  local file=$1/process-tests.env
  if [[ ! -f $file ]]; then
    echo "no $file: configure that build folder first" >&2
    return 1
  fi
  set -a
  # shellcheck source=/dev/null
  source "$file"
  set +a
}
