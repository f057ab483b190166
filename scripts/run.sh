#!/usr/bin/env bash
# Install what the build needs, build, start the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing "${BUILD_PACKAGES[@]}"
configure_and_build
exec "$BUILD_DIR/src/app/quelmont" "$@"
