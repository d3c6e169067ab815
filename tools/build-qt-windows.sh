#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows with MinGW-w64 (posix threads), everything
# the program links besides the system's own DLLs: a static Qt 6 from Debian's
# qt6-base source (with Debian's native Qt as host tools), and static uchardet,
# libxml2, SQLite, ICU and GoogleTest. Sources come from Debian's archive only
# (apt-get source), at the versions the Linux build uses, so both builds link
# the same code. The result is a cache outside the clone:
#
#   $TAVORIN_WINDOWS_CACHE (default ~/.cache/tavorin-windows)
#     qt/       Qt (with translations/qtbase_ja.qm from qt6-translations-l10n)
#     deps/     the libraries, googletest included
#     stamps/   one per part: source version, compiler, options; a part whose
#               stamp matches is not built again
#     logs/     one log per step, and times.txt
#
# Usage: tools/build-qt-windows.sh [PART...]   (PART: qt uchardet libxml2
#        sqlite icu googletest; all when none is given)
#   JOBS=N   parallel jobs (default: the number of processors)
# Prints the cache's path on its last line.

# Read whole before anything runs: bash reads a script as it goes, and one
# edited during its hour-long build would go on at the same byte offset of
# the new text.
{
set -euo pipefail
SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)

ALL_PARTS=(qt uchardet libxml2 sqlite icu googletest)
PARTS=("$@")
((${#PARTS[@]} > 0)) || PARTS=("${ALL_PARTS[@]}")
for part in "${PARTS[@]}"; do
    [[ " ${ALL_PARTS[*]} " == *" $part "* ]] || {
        echo "Unknown part: $part (known: ${ALL_PARTS[*]})" >&2
        exit 2
    }
done

CACHE=${TAVORIN_WINDOWS_CACHE:-$HOME/.cache/tavorin-windows}
JOBS=${JOBS:-$(nproc)}
TRIPLE=x86_64-w64-mingw32
CC_W=$TRIPLE-gcc-posix
CXX_W=$TRIPLE-g++-posix
TOOLCHAIN=$SOURCE_DIR/cmake/mingw-w64-x86_64.cmake
# The flags every Windows object is compiled with, from the toolchain file:
# the CMake parts get them from there, SQLite and ICU from here.
MINGW_FLAGS=$(sed -n 's/^set(TAVORIN_MINGW_FLAGS "\(.*\)")$/\1/p' "$TOOLCHAIN")
[[ -n $MINGW_FLAGS ]] || {
    echo "No TAVORIN_MINGW_FLAGS in $TOOLCHAIN" >&2
    exit 1
}
mkdir -p "$CACHE"
CACHE=$(cd "$CACHE" && pwd)
QT_PREFIX=$CACHE/qt
DEPS_PREFIX=$CACHE/deps
LOGS=$CACHE/logs
STAMPS=$CACHE/stamps
WORK=$CACHE/work
mkdir -p "$LOGS" "$STAMPS" "$WORK"
# One run at a time per cache: a second would build into the same trees.
exec 9>"$CACHE/.lock"
if ! flock -n 9; then
    echo "Waiting for another build in $CACHE ..."
    flock 9
fi
TIMES=$LOGS/times.txt

SUDO=()
[[ $(id -u) -eq 0 ]] || SUDO=(sudo)
apt_get() { "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

# Packages: the cross compiler, Wine to run what it builds, the tools that
# fetch and unpack Debian sources and build them, Debian's Qt as host tools,
# the -dev packages whose versions choose the sources, and the translations.
PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev build-essential cmake ninja-build
    make perl python3 tcl qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libgtest-dev libuchardet-dev libxml2-dev libsqlite3-dev libicu-dev)
"$SOURCE_DIR/tools/deps.sh" "${PACKAGES[@]}"

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# Runs one step with its output to logs/PART-STEP.log and records its time.
# On failure shows the end of the log.
step() {
    local part=$1 name=$2
    shift 2
    local log=$LOGS/$part-$name.log start
    start=$(now)
    printf '  %-10s %-10s ... ' "$part" "$name"
    if "$@" >"$log" 2>&1; then
        local t
        t=$(elapsed "$start")
        printf '%6s s\n' "$t"
        printf '%s %s %s s (-j%s)\n' "$part" "$name" "$t" "$JOBS" >>"$TIMES"
    else
        echo "FAILED (log: $log)"
        tail -n 40 "$log" >&2
        exit 1
    fi
}

# ninja once stopped with "posix_spawn: No such file or directory" on a
# loaded machine, and a restart finished: retry once on that message only.
ninja_build() {
    local dir=$1 out
    out=$(mktemp)
    if ninja -C "$dir" -j"$JOBS" 2>&1 | tee "$out"; then
        rm -f "$out"
        return 0
    fi
    if grep -q 'posix_spawn: No such file or directory' "$out"; then
        rm -f "$out"
        echo "ninja: posix_spawn failed; running it once more"
        ninja -C "$dir" -j"$JOBS"
        return
    fi
    rm -f "$out"
    return 1
}

# The version of a source package the Linux build uses: that of one of its
# installed binary packages.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# apt-get source needs deb-src entries. When no deb-src entry is enabled, add
# one for each Debian archive and suite that the machine's deb entries name
# (deb822 .sources and one-line .list files alike).
ensure_deb_src() {
    local files=() f
    [[ -f /etc/apt/sources.list ]] && files+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] && files+=("$f")
    done
    if grep -qsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' "${files[@]}"; then
        return 0
    fi
    local codename out=/etc/apt/sources.list.d/tavorin-deb-src.sources
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    {
        for f in "${files[@]}"; do
            case $f in
            *.sources)
                # Copy each enabled deb stanza of Debian's archive as deb-src.
                awk -v codename="$codename" '
                    function flush() {
                        if (types ~ /(^| )deb( |$)/ && uris ~ /\/debian(-security)?\/?( |$)/ &&
                            suites ~ ("(^| )" codename) && enabled != "no") {
                            print "Types: deb-src"; print "URIs:" uris; print "Suites:" suites
                            print "Components:" comps
                            if (signed != "") print "Signed-By:" signed
                            print ""
                        }
                        types = uris = suites = comps = signed = enabled = ""
                    }
                    /^[[:space:]]*$/ { flush(); next }
                    /^#/ { next }
                    /^Types:/ { sub(/^Types:[[:space:]]*/, ""); types = $0; next }
                    /^URIs:/ { sub(/^URIs:/, ""); uris = $0; next }
                    /^Suites:/ { sub(/^Suites:/, ""); suites = $0; next }
                    /^Components:/ { sub(/^Components:/, ""); comps = $0; next }
                    /^Signed-By:/ { sub(/^Signed-By:/, ""); signed = $0; next }
                    /^Enabled:/ { enabled = tolower($2); next }
                    END { flush() }' "$f"
                ;;
            *)
                awk -v codename="$codename" '
                    $1 == "deb" {
                        line = $0; sub(/^deb/, "deb-src", line)
                        if (line ~ /\/debian(-security)?\/? / && line ~ (" " codename)) print line
                    }' "$f" | sed 's/^/# one-line: /'
                ;;
            esac
        done
    } >"$out.tmp"
    # One-line entries cannot sit in a .sources file: move them to a .list.
    grep '^# one-line: ' "$out.tmp" | sed 's/^# one-line: //' >"${out%.sources}.list.tmp" || true
    grep -v '^# one-line: ' "$out.tmp" >"$out" || true
    rm -f "$out.tmp"
    if [[ -s ${out%.sources}.list.tmp ]]; then
        mv "${out%.sources}.list.tmp" "${out%.sources}.list"
    else
        rm -f "${out%.sources}.list.tmp"
    fi
    [[ -s $out ]] || rm -f "$out"
    if [[ ! -f $out && ! -f ${out%.sources}.list ]]; then
        echo "No Debian archive found in the apt sources to add deb-src entries for" >&2
        exit 1
    fi
    echo "Added deb-src entries: $(ls "$out" "${out%.sources}.list" 2>/dev/null | tr '\n' ' ')"
    apt_get update -qq
}

DEB_SRC_READY=0
# Fetches and unpacks (with Debian's patches) one source package into DIR;
# prints the unpacked tree's path.
fetch_source() {
    local pkg=$1 version=$2 dir=$3
    if ((DEB_SRC_READY == 0)); then
        ensure_deb_src
        DEB_SRC_READY=1
    fi
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$pkg=$version")
}
unpacked() { find "$1" -mindepth 1 -maxdepth 1 -type d | head -n 1; }

COMPILER_ID="$CXX_W $($CXX_W -dumpfullversion) ($(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix))"
COMMON_CMAKE=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
    -DBUILD_SHARED_LIBS=OFF)

# --- the parts -------------------------------------------------------------

QT_OPTIONS=(-DFEATURE_static_runtime=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_concurrent=ON -DFEATURE_testlib=ON
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_network=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_pkg_config=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_direct2d=ON)
version_qt() { source_version qt6-base-dev-tools; }
build_qt() {
    local w=$WORK/qt src
    step qt fetch fetch_source qt6-base "$1" "$w/src"
    src=$(unpacked "$w/src")
    rm -rf "$QT_PREFIX"
    step qt configure cmake -S "$src" -B "$w/build" "${COMMON_CMAKE[@]}" \
        -DCMAKE_INSTALL_PREFIX="$QT_PREFIX" "${QT_OPTIONS[@]}"
    step qt build ninja_build "$w/build"
    step qt install cmake --install "$w/build"
    # Qt's own Japanese texts (dialog buttons, context menus): the .qm files
    # are architecture-independent, so Debian's serve Windows too.
    mkdir -p "$QT_PREFIX/translations"
    cp /usr/share/qt6/translations/qtbase_ja.qm "$QT_PREFIX/translations/"
}

version_uchardet() { source_version libuchardet-dev; }
build_uchardet() {
    local w=$WORK/uchardet src
    step uchardet fetch fetch_source uchardet "$1" "$w/src"
    src=$(unpacked "$w/src")
    step uchardet configure cmake -S "$src" -B "$w/build" "${COMMON_CMAKE[@]}" \
        -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_BINARY=OFF -DBUILD_STATIC=ON
    step uchardet build ninja_build "$w/build"
    step uchardet install cmake --install "$w/build"
}

version_libxml2() { source_version libxml2-dev; }
build_libxml2() {
    local w=$WORK/libxml2 src
    step libxml2 fetch fetch_source libxml2 "$1" "$w/src"
    src=$(unpacked "$w/src")
    # No iconv (Debian has none for MinGW), lzma or zlib: the importer reads
    # files it decoded itself. No HTTP or FTP either.
    step libxml2 configure cmake -S "$src" -B "$w/build" "${COMMON_CMAKE[@]}" \
        -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF \
        -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_PYTHON=OFF \
        -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_HTTP=OFF \
        -DLIBXML2_WITH_FTP=OFF
    step libxml2 build ninja_build "$w/build"
    step libxml2 install cmake --install "$w/build"
}

SQLITE_DEFINES=(-DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3
    -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE -DSQLITE_DEFAULT_MEMSTATUS=0)
version_sqlite() { source_version libsqlite3-dev; }
build_sqlite() {
    local w=$WORK/sqlite src
    step sqlite fetch fetch_source sqlite3 "$1" "$w/src"
    src=$(unpacked "$w/src")
    # The amalgamation is made by host tools (its autoconf cross build fails
    # on mksourceid), then compiled with the cross compiler.
    mkdir -p "$w/native"
    step sqlite amalgamate bash -c "cd '$w/native' && '$src/configure' --disable-tcl -q &&
        make -j'$JOBS' sqlite3.c"
    step sqlite compile bash -c "cd '$w/native' &&
        $CC_W -O2 -DNDEBUG $MINGW_FLAGS ${SQLITE_DEFINES[*]} -c sqlite3.c -o sqlite3.o &&
        $TRIPLE-ar rcs libsqlite3.a sqlite3.o"
    mkdir -p "$DEPS_PREFIX/include" "$DEPS_PREFIX/lib/pkgconfig"
    cp "$w/native/sqlite3.h" "$src/src/sqlite3ext.h" "$DEPS_PREFIX/include/" 2>/dev/null ||
        cp "$w/native/sqlite3.h" "$DEPS_PREFIX/include/"
    cp "$w/native/libsqlite3.a" "$DEPS_PREFIX/lib/"
    local v=${1%%-*}
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
        "$DEPS_PREFIX" "$v" >"$DEPS_PREFIX/lib/pkgconfig/sqlite3.pc"
}

version_icu() { source_version libicu-dev; }
ICU_OPTIONS=(--disable-tests --disable-samples --disable-extras)
build_icu() {
    local w=$WORK/icu src
    step icu fetch fetch_source icu "$1" "$w/src"
    src=$(unpacked "$w/src")/source
    # The cross build runs ICU's data tools from a native build of its own.
    mkdir -p "$w/native" "$w/cross"
    step icu native bash -c "cd '$w/native' && '$src/configure' ${ICU_OPTIONS[*]} &&
        make -j'$JOBS'"
    step icu cross bash -c "cd '$w/cross' && CC=$CC_W CXX=$CXX_W CFLAGS='-O2 $MINGW_FLAGS' CXXFLAGS='-O2 $MINGW_FLAGS' \
        '$src/configure' --host=$TRIPLE --with-cross-build='$w/native' --enable-static \
        --disable-shared --disable-tools --prefix='$DEPS_PREFIX' ${ICU_OPTIONS[*]} &&
        make -j'$JOBS' && make install"
}

version_googletest() { source_version libgtest-dev; }
# Debian ships GoogleTest for the build machine only; libgtest-dev installs
# its sources, built here with the cross compiler.
build_googletest() {
    local w=$WORK/googletest
    step googletest configure cmake -S /usr/src/googletest -B "$w/build" "${COMMON_CMAKE[@]}" \
        -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON \
        -Dgtest_disable_pthreads=OFF
    step googletest build ninja_build "$w/build"
    step googletest install cmake --install "$w/build"
}

# --- the run ---------------------------------------------------------------

echo "Windows libraries in $CACHE (-j$JOBS)"
total_start=$(now)
built=0
for part in "${PARTS[@]}"; do
    version=$("version_$part")
    stamp=$STAMPS/$part
    # Everything that decides the result: the source, the compiler, the
    # recipe (this script's function for the part and its options) and the
    # toolchain file; not where the clone is, so that every clone and
    # worktree of the tree shares one cache.
    want=$(
        printf 'part: %s\nsource: %s\ncompiler: %s\n' "$part" "$version" "$COMPILER_ID"
        [[ $part == qt ]] && printf 'host tools: qt6-base-dev-tools %s\n' "$version"
        printf 'recipe: %s\n' "$({
            declare -f "build_$part"
            declare -p COMMON_CMAKE QT_OPTIONS SQLITE_DEFINES ICU_OPTIONS
            cat "$TOOLCHAIN"
        } | sed "s|$SOURCE_DIR|SOURCE_DIR|g" | sha256sum | cut -c1-16)"
    )
    if [[ -f $stamp && "$(cat "$stamp")" == "$want" ]]; then
        echo "  $part $version: up to date"
        continue
    fi
    echo "==> $part $version"
    rm -f "$stamp"
    part_start=$(now)
    echo "# $(date -u +%FT%TZ) $part $version" >>"$TIMES"
    "build_$part" "$version"
    # Build trees are large (Qt's some 2.5 GB) and never reused.
    rm -rf "${WORK:?}/$part"
    t=$(elapsed "$part_start")
    echo "    $part: $t s"
    echo "$part total $t s (-j$JOBS)" >>"$TIMES"
    printf '%s\n' "$want" >"$stamp"
    built=1
done
if ((built)); then
    echo "Done in $(elapsed "$total_start") s; sizes: qt $(du -sh "$QT_PREFIX" 2>/dev/null | cut -f1)," \
        "deps $(du -sh "$DEPS_PREFIX" 2>/dev/null | cut -f1)"
fi
echo "$CACHE"
exit
}
