#!/usr/bin/env bash
# The real window on a real X server (Xvfb), driven by clicks and keys from xdotool: picking "UML
# models", a .uml model with reader's notes and a zipped .zargo model each open and report; the
# status line's details, a use case's loose ends and an operation's callers open in dialogs; a
# model given as argument opens at start. Screenshots of each state go to SHOTS.
# Skips when Xvfb or xdotool is missing, or the shared models are not there.
# usage: xvfb_window_test.sh UCPARTICIPANTS SCREEN_GRAB SHOTS MODELS_DIR SOURCE_DIR
set -u
program=$1 grab=$2 shots=$3 models=$4 source=$5

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (Debian packages xvfb and xdotool)"
    exit 77
  fi
done
zargo=$models/u14-andromda-online-store.zargo
if [[ ! -f $zargo ]]; then
  echo "SKIP: the shared models are not in $models"
  exit 77
fi

tmp=$(mktemp -d)
app=""
Xvfb -displayfd 3 -screen 0 1100x800x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -s $tmp/display ]] && break
  sleep 0.1
done
if [[ ! -s $tmp/display ]]; then
  echo "FAIL: Xvfb did not start:"
  cat "$tmp/xvfb.log"
  exit 1
fi
export DISPLAY=:$(head -n 1 "$tmp/display")
# Under ASan: libxkbcommon-x11, which every X client of Qt loads, takes strndup of a key map name
# that is not NUL-ended within its buffer; strict string checks take that legal call for a fault.
# And libdbus keeps a buffer to the end (see xcb_leaks.supp).
if [[ -n ${ASAN_OPTIONS:-} ]]; then
  export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0
  export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/xcb_leaks.supp:print_suppressions=0
fi
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$tmp/runtime
unset WAYLAND_DISPLAY
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$shots"
rm -f "$shots"/*.png

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
  "$grab" "$shots/failure-$failures.png"
}
shot() {
  sleep 0.6
  "$grab" "$shots/$1.png" || fail "no screenshot $1"
  echo "screenshot: $shots/$1.png"
}

# Places in the window, in pixels from its top-left corner (main_window/form_geometry.h).
FILE_TYPE="748 66"
FIRST_FILE="100 200"
FIRST_USE_CASE="100 392"
REPORT="700 400"
STATUS="400 709"
EXIT_BUTTON="876 296"

# start DIR [ARGUMENT...]: starts the program in DIR and waits for its window.
start() {
  local dir=$1
  shift
  (cd "$dir" && exec "$program" "$@") >"$tmp/app.log" 2>&1 &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Use Case Partecipants report$' |
    head -n 1)
  if [[ -z $window ]]; then
    fail "the window did not open:"
    cat "$tmp/app.log"
    exit 1
  fi
  xdotool windowfocus --sync "$window"
  sleep 0.5
}
click() { # click X Y [BUTTON]
  xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"
  sleep 0.4
}
keys() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}
# dialog TITLE-PATTERN: the id of the dialog window whose title matches, once it is shown.
dialog() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
close_dialog() {
  xdotool windowfocus --sync "$1" key Escape
  sleep 0.4
  xdotool windowfocus --sync "$window"
}
# Ends the program with its Exit button; it must end with status 0.
exit_program() {
  click $EXIT_BUTTON
  local status=0
  timeout 10 tail --pid="$app" -f /dev/null || fail "the Exit button did not end the program"
  wait "$app" || status=$?
  if [[ $status != 0 ]]; then
    fail "the program ended with status $status:"
    cat "$tmp/app.log"
  fi
  app=""
}

# 1. A UML 2 model whose reader noted a package outside the model and a reference unresolved.
mkdir "$tmp/uml"
ln -s "$source/examples/atm.cvm" "$tmp/uml/atm.cvm"
ln -s "$source/tests/xmi/fixtures/uml2_subsystem.uml" "$tmp/uml/subsystem.uml"
start "$tmp/uml"
shot 01-start
click $FILE_TYPE
shot 02-file-types
keys Down Return
shot 03-uml-models
click $FIRST_FILE
shot 04-uml-opened
click $FIRST_USE_CASE
shot 05-uml-report
click $STATUS
details=$(dialog '^What the listing found$')
if [[ -n $details ]]; then
  shot 06-listing-details
  close_dialog "$details"
else
  fail "a click on the status line showed no details"
fi
click $FIRST_USE_CASE 3
shot 07-use-case-menu
keys Down Return
loose=$(dialog '^Loose ends of ')
if [[ -n $loose ]]; then
  shot 08-loose-ends
  close_dialog "$loose"
else
  fail "the use case's menu showed no loose ends"
fi
exit_program

# 2. A zipped UML 1.4 model: its report lists operations; the callers of the first.
mkdir "$tmp/zargo"
ln -s "$source/examples/atm.cvm" "$tmp/zargo/atm.cvm"
ln -s "$zargo" "$tmp/zargo/online-store.zargo"
start "$tmp/zargo"
click $FILE_TYPE
keys Down Return
click $FIRST_FILE
click $FIRST_USE_CASE
shot 09-zargo-report
click $REPORT
keys ctrl+Home Down Down Down Down Down Menu
shot 10-report-menu
keys Down Return
callers=$(dialog '^Callers of .*closeUserSession$')
if [[ -n $callers ]]; then
  shot 11-callers
  close_dialog "$callers"
else
  fail "the report's menu on an Operation line showed no callers"
fi
exit_program

# 3. A model given as argument is open at start: its listing's details are there at once.
start "$tmp" "$models/u2-umldesigner-agency.uml"
shot 12-model-argument
keys ctrl+n
details=$(dialog '^What the listing found$')
if [[ -n $details ]]; then
  shot 13-argument-details
  close_dialog "$details"
else
  fail "the model given as argument was not listed"
fi
exit_program

exit $((failures > 0))
