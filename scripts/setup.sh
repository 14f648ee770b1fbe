# Sourced by ./run and ./test: installs what the build needs on Debian and configures build/.
# Installs only when something is missing; when not root it prints the command to run instead.

UCP_PACKAGES=(cmake ninja-build g++ pkg-config libpugixml-dev libcli11-dev libgtest-dev libgmock-dev
  qt6-base-dev libzip-dev libabsl-dev libgraphviz-dev qt6-svg-dev
  # The browser test of the HTML site; a font with Arial's widths, by which diagrams are measured.
  chromium chromium-driver python3-selenium fonts-liberation2)
# The window's test on a real X server, driven by clicks and keys (tests/main_window).
UCP_PACKAGES+=(xvfb xdotool)

# The formatter whose output the tree is checked against (scripts/check-format.sh): one version,
# since another formats some constructs differently.
UCP_CLANG_FORMAT=clang-format-14
UCP_CLANG_FORMAT_PACKAGE=clang-format-14

ucp_missing_packages() {
  local missing=() package
  for package in "${UCP_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  echo "${missing[@]}"
}

ucp_install_packages() {
  local missing
  missing=$(ucp_missing_packages)
  [[ -z $missing ]] && return 0
  local command="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing"
  if [[ $(id -u) != 0 ]]; then
    echo "These packages are missing: $missing"
    echo "Install them as root, then run this again:"
    echo "  sudo sh -c '$command'"
    return 1
  fi
  echo "Installing: $missing"
  sh -c "$command"
}

# ucp_configure BUILD_DIR [extra cmake arguments...]
ucp_configure() {
  local dir=$1
  shift
  local werror=OFF
  [[ ${CI:-} == true ]] && werror=ON
  cmake -S "$UCP_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUCP_WERROR=$werror "$@"
}
