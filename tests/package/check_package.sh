#!/usr/bin/env bash
# Builds the Debian package in the given build folder and checks what it holds and needs.
set -euo pipefail
build=$1
cd "$build"
rm -f tallowmere_*.deb
cpack -G DEB > /dev/null
deb=$(ls tallowmere_*_*.deb)
fail() { echo "package: $*" >&2; exit 1; }

info=$(dpkg-deb -I "$deb")
depends=$(printf '%s\n' "$info" | sed -n 's/^ Depends: //p')
for needed in libreoffice-impress libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 \
    libopencv-imgproc406 libopencv-imgcodecs406; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
count=$(printf '%s\n' "$depends" | tr ',' '\n' | grep -c .)
[ "$count" -eq 7 ] ||
    fail "Depends holds more than Impress, the Qt and the OpenCV libraries: $depends"
recommends=$(printf '%s\n' "$info" | sed -n 's/^ Recommends: //p')
for font in fonts-crosextra-carlito fonts-crosextra-caladea; do
    [[ $recommends == *"$font"* ]] || fail "Recommends lacks $font: $recommends"
done

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for wanted in ./usr/bin/tallowmere ./usr/lib/tallowmere/tallowmere \
    "./usr/lib/tallowmere/Samples/Quarterly" ./usr/share/applications/tallowmere.desktop \
    ./usr/share/man/man1/tallowmere.1 ./usr/share/metainfo/org.tallowmere.Tallowmere.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/tallowmere.png \
    ./usr/share/icons/hicolor/48x48/apps/tallowmere.png \
    ./usr/share/icons/hicolor/256x256/apps/tallowmere.png; do
    # Not "printf | grep -q": grep ends at the first match, printf may then die of SIGPIPE, and
    # pipefail takes that for a missing file (seen on a busy machine).
    grep -xF -- "$wanted" <<<"$files" > /dev/null || fail "missing $wanted"
done

version=$(sed -n 's/^ Version: //p' <<<"$info")
[ "$version" = "$(./bin/tallowmere --version | awk '{print $2}')" ] ||
    fail "the package's version $version differs from the program's"

if command -v appstreamcli > /dev/null; then
    scratch=$(mktemp -d)
    dpkg-deb -x "$deb" "$scratch"
    appstreamcli validate --no-net --pedantic \
        "$scratch/usr/share/metainfo/org.tallowmere.Tallowmere.metainfo.xml" > "$scratch/validate.txt" 2>&1 ||
        { cat "$scratch/validate.txt"; rm -rf "$scratch"; fail "the metainfo does not validate"; }
    rm -rf "$scratch"
fi
echo "package: $deb holds the program, samples, desktop entry, icons, metainfo and manual page"
