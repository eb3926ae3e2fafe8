#!/usr/bin/env bash
# Builds the Debian package of the suite: build-pkg/mrs-suite_VERSION_ARCH.deb (its path is the
# last line printed). With --check, also unpacks it into a temporary root and checks it
# (scripts/check_package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=build-pkg
# Installed under /usr, where the libraries need no run path.
# -O2 as the other builds (GCC 12 gives false -Wrestrict warnings on std::string at -O3).
cmake -S . -B "$dir" -G Ninja -DMRS_WERROR=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
      "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_SKIP_INSTALL_RPATH=ON -DMRS_BUILD_TESTS=OFF -DMRS_BUILD_BENCH=OFF \
      > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir"
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB > cpack.log 2>&1) || { cat "$dir/cpack.log"; exit 1; }
deb=$(ls "$dir"/*.deb)
if [ "${1:-}" = "--check" ]; then
  scripts/check_package.sh "$deb"
fi
echo "$deb"
