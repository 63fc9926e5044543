# Sourced by the scripts that install what they need: one way to install
# Debian packages, each only when it is missing, with at most one
# `apt-get update` per script run.
#   ensure_packages [APT-OPTION...] PACKAGE...
# Options (words starting with "-") go to apt-get install. Packages of another
# architecture are named as usual (wine32:i386).

ensure_packages() {
  local options=() missing=() word
  for word in "$@"; do
    if [[ $word == -* ]]; then
      options+=("$word")
    elif ! dpkg-query -W -f '${Status}' "$word" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$word")
    fi
  done
  ((${#missing[@]})) || return 0
  echo "installing ${missing[*]}" >&2
  # One script at a time (CI runs some side by side): apt-get update does not
  # wait for another's lock on the lists as install waits for dpkg's.
  local lock
  exec {lock}>/run/lock/search-driver-packages
  flock "$lock"
  if [[ -z ${packages_list_updated:-} ]]; then
    apt-get update -o DPkg::Lock::Timeout=900
    packages_list_updated=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -o DPkg::Lock::Timeout=900 "${options[@]}" "${missing[@]}"
  exec {lock}>&-
}
