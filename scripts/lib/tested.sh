# Sourced by the scripts that run a whole suite on a program that ships, and
# by scripts/release: the record of which program files passed which suite.
# A record is a file in the tested folder named by the program file's SHA-256,
# holding one line per kind of release (linux-x86_64, windows-i686, ...) whose
# whole suite that exact file passed. The folder is build-tested/ in the clone,
# or SEARCH_DRIVER_TESTED_DIR.
#   record_tested KIND PROGRAM   after KIND's suite passed on PROGRAM (refused
#                                when the suite was let skip tests for want of
#                                a tool: SEARCH_DRIVER_MISSING_TOOLS=skip)
#   was_tested KIND PROGRAM      status 0 when KIND's suite passed that file

tested_record() { # tested_record PROGRAM: the record's path
  local digest
  digest=$(sha256sum <"$1") || return 1
  echo "$(realpath -m "${SEARCH_DRIVER_TESTED_DIR:-build-tested}")/${digest%% *}"
}

record_tested() {
  local kind=$1 record
  if [[ ${SEARCH_DRIVER_MISSING_TOOLS:-} == skip ]]; then
    echo "not recorded as tested: SEARCH_DRIVER_MISSING_TOOLS=skip let tests skip for want of a tool" >&2
    return 1
  fi
  record=$(tested_record "$2") || return 1
  mkdir -p "$(dirname "$record")"
  grep -qxF "$kind" "$record" 2>/dev/null || echo "$kind" >>"$record"
}

was_tested() {
  local kind=$1 record
  record=$(tested_record "$2") || return 1
  grep -qxF "$kind" "$record" 2>/dev/null
}
