# Shared by run.sh and test.sh: install what is missing, configure, build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${QUELMONT_BUILD_DIR:-$ROOT/build}"

BUILD_PACKAGES=(
    build-essential cmake ninja-build ccache lld
    qt6-base-dev qt6-base-private-dev libqt6sql6-sqlite
    qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools qt6-translations-l10n
    libgl-dev fonts-dejavu-core fonts-liberation2 fonts-material-design-icons-iconfont zlib1g-dev
    pkg-config libsodium-dev libqrencode-dev libical-dev libcurl4-openssl-dev libxlsxwriter-dev
    libsimdjson-dev libzip-dev libmicrohttpd-dev libsqlite3-dev libssl-dev
)

install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What configure_and_build builds; empty means every target.
BUILD_TARGETS=()

configure_and_build() {
    local jobs
    jobs="$(nproc 2>/dev/null || echo 2)"
    if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    fi
    cmake --build "$BUILD_DIR" -j "$jobs" ${BUILD_TARGETS[@]+--target "${BUILD_TARGETS[@]}"}
}
