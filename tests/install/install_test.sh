#!/bin/sh
# Installs the build into a temporary prefix and uses it the ways a user
# would: the README's demo.c through pkg-config, a CMake project through
# find_package, the installed command-line denoiser, and the README's
# Demo.java with the jar and -Djava.library.path.  Every part must report the
# same version as the installed header.
#
# Settings (environment):
#   WSJ_SOURCE_DIR     source tree (README.md, include/, the example spectrum)
#   WSJ_BUILD_DIR      build tree to install from
#   WSJ_WORK_DIR       scratch folder (emptied first)
#   WSJ_CMAKE WSJ_GENERATOR WSJ_CC WSJ_READELF WSJ_PKG_CONFIG
#   WSJ_LIBDIR         the build's CMAKE_INSTALL_LIBDIR
#   WSJ_STATIC         ON when the build makes the static library
#   WSJ_CLI            the build's wavelet-smooth (empty when not built)
#   WSJ_MAN_PAGE       the build's manual page wavelet-smooth.1 (empty when not made)
#   WSJ_IO             ON when the reader library libwavelet_smooth_io is built
#   WSJ_TOOLCHAIN_FILE toolchain file of a cross build (empty on the host)
#   WSJ_EMULATOR       runs the build's programs (empty on the host)
#   WSJ_JAVA WSJ_JAVAC JDK programs (empty when no jar is built)
set -u
work=$WSJ_WORK_DIR
prefix=$work/prefix
libdir=$prefix/$WSJ_LIBDIR
readme=$WSJ_SOURCE_DIR/README.md
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
unset LD_LIBRARY_PATH
failed=0
bad() { failed=$((failed + 1)); echo "FAILED: $*"; }
run() { $WSJ_EMULATOR "$@"; }

# The fenced code block after the README line "Save as `NAME`:".
snippet() {
  awk -v marker="Save as \`$1\`:" '
    $0 == marker { after = 1; next }
    after && !inside && /^```/ { inside = 1; next }
    after && !inside && /^ *$/ { next }
    inside && /^```/ { exit }
    inside { print; next }
    after { exit }' "$readme"
}

needed() { "$WSJ_READELF" -d -W "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

# --- Install, and exactly the expected files.
"$WSJ_CMAKE" --install "$WSJ_BUILD_DIR" --prefix "$prefix" >install.log 2>&1 ||
  { cat install.log; echo "FAILED: cmake --install"; exit 1; }

version_part() {
  sed -n "s/^#define RAMAN_DENOISE_VERSION_$1 \([0-9][0-9]*\)\$/\1/p" \
    "$prefix/include/wavelet_smooth_jni/version.h"
}
major=$(version_part MAJOR)
version=$major.$(version_part MINOR).$(version_part PATCH)
case $version in
  [0-9]*.[0-9]*.[0-9]*) ;;
  *) echo "FAILED: no version in the installed version.h"; exit 1 ;;
esac

{
  (cd "$WSJ_SOURCE_DIR" && find include -name '*.h')
  lib=$WSJ_LIBDIR/libwavelet_smooth_jni
  printf '%s\n' "$lib.so" "$lib.so.$major" "$lib.so.$version" \
    "$WSJ_LIBDIR/pkgconfig/wavelet_smooth_jni.pc" \
    "$WSJ_LIBDIR/cmake/wavelet_smooth_jni/wavelet_smooth_jniConfig.cmake" \
    "$WSJ_LIBDIR/cmake/wavelet_smooth_jni/wavelet_smooth_jniConfigVersion.cmake" \
    "$WSJ_LIBDIR/cmake/wavelet_smooth_jni/wavelet_smooth_jniTargets.cmake" \
    "$WSJ_LIBDIR/cmake/wavelet_smooth_jni/wavelet_smooth_jniTargets-CONFIG.cmake"
  [ -n "$WSJ_CLI" ] && echo bin/wavelet-smooth
  [ -n "$WSJ_MAN_PAGE" ] && echo share/man/man1/wavelet-smooth.1
  io=$WSJ_LIBDIR/libwavelet_smooth_io
  [ "$WSJ_IO" = ON ] && printf '%s\n' "$io.so" "$io.so.$major" "$io.so.$version"
  [ "$WSJ_STATIC" = ON ] && echo "$lib.a"
  [ -n "$WSJ_JAVA" ] && printf '%s\n' share/java/wavelet-smooth-jni.jar \
    "share/java/wavelet-smooth-jni-$version.jar"
} | sort > expected_files
(cd "$prefix" && find . ! -type d | sed 's|^\./||; s|Targets-[a-z]*\.cmake$|Targets-CONFIG.cmake|') |
  sort > installed_files
cmp -s expected_files installed_files ||
  bad "installed files differ from the expected ones (< missing, > extra):
$(diff expected_files installed_files | grep '^[<>]')"
[ -L "$libdir/libwavelet_smooth_jni.so" ] && [ -L "$libdir/libwavelet_smooth_jni.so.$major" ] &&
  [ "$libdir/libwavelet_smooth_jni.so" -ef "$libdir/libwavelet_smooth_jni.so.$version" ] &&
  [ "$libdir/libwavelet_smooth_jni.so.$major" -ef "$libdir/libwavelet_smooth_jni.so.$version" ] ||
  bad "libwavelet_smooth_jni.so and .so.$major are not links to .so.$version"

# --- (a) The README's demo.c through pkg-config.
pkg_config() { PKG_CONFIG_LIBDIR=$libdir/pkgconfig "$WSJ_PKG_CONFIG" "$@"; }
[ "$(pkg_config --modversion wavelet_smooth_jni)" = "$version" ] || bad "pkg-config --modversion"
[ "$(pkg_config --variable=prefix wavelet_smooth_jni)" = "$prefix" ] ||
  bad "pkg-config prefix is $(pkg_config --variable=prefix wavelet_smooth_jni), not $prefix"
snippet demo.c > demo.c
[ -s demo.c ] || bad "README has no demo.c"
# shellcheck disable=SC2046  # the flags are meant to split
"$WSJ_CC" demo.c $(pkg_config --cflags --libs wavelet_smooth_jni) -o demo 2>demo.err ||
  bad "demo.c does not build with pkg-config's flags: $(cat demo.err)"
LD_LIBRARY_PATH=$libdir run ./demo >demo.out 2>&1 || bad "demo: $(cat demo.out)"
grep -q "^libwavelet_smooth_jni $version: band maximum [0-9.]*\$" demo.out ||
  bad "demo printed: $(cat demo.out)"
needed demo | grep -qx "libwavelet_smooth_jni.so.$major" ||
  bad "demo does not record libwavelet_smooth_jni.so.$major: $(needed demo | tr '\n' ' ')"
if [ "$WSJ_STATIC" = ON ]; then
  # A fully static program: pkg-config --static must name everything it needs.
  "$WSJ_CC" -static demo.c $(pkg_config --static --cflags --libs wavelet_smooth_jni) -o demo_static \
    2>demo_static.err || bad "static demo does not build: $(cat demo_static.err)"
  [ -z "$(needed demo_static)" ] || bad "static demo needs $(needed demo_static | tr '\n' ' ')"
  run ./demo_static >demo_static.out 2>&1 && cmp -s demo.out demo_static.out ||
    bad "static demo printed: $(cat demo_static.out)"
fi

# --- (b) A CMake project through find_package and the imported targets.
consumer() {  # consumer BUILD_DIR REQUESTED_VERSION
  set -- "$1" "-DWSJ_REQUEST=$2" -G "$WSJ_GENERATOR"
  if [ -n "$WSJ_TOOLCHAIN_FILE" ]; then
    # A cross toolchain searches its sysroot only; point at the package.
    set -- "$@" "-DCMAKE_TOOLCHAIN_FILE=$WSJ_TOOLCHAIN_FILE" \
      "-Dwavelet_smooth_jni_DIR=$libdir/cmake/wavelet_smooth_jni"
  else
    set -- "$@" "-DCMAKE_C_COMPILER=$WSJ_CC" "-DCMAKE_PREFIX_PATH=$prefix"
  fi
  build=$1
  shift
  "$WSJ_CMAKE" -S "$WSJ_SOURCE_DIR/tests/install/consumer" -B "$build" "$@" >"$build.log" 2>&1
}
# An older minor of the same major is satisfied; another major is not.
if consumer consumer "$major.0" && "$WSJ_CMAKE" --build consumer >>consumer.log 2>&1; then
  run consumer/consumer_shared >consumer.out 2>&1 || bad "consumer_shared: $(cat consumer.out)"
  grep -q "^$version [0-9a-f]\{16\}\$" consumer.out || bad "consumer_shared printed: $(cat consumer.out)"
  if [ "$WSJ_STATIC" = ON ]; then
    [ -z "$(needed consumer/consumer_static | grep wavelet_smooth_jni)" ] ||
      bad "consumer_static is linked to the shared library"
    run consumer/consumer_static >consumer_static.out 2>&1 && cmp -s consumer.out consumer_static.out ||
      bad "consumer_static printed: $(cat consumer_static.out), shared: $(cat consumer.out)"
  fi
else
  bad "CMake consumer asking for $major.0: $(tail -20 consumer.log)"
fi
other_majors=$((major + 1))
[ "$major" -gt 0 ] && other_majors="$other_majors $((major - 1))"
for other in $other_majors; do
  if consumer "consumer_major_$other" "$other.0"; then
    bad "find_package accepted a request for $other.0 from release $version"
  else
    grep -q 'compatible with requested version' "consumer_major_$other.log" ||
      bad "request for $other.0 refused for another reason: $(tail -20 "consumer_major_$other.log")"
  fi
done

# --- (c) The installed command-line denoiser, from its place and moved.
if [ -n "$WSJ_CLI" ]; then
  cli=$prefix/bin/wavelet-smooth
  cat >version.expected <<EOF
wavelet-smooth $version
libwavelet_smooth_jni $version
libwavelet_smooth_io $version
EOF
  run "$cli" --version >version.out 2>&1 && cmp -s version.expected version.out ||
    bad "wavelet-smooth --version printed: $(cat version.out)"
  runpath=$("$WSJ_READELF" -d -W "$cli" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  # shellcheck disable=SC2016  # $ORIGIN is the loader's, not the shell's
  [ "$runpath" = '$ORIGIN/../'"$WSJ_LIBDIR" ] ||
    bad "wavelet-smooth run path is '$runpath', not \$ORIGIN/../$WSJ_LIBDIR"
  example=$WSJ_SOURCE_DIR/data/example/raman_example.csv
  run "$cli" "$example" >installed_cli.out 2>&1 || bad "installed wavelet-smooth: $(cat installed_cli.out)"
  run "$WSJ_CLI" "$example" >build_cli.out 2>&1
  cmp -s build_cli.out installed_cli.out || bad "installed and built wavelet-smooth differ"
  cp -a "$prefix" moved
  run moved/bin/wavelet-smooth --version >moved_version.out 2>&1 && cmp -s version.expected moved_version.out ||
    bad "moved wavelet-smooth --version printed: $(cat moved_version.out)"
else
  echo "skipped: command-line denoiser (not in this build)"
fi

# --- (d) The manual page: found by man through MANPATH (as under /usr/local
# without it), well-formed, and naming every option of --help.
if [ -n "$WSJ_MAN_PAGE" ]; then
  page=$prefix/share/man/man1/wavelet-smooth.1
  if command -v man >/dev/null 2>&1; then
    [ "$(MANPATH=$prefix/share/man man -w wavelet-smooth 2>&1)" = "$page" ] ||
      bad "man -w wavelet-smooth with MANPATH=$prefix/share/man: $(MANPATH=$prefix/share/man man -w wavelet-smooth 2>&1)"
  fi
  if command -v groff >/dev/null 2>&1; then
    groff -man -Tutf8 -ww -z "$page" >man_check.out 2>&1 && [ ! -s man_check.out ] ||
      bad "groff reports on wavelet-smooth.1: $(cat man_check.out)"
    groff -man -Tascii -P-c -P-b -P-u "$page" 2>/dev/null >man.txt
    run "$WSJ_CLI" --help | grep -o '^ *-[-a-z]*\(, --[-a-z]*\)\?' | grep -o -- '--\?[a-z][-a-z]*' | sort -u >help_options
    for option in $(cat help_options); do
      grep -q -- "$option" man.txt || bad "wavelet-smooth.1 does not name $option"
    done
  fi
else
  echo "skipped: manual page (not made in this build)"
fi

# --- (e) The README's Demo.java with the installed jar and library.
if [ -n "$WSJ_JAVA" ]; then
  mkdir java && snippet Demo.java > java/Demo.java
  [ -s java/Demo.java ] || bad "README has no Demo.java"
  jar=$prefix/share/java/wavelet-smooth-jni.jar
  (cd java && "$WSJ_JAVAC" -cp "$jar" Demo.java) >javac.out 2>&1 || bad "javac Demo.java: $(cat javac.out)"
  (cd java && "$WSJ_JAVA" -cp "$jar:." -Djava.library.path="$libdir" Demo) >java.out 2>&1 ||
    bad "java Demo: $(cat java.out)"
  grep -q '^band maximum [0-9.]*$' java.out || bad "java Demo printed: $(cat java.out)"
else
  echo "skipped: Java (no jar in this build)"
fi

[ $failed -eq 0 ] && echo "ok: installed $version to a prefix and used it"
exit $((failed > 0))
