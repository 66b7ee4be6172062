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
  libcap2-bin # setcap: the tests give a copy of the stand-in core the capability the tunnel needs
  ccache # every build goes through it: CI builds the suite three ways, and the machine keeps the cache
  tor-geoipdb # /usr/share/tor/geoip and geoip6: the build compiles China's IP ranges into geoip-cn.srs
  iproute2 # ip: test_network_reach makes links and routes in network namespaces of its own
  dbus-daemon # test_tunnel_service runs the tunnel service on a bus of its own
  clang-format) # the format check of the changed files
# The Windows build: MinGW-w64 with POSIX threads, its zlib, the host Qt tools of the same
# version as the Windows Qt (6.4.2), Wine to run the result, NSIS to make its installer.
WINDOWS_PACKAGES=(gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools nlohmann-json3-dev
  cmake ninja-build pkg-config xz-utils wine wine64 nsis ccache
  g++ zlib1g-dev tor-geoipdb) # velka-srs, built for this machine, compiles the rule sets (geoip-cn.srs from tor-geoipdb)
# Where scripts/windows-toolchain puts the Windows build of the stack, and the folder of builds.
WIN_PREFIX=/opt/velka-win
WIN_TOOLCHAIN_FILE="$WIN_PREFIX/share/velka-win/toolchain-mingw-w64-x86_64.cmake"
WIN_BUILD_DIR="${VELKA_WIN_BUILD_DIR:-$ROOT/build-windows}"
# Making and checking the Debian package: dpkg-shlibdeps, the desktop entry and AppStream checks,
# lintian, getcap (no file may carry capabilities), xmllint for the bus policy and the polkit
# action, systemd-analyze for the service's unit.
PACKAGE_TOOLS=(dpkg-dev desktop-file-utils appstream lintian libcap2-bin libxml2-utils systemd)
# The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang)
# The start figures of scripts/bench: a real X server without a screen, and xdotool to press
# the connect button as a user does.
BENCH_PACKAGES=(xvfb xdotool openbox)

step() { printf '\n==> %s\n' "$*"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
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
# The C++ files changed since VELKA_FORMAT_BASE (default: the commit before HEAD), with what is
# not committed yet, formatted as .clang-format says: clang-format --dry-run --Werror on each.
check_format() {
  local base="${VELKA_FORMAT_BASE:-HEAD~1}" files=()
  git -C "$ROOT" rev-parse --verify -q "$base" >/dev/null || base="$(git -C "$ROOT" hash-object -t tree /dev/null)"
  while IFS= read -r f; do
    [ -f "$ROOT/$f" ] && files+=("$ROOT/$f")
  done < <({ git -C "$ROOT" diff --name-only "$base" -- '*.cpp' '*.h'; git -C "$ROOT" ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
  [ "${#files[@]}" -eq 0 ] && return 0
  clang-format --dry-run --Werror "${files[@]}"
}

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

# The DLLs that the given Windows programs and DLLs need, and those need in turn, found in the
# toolchain and MinGW's runtime; one path a line. An import found in neither is a Windows
# system DLL.
WIN_DLL_SEARCH=("$WIN_PREFIX/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib /usr/x86_64-w64-mingw32/bin)
win_imports() { x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print $3 }'; }
win_find_dll() {
  local dir
  for dir in "${WIN_DLL_SEARCH[@]}"; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
  done
  return 1
}
win_dll_closure() {
  local queue=("$@") file dll key src
  declare -A seen=()
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}; queue=("${queue[@]:1}")
    while read -r dll; do
      key=${dll,,}
      [ -n "${seen[$key]:-}" ] && continue
      seen[$key]=1
      if src=$(win_find_dll "$dll"); then
        echo "$src"
        queue+=("$src")
      fi
    done < <(win_imports "$file")
  done
}
# Qt's plugins that the client loads, as they lie under the toolchain's plugins/ and beside the
# client, and the DLLs that they load at run time rather than import. TLS is OpenSSL's, as on
# Linux (the client links its libcrypto anyway), which Qt prefers when libssl loads; on Windows
# it takes the system's trusted roots from the certificate store as it meets them. Schannel
# stays beside it as the fallback.
WIN_PLUGINS=(platforms/qwindows.dll platforms/qoffscreen.dll tls/qopensslbackend.dll tls/qschannelbackend.dll
  tls/qcertonlybackend.dll imageformats/qsvg.dll imageformats/qico.dll iconengines/qsvgicon.dll styles/qwindowsvistastyle.dll)
WIN_LOADED_DLLS=(libssl-3-x64.dll)

# The Wine prefix of the Windows build, made once (about a minute), as scripts/wine-run uses it.
win_prefix_ready() {
  export WINEPREFIX="${WINEPREFIX:-$WIN_BUILD_DIR/wineprefix}" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Whatever an earlier run left in it ends first (Wine's console hosts can outlive their programs).
  wineserver -k 2>/dev/null || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    timeout 300 wineserver -w || true
  fi
}

# The simulator of the Linux build, built if it is not there yet.
native_simulator() {
  local sim="$BUILD_DIR/tools/service-sim/service-sim"
  if [ ! -x "$sim" ]; then
    ensure_packages "${PACKAGES[@]}"
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja >/dev/null || fail "cmake configure"
    ninja -C "$BUILD_DIR" service-sim >/dev/null || fail "building the simulator"
  fi
  echo "$sim"
}

# Starts the simulator of the Linux build on a free loopback port, its TLS files (ca.pem among
# them) in the folder $1 and its log in the file $2; sets SIM_URL and SIM_PID.
start_simulator() {
  local sim line
  sim=$(native_simulator)
  coproc SIMPROC { "$sim" --port 0 --tls-dir "$1" 2>"$2"; }
  SIM_PID=$SIMPROC_PID
  read -r -t 30 line <&"${SIMPROC[0]}" || fail "the simulator did not start (see $2)"
  SIM_URL="${line#listening on }"
}

# Starts the Windows client exe (a Windows path, or a Unix one that Wine maps) under Wine
# against the simulator running natively, waits until its profile holds a signed-in device
# (sealed), then ends it. Logs in folder.
win_client_signs_in() {
  local exe=$1 folder=$2 profile i
  # The profile is JSON text inside the store's JSON: a sealed token once the device is signed in.
  local signed_in='\\"token\\":\\"sealed:v1:'
  rm -rf "$folder" && mkdir -p "$folder/tls"
  win_prefix_ready
  profile="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/velka/preferences.json"
  rm -f "$profile"
  start_simulator "$folder/tls" "$folder/service-sim.log"
  local ca="Z:$folder/tls/ca.pem" # Qt on Windows takes / as well
  QT_QPA_PLATFORM=offscreen "$ROOT/scripts/wine-run" "$exe" --api-base-url "$SIM_URL" --ca-file "$ca" >"$folder/client.log" 2>&1 &
  local client=$!
  for i in $(seq 1 180); do
    grep -q "$signed_in" "$profile" 2>/dev/null && break
    kill -0 "$client" 2>/dev/null || break
    sleep 1
  done
  local signed=0
  grep -q "$signed_in" "$profile" 2>/dev/null && signed=1
  wineserver -k 2>/dev/null || true
  wait "$client" 2>/dev/null || true
  kill "$SIM_PID" 2>/dev/null || true
  wait "$SIM_PID" 2>/dev/null || true
  if [ $signed -ne 1 ]; then
    tail -20 "$folder/client.log" >&2
    fail "the client under Wine did not sign in (logs in $folder)"
  fi
  cp "$profile" "$folder/preferences.json"
}
