#!/usr/bin/env bash
# scripts/fftw-full without network or a real FFTW build: the deb-src list it
# writes from the machine's apt sources, its message and status when the source
# package cannot be had, and its cache (a second run reuses the first run's
# build). A stand-in apt-get on PATH serves a tiny fake fftw3 source whose
# configure counts its runs.
set -euo pipefail
script=$1/scripts/fftw-full
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../tools/failures.sh"

# -- 1. No Debian archive among the sources: the real apt-get finds no source
#       package; the script says so and exits 3.
mkdir -p "$work/no-sources"
status=0
PELX_APT_SOURCES_DIR=$work/no-sources "$script" --cache "$work/cache-none" >"$work/out1" 2>"$work/err1" || status=$?
((status == 3)) || fail "empty source list: status $status, expected 3"
grep -q "could not get Debian's source package of fftw3" "$work/err1" || fail "empty source list: no message"
[[ ! -s $work/out1 ]] || fail "empty source list: printed an install folder"

# -- 2. The stand-in apt-get: records its calls, and for "source fftw3"
#       unpacks a fake source tree into the current folder.
mkdir -p "$work/bin"
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_APT_LOG"
for arg; do
  case $arg in
    Dir::Etc::SourceParts=*) rm -rf "$FAKE_APT_LOG.parts" && cp -r "${arg#*=}" "$FAKE_APT_LOG.parts" ;;
    Dir::Etc::SourceList=*) cp "${arg#*=}" "$FAKE_APT_LOG.list" ;;
  esac
done
[[ " $* " == *" source fftw3 "* ]] || exit 0
mkdir -p fftw3-3.3.10
cat >fftw3-3.3.10/configure <<'CONFIGURE'
#!/usr/bin/env bash
echo "$*" >>"$FAKE_CONFIGURE_LOG"
prefix=
for arg; do [[ $arg == --prefix=* ]] && prefix=${arg#--prefix=}; done
lib=libfftw3.a
[[ " $* " == *" --enable-float "* ]] && lib=libfftw3f.a
printf 'all:\n\ninstall:\n\tmkdir -p %s/lib %s/include\n\ttouch %s/lib/%s %s/include/fftw3.h\n' \
  "$prefix" "$prefix" "$prefix" "$lib" "$prefix" >Makefile
CONFIGURE
chmod +x fftw3-3.3.10/configure
FAKE
chmod +x "$work/bin/apt-get"

# The machine's sources: a Debian stanza, a third-party stanza, a one-line
# Debian entry and a commented one.
mkdir -p "$work/etc/sources.list.d"
cat >"$work/etc/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: https://example.org/apt
Suites: stable
Components: main
SOURCES
cat >"$work/etc/sources.list" <<'LIST'
deb http://security.debian.org/debian-security bookworm-security main
# deb http://deb.debian.org/debian bookworm-backports main
deb https://example.org/other stable main
LIST

export FAKE_APT_LOG=$work/apt.log FAKE_CONFIGURE_LOG=$work/configure.log
run() { PATH=$work/bin:$PATH PELX_APT_SOURCES_DIR=$work/etc "$script" --cache "$work/cache" 2>>"$work/err2"; }

prefix=$(run) || fail "first run failed: $(cat "$work/err2")"
[[ $prefix == "$work/cache/install" ]] || fail "first run printed '$prefix'"
[[ -f $work/cache/install/lib/libfftw3.a && -f $work/cache/install/lib/libfftw3f.a ]] ||
  fail "first run installed no libraries"
(($(wc -l <"$work/configure.log") == 2)) || fail "first run configured $(wc -l <"$work/configure.log") times"
grep -q -- "--enable-avx512" "$work/configure.log" || fail "configure ran without --enable-avx512"
grep -- "--enable-float" "$work/configure.log" | grep -qE -- "--enable-sse( |$)" || fail "single build lacks --enable-sse"
grep -q " update$" "$work/apt.log" && grep -q " source fftw3$" "$work/apt.log" || fail "apt-get calls: $(cat "$work/apt.log")"

# The deb-src list holds the Debian entries only, as deb-src.
parts=$(cat "$work"/apt.log.parts/* 2>/dev/null)
[[ $parts == *"Types: deb-src"* && $parts == *"URIs: http://deb.debian.org/debian"* ]] ||
  fail "deb822 Debian stanza not turned into deb-src: $parts"
[[ $parts != *"example.org"* ]] || fail "third-party stanza kept: $parts"
list=$(cat "$work/apt.log.list")
[[ $list == "deb-src http://security.debian.org/debian-security bookworm-security main" ]] ||
  fail "one-line entries: '$list'"

# -- 3. A second run reuses the build: no apt-get, no configure.
: >"$work/apt.log"
: >"$work/err2"
prefix=$(run) || fail "second run failed"
[[ $prefix == "$work/cache/install" ]] || fail "second run printed '$prefix'"
[[ ! -s $work/apt.log ]] || fail "second run called apt-get: $(cat "$work/apt.log")"
(($(wc -l <"$work/configure.log") == 2)) || fail "second run configured again"
grep -q "reusing the full-ISA FFTW build" "$work/err2" || fail "second run did not say it reused the build"

((failures == 0)) && echo "all scripts/fftw-full checks passed"
exit $((failures != 0))
