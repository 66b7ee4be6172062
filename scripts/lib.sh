# Shared by the scripts in this folder: progress lines, failing with a clear message, and
# installing what is missing from Debian's packages.

set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${VELKA_BUILD_DIR:-$ROOT/build}"

# Everything the client, its tests and its tools need, from Debian 12.
PACKAGES=(g++ cmake ninja-build pkg-config openssl qt6-base-dev qt6-svg-dev qt6-httpserver-dev
  qt6-websockets-dev qt6-tools-dev qt6-l10n-tools qcoro-qt6-dev nlohmann-json3-dev libssl-dev
  zlib1g-dev libqrencode-dev iso-flags-svg libbenchmark-dev
  zbar-tools # zbarimg: the tests read the invitation QR code back with it
  fonts-wqy-microhei # a Chinese font, for the Chinese interface under the offscreen platform
  libcap2-bin) # setcap: the tests give a copy of the stand-in core the capability the tunnel needs
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix)
# Making and checking the Debian package: dpkg-shlibdeps, the desktop entry and AppStream checks,
# lintian, and setcap/getcap to try the postinst.
PACKAGE_TOOLS=(dpkg-dev desktop-file-utils appstream lintian libcap2-bin)
# The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang)
# The start figures of scripts/bench: a real X server without a screen, and xdotool to press
# the connect button as a user does.
BENCH_PACKAGES=(xvfb xdotool)

step() { printf '\n==> %s\n' "$*"; }
fail() { printf '\nFAILED: %s\n' "$*" >&2; exit 1; }

ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  step "Installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq || fail "apt-get update"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null || fail "apt-get install ${missing[*]}"
}

# The tunnel needs CAP_NET_ADMIN, and the client checks for it before it connects. Root's client
# passes as it is; otherwise the build's core (the stand-in) gets the capabilities as the package
# gives them to an installed core. A build writes the file anew, so this follows every build.
give_core_capabilities() {
  local core="$BUILD_DIR/data/resources/assets/bin/velka_core"
  [ "$(id -u)" -eq 0 ] && return 0
  [ -x "$core" ] || return 0
  /usr/sbin/getcap "$core" 2>/dev/null | grep -q cap_net_admin && return 0
  step "Giving $core the tunnel's capabilities (sudo setcap)"
  sudo setcap cap_net_admin,cap_net_bind_service+ep "$core"
}

configure_and_build() {
  step "Configuring ($BUILD_DIR)"
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@" >/dev/null || fail "cmake configure"
  step "Building"
  ninja -C "$BUILD_DIR" || fail "build"
}
