#!/usr/bin/env bash
# Builds the Debian package of the suite: build-pkg/mrs-suite_VERSION_ARCH.deb (its path is the
# last line printed; the build's progress goes to the error stream). With --check, also
# unpacks it into a temporary root and checks it there (scripts/check_package.sh), lintian
# included. Build jobs: MRS_JOBS, or one per processor of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
dir=build-pkg
jobs=${MRS_JOBS:-$(nproc)}
# The distribution's compiler and linker flags, hardening included (fortified functions,
# stack protector, read-only relocations bound at load).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# Installed under /usr, where the libraries need no run path. The build type adds nothing:
# the optimisation is dpkg-buildflags' -O2 (GCC 12 gives false -Wrestrict warnings on
# std::string at -O3), with NDEBUG.
echo "package: configuring $dir" >&2
cmake -S . -B "$dir" -G Ninja -DMRS_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
      "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cxxflags" \
      "-DCMAKE_C_FLAGS_RELEASE=-DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG" \
      "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" \
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_RPATH=ON -DMRS_BUILD_TESTS=OFF \
      -DMRS_BUILD_BENCH=OFF > "$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log" >&2; echo "package: configuring $dir failed" >&2; exit 1; }
echo "package: building $dir with $jobs jobs" >&2
cmake --build "$dir" -j "$jobs" >&2 || { echo "package: the build in $dir failed" >&2; exit 1; }
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB > cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; exit 1; }
deb=$(ls "$dir"/*.deb)

# The packaging tool adds postinst and postrm scripts that call ldconfig for a library in
# /usr/lib; the package's ldconfig trigger does that already, and a postrm would keep the
# removed package in the state "config-files". Both scripts go; the package is rebuilt from
# its own unpacked tree.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -R "$deb" "$tree/pkg"
rm -f "$tree/pkg/DEBIAN/postinst" "$tree/pkg/DEBIAN/postrm"
dpkg-deb --root-owner-group -Zxz --build "$tree/pkg" "$deb" > /dev/null

if [ "${1:-}" = "--check" ]; then
  scripts/check_package.sh "$deb" >&2
fi
echo "$deb"
