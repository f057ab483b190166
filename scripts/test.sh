#!/usr/bin/env bash
# Install what the build and the tests need, build everything, run every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Outside checkers the tests call: tools we did not write.
TEST_PACKAGES=(
    python3 sqlite3 sqlite3-tools poppler-utils qpdf oathtool argon2 jq
    python3-openpyxl python3-icalendar python3-jwt python3-oauthlib python3-aiosmtpd
    zbar-tools curl xauth xvfb libreoffice-calc-nogui openssl tidy nodejs iproute2 imagemagick xxd
    chromium
)

# npm checkers, installed into the build tree where the tests look for them.
NPM_TEST_PACKAGES=(mt940-js@1.0.0 tslib@2 @apidevtools/swagger-parser@10.1.1 csv-parse@5.6.0)

install_npm_tools() {
    # A Node.js from outside Debian brings its own npm, which Debian's npm
    # package cannot be installed beside; ask for the package only when
    # there is no npm at all.
    command -v npm >/dev/null 2>&1 || install_missing npm
    mkdir -p "$BUILD_DIR/node-tools"
    npm install --no-audit --no-fund --prefix "$BUILD_DIR/node-tools" "${NPM_TEST_PACKAGES[@]}"
}

# The checkers are fetched while the build runs, which mostly waits for the
# compiler; their output goes to a log that is shown when they fail.
TOOLS_LOG=""
TOOLS_PID=""
start_test_tools() {
    mkdir -p "$BUILD_DIR"
    TOOLS_LOG="$BUILD_DIR/test-tools.log"
    ( install_missing "$@" && install_npm_tools ) >"$TOOLS_LOG" 2>&1 &
    TOOLS_PID=$!
}
wait_for_test_tools() {
    if ! wait "$TOOLS_PID"; then
        cat "$TOOLS_LOG" >&2
        echo "The test tools could not be installed (log: $TOOLS_LOG)." >&2
        exit 1
    fi
}

# --sanitize: a second build with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder, and the same tests on it.
# llvm puts llvm-symbolizer on PATH, so the reports name files and lines.
SANITIZE_PACKAGES=(clang-14 libclang-rt-14-dev llvm)

# --thread: a third build with ThreadSanitizer of just the tests that drive
# our code from several threads at once (labelled "thread"), and those on it.
# Each class there is a program of its own, so only those are built.
THREAD_TEST_TARGETS=(TestUserManager)

if [ "${1:-}" = "--thread" ]; then
    shift
    BUILD_DIR="${QUELMONT_THREAD_BUILD_DIR:-$ROOT/build-tsan}"
    BUILD_TARGETS=("${THREAD_TEST_TARGETS[@]}")
    install_missing "${BUILD_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
    configure_and_build -DCMAKE_CXX_COMPILER=clang++-14 -DQUELMONT_SANITIZE_THREAD=ON -DQUELMONT_BUILD_BENCH=OFF \
        -DQUELMONT_DEBUG_INFO=OFF -DQUELMONT_TEST_PROGRAM_PER_FOLDER=OFF
    cd "$BUILD_DIR"
    exec ctest --output-on-failure --timeout 600 --no-tests=error -L thread "$@"
elif [ "${1:-}" = "--sanitize" ]; then
    shift
    BUILD_DIR="${QUELMONT_SANITIZE_BUILD_DIR:-$ROOT/build-asan}"
    install_missing "${BUILD_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
    start_test_tools "${TEST_PACKAGES[@]}"
    configure_and_build -DCMAKE_CXX_COMPILER=clang++-14 -DQUELMONT_SANITIZE=ON -DQUELMONT_BUILD_BENCH=OFF \
        -DQUELMONT_DEBUG_INFO=OFF
else
    install_missing "${BUILD_PACKAGES[@]}"
    start_test_tools "${TEST_PACKAGES[@]}"
    configure_and_build -DQUELMONT_DEBUG_INFO=OFF
fi
wait_for_test_tools
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600 --no-tests=error "$@"
