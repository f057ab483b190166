#!/usr/bin/env bash
# Install what the build and the tests need, build everything, run every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Outside checkers the tests call: tools we did not write.
TEST_PACKAGES=(
    python3 sqlite3 poppler-utils qpdf oathtool argon2
    python3-openpyxl python3-icalendar python3-jwt python3-aiosmtpd
    zbar-tools curl xauth xvfb libreoffice-calc-nogui
)

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_and_build
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 600 "$@"
