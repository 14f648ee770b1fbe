#!/usr/bin/env bash
# The desktop entry takes a file, names the types of the files it opens and an icon of the
# program's own, and each of them is there: every MIME type is defined by shared-mime-info or by
# the program's own MIME package, and the icon is a well-formed SVG.
# usage: desktop_entry_test.sh APP_SOURCE_DIR
set -u
app=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

entry=$tmp/ucparticipants.desktop
sed 's|@UCP_EXAMPLES_DIR@|/usr/share/ucparticipants/examples|' "$app/ucparticipants.desktop.in" >"$entry"
value() { sed -n "s/^$1=//p" "$entry"; }

[[ $(value Exec) == "ucparticipants %f" ]] || fail "Exec is '$(value Exec)'"
[[ $(value Icon) == ucparticipants ]] || fail "Icon is '$(value Icon)'"
[[ -f $app/$(value Icon).svg ]] || fail "no icon $app/$(value Icon).svg"
IFS=';' read -r -a types <<<"$(value MimeType)"
[[ ${#types[@]} -ge 5 ]] || fail "MimeType names ${#types[@]} types"
for type in "${types[@]}"; do
  if ! grep -q "<mime-type type=\"$type\"" "$app/ucparticipants-mime.xml" &&
    ! grep -qs "<mime-type type=\"$type\"" /usr/share/mime/packages/freedesktop.org.xml; then
    fail "the MIME type $type is defined nowhere"
  fi
done
for glob in cvm uml xmi zargo mdzip; do
  grep -q "pattern=\"\*\.$glob\"" "$app/ucparticipants-mime.xml" ||
    grep -qs "pattern=\"\*\.$glob\"" /usr/share/mime/packages/freedesktop.org.xml ||
    fail "no MIME type has the pattern *.$glob"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
else
  echo "note: desktop-file-validate is not installed; the entry was checked by its keys only"
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$app/ucparticipants.svg" "$app/ucparticipants-mime.xml" ||
    fail "the icon or the MIME package is not well-formed XML"
else
  echo "note: xmllint is not installed; the icon's XML was not checked"
fi
grep -q "<svg" "$app/ucparticipants.svg" || fail "the icon is no SVG"
exit $((failures > 0))
