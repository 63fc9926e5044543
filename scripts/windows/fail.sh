# shellcheck shell=bash
# Sourced by scripts/test-windows and by each file of scripts/windows/ that
# gives up on the run: how it gives up.
#   fail MESSAGE          the run failed (status 1)
#   usage_error MESSAGE   it was asked for something it does not do (status 2)

fail() {
  echo "test-windows: $*" >&2
  exit 1
}

usage_error() {
  echo "test-windows: $*" >&2
  exit 2
}
