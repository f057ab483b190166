#!/usr/bin/env bash
# Install what the build needs, build, start the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${BUILD_PACKAGES[@]}"
# Only the program: tests and benchmarks are scripts/test.sh's business.
BUILD_TARGETS=(quelmont)
configure_and_build
exec "$BUILD_DIR/src/app/quelmont" "$@"
