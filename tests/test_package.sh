#!/usr/bin/env bash
# Builds the Debian package from the tree the test run has just built (no
# second build) and checks what it holds. Skips (77) without the packaging tools.
#   tests/test_package.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC="$1"
BUILD="$2"
ID=example.kelvor.Sova

missing=()
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: packaging tools missing: ${missing[*]} (scripts/setup.sh installs them)"
  exit 77
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@" >"$WORK/out" 2>&1; then
    echo "ok    $what"
  else
    echo "FAIL  $what"
    sed 's/^/      /' "$WORK/out"
    failures=$((failures + 1))
  fi
}

deb="$("$SRC/scripts/package" --build-dir "$BUILD" --out "$WORK")" || { echo "FAIL  scripts/package"; exit 1; }
echo "built $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$WORK/files"
dpkg-deb -x "$deb" "$WORK/root"
dpkg-deb -e "$deb" "$WORK/control"

has() { grep -qxF "$1" "$WORK/files"; }
for f in /usr/bin/sova /usr/bin/sova-cli /usr/libexec/sova/sova-jetread \
         /usr/share/sova/sovaCn.mdb /usr/share/sova/sovaMCn.mdb /usr/share/sova/SoSpa_60.mdb \
         /usr/share/sova/Data/PLh1.bmp /usr/share/sova/Data/sobkmg.msi \
         /usr/share/applications/$ID.desktop /usr/share/metainfo/$ID.metainfo.xml \
         /usr/lib/udev/rules.d/70-sova-instrument.rules \
         /usr/share/man/man1/sova.1.gz /usr/share/man/man1/sova-cli.1.gz \
         /usr/share/doc/sova/copyright /usr/share/doc/sova/changelog.Debian.gz; do
  check "holds $f" has "$f"
done
for size in 16 22 24 32 48 64 128 256; do
  check "icon ${size}x${size}" has "/usr/share/icons/hicolor/${size}x${size}/apps/$ID.png"
done
check "nothing outside /usr" bash -c "! grep -vE '^/(usr(/.*)?)?$' '$WORK/files'"
check "no build paths" bash -c "! grep -E '/usr/local|/etc/' '$WORK/files'"

control="$WORK/control/control"
check "depends on Qt from the binaries" grep -qE '^Depends:.*libqt6core6' "$control"
check "depends on the hidapi library" grep -qE '^Depends:.*libhidapi-hidraw0' "$control"
check "depends on the udev library" grep -qE '^Depends:.*libudev1' "$control"
check "depends on Chinese fonts" grep -qE '^Depends:.*fonts-wqy-microhei' "$control"
check "depends on the SQLite and platform plugins" grep -qE '^Depends:.*libqt6sql6-sqlite.*qt6-qpa-plugins' "$control"
check "post-install reloads the udev rules" grep -q 'udevadm control --reload-rules' "$WORK/control/postinst"

root="$WORK/root"
check "desktop file is valid" desktop-file-validate "$root/usr/share/applications/$ID.desktop"
check "desktop file: Chinese name" grep -qE '^Name\[zh_CN\]=.*经络' "$root/usr/share/applications/$ID.desktop"
check "desktop file: categories" grep -qxF 'Categories=MedicalSoftware;Science;' "$root/usr/share/applications/$ID.desktop"
check "desktop file: program and icon" grep -qxF "Icon=$ID" "$root/usr/share/applications/$ID.desktop"
check "metainfo is valid" appstreamcli validate --no-net "$root/usr/share/metainfo/$ID.metainfo.xml"
check "metainfo: screenshot" grep -q '<screenshot type="default">' "$root/usr/share/metainfo/$ID.metainfo.xml"
rule="$root/usr/lib/udev/rules.d/70-sova-instrument.rules"
check "udev rule: the instrument, for the seat" grep -qE 'SUBSYSTEM=="hidraw".*2f68.*39d4.*TAG\+="uaccess"' "$rule"
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}'; }
check "icon is a 256 pixel PNG" test "$(png_width "$root/usr/share/icons/hicolor/256x256/apps/$ID.png")" = 256
check "manual page of sova" bash -c "zcat '$root/usr/share/man/man1/sova.1.gz' | grep -q '^\\.SH OPTIONS' && zcat '$root/usr/share/man/man1/sova.1.gz' | grep -qF 'simulate'"
check "manual page of sova-cli" bash -c "zcat '$root/usr/share/man/man1/sova-cli.1.gz' | grep -q '^\\.SH COMMANDS' && zcat '$root/usr/share/man/man1/sova-cli.1.gz' | grep -qF 'db'"
check "the packed program answers" "$root/usr/bin/sova-cli" version
check "lintian finds no errors" lintian --fail-on error --no-tag-display-limit "$deb"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "package checks passed"
