#!/usr/bin/env bash
# The console and the text window layer on a real terminal: textwin_demo in tmux draws a
# double-framed window with a title and coloured text; the frame must arrive as the Unicode box
# characters in the right colours (16 and 8 colour terminals, and monochrome), keys must arrive
# as PC key codes, and every way out (q, the fatal box, Ctrl-C, SIGTERM, Ctrl-Z and fg) must
# leave the terminal in its normal mode, also when the program is busy computing; a terminal
# below 80 x 25 shows a note; x leaves the last screen in place.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
DEMO="$E2E_BIN/textwin_demo"
[ -x "$DEMO" ] || e2e_fail "no $DEMO"

# Starts the demo in session $1 with TERM $2 (and env settings after it) under a shell with
# job control; the wrapper records the exit status and the terminal mode afterwards (and while
# the demo is stopped) and its process id in files named after the session. Enter resumes a stopped demo (fg). The
# trap keeps the wrapper going when the demo dies of SIGINT (bash then drops the rest of the
# line, hence a line of its own for each status).
start_demo() {
  local name=$1 term=$2; shift 2
  cat >"$E2E_WORK/$name.sh" <<SCRIPT
set -m
trap true INT
echo BEFORE-MARK
(echo \$BASHPID >$name.pid; exec env TERM=$term LC_ALL=C.UTF-8 $* '$DEMO' 2>$name.err)
st=\$?
while [ \$st = 148 ]; do
  stty -a >$name.stopped
  echo STOPPED-MARK
  read -r _
  fg >/dev/null
  st=\$?
done
echo \$st >$name.status
stty -a >$name.stty
echo AFTER-MARK
sleep 600
SCRIPT
  e2e_start "$name" bash --norc "$name.sh"
  e2e_wait_for "$name" "TEXTWIN DEMO"
}

# The foreground colour, background colour and attribute codes in force where the first
# occurrence of text $2 starts in captured line $1 (tmux capture-pane -e): "fg bg attrs".
sgr_at() {
  local line=$1 text=$2 fg=39 bg=49 attrs="" params p
  local before=${line%%"$text"*}
  while [[ $before =~ $'\e'\[([0-9\;]*)m(.*) ]]; do
    params=${BASH_REMATCH[1]}
    before=${BASH_REMATCH[2]}
    IFS=';' read -ra list <<<"${params:-0}"
    for p in "${list[@]}"; do
      case $p in
        0) fg=39; bg=49; attrs="" ;;
        3[0-9]|9[0-7]) fg=$p ;;
        4[0-9]|10[0-7]) bg=$p ;;
        *) attrs="$attrs$p," ;;
      esac
    done
  done
  echo "$fg $bg $attrs"
}

expect_sgr() {  # session row text expected-fg expected-bg [attribute that must be on]
  local line got
  line=$(e2e_capture "$1" -e | sed -n "${2}p")
  got=$(sgr_at "$line" "$3")
  read -r fg bg attrs <<<"$got"
  [ "$fg" = "$4" ] && [ "$bg" = "$5" ] || e2e_fail "$1 row $2 '$3': colours '$got', want $4 $5"
  if [ -n "${6:-}" ]; then
    [[ ",$attrs" == *",$6,"* ]] || e2e_fail "$1 row $2 '$3': attributes '$attrs', want $6"
  fi
}

wait_exit() {  # session expected-status: the status and the terminal's mode afterwards
  e2e_wait_file "$E2E_WORK/$1.status"
  local status
  status=$(cat "$E2E_WORK/$1.status")
  [ "$status" = "$2" ] || e2e_fail "$1 exited $status, want $2"
  e2e_wait_file "$E2E_WORK/$1.stty"
  grep -Eq '(^| )icanon( |$)' "$E2E_WORK/$1.stty" || e2e_fail "$1: terminal left without icanon"
  grep -Eq '(^| )echo( |$)' "$E2E_WORK/$1.stty" || e2e_fail "$1: terminal left without echo"
  e2e_wait_for "$1" "AFTER-MARK"
}

wait_status() {  # session expected-status, and the shell's screen back
  wait_exit "$@"
  e2e_capture "$1" | grep -q "BEFORE-MARK" || e2e_fail "$1: the shell's screen did not come back"
  if e2e_capture "$1" | grep -q "TEXTWIN DEMO"; then e2e_fail "$1: the program's screen stayed"; fi
}

# --- a 256-colour terminal: box characters, colours, keys ---
start_demo main screen-256color
screen=$(e2e_capture main)
row() { sed -n "${1}p" <<<"$screen"; }
[[ $(row 8) == "               ╔═════════════════ TEXTWIN DEMO ═════════════════╗" ]] ||
  e2e_fail "top frame line: $(row 8)"
[[ $(row 18) == "               ╚════════════════════════════════════════ q/Quit ╝" ]] ||
  e2e_fail "bottom frame line: $(row 18)"
for r in 9 10 11 12 13 14 15 16 17; do
  [[ $(row "$r") == "               ║"*"║" ]] || e2e_fail "side frame on row $r: $(row "$r")"
done
[[ $(row 9) == *"Colours █▓▒░ 25°"* ]] || e2e_fail "code page 437 text: $(row 9)"
grep -q "display: colour" <<<"$screen" || e2e_fail "not in colour"
expect_sgr main 8 "╔" 93 44        # 0x1E: yellow on blue
expect_sgr main 8 " TEXTWIN" 93 44 # title in the frame's attribute
expect_sgr main 9 " Colours" 97 41 # 0x4F: bright white on red
expect_sgr main 18 " q/Quit" 30 47 # 0x70: black on light grey

send_and_expect() {  # key code
  e2e_keys main "$1"
  e2e_wait_for main "Last key: $2" 5
}
send_and_expect F1 3B00
send_and_expect Up 4800
send_and_expect NPage 5100
send_and_expect M-n 3100
send_and_expect Escape 011B
sleep 0.2  # past the escape delay, or the next key would read as Alt+key
send_and_expect BSpace 0E08
send_and_expect a 1E61

# Ctrl-Z: the shell's screen and mode while stopped, a full redraw after fg.
e2e_keys main C-z
e2e_wait_for main "STOPPED-MARK" 5
grep -Eq '(^| )icanon( |$)' "$E2E_WORK/main.stopped" || e2e_fail "stopped without the shell's mode"
e2e_capture main | grep -q "BEFORE-MARK" || e2e_fail "stopped without the shell's screen"
e2e_keys main Enter
e2e_wait_for main "Last key: 1E61" 5
[[ $(e2e_capture main | sed -n 8p) == *"╔═"*"TEXTWIN DEMO"*"╗" ]] || e2e_fail "no full redraw"
send_and_expect b 3062

e2e_keys main q
wait_status main 0

# --- an 8-colour terminal: bright foregrounds as bold ---
start_demo eight screen
expect_sgr eight 8 "╔" 33 44 1
expect_sgr eight 9 " Colours" 37 41 1
e2e_keys eight q
wait_status eight 0

# --- monochrome (NO_COLOR): the highlighted text in reverse video ---
start_demo mono screen-256color NO_COLOR=1
e2e_capture mono | grep -q "display: monochrome" || e2e_fail "NO_COLOR did not make it monochrome"
expect_sgr mono 18 " q/Quit" 39 49 7
expect_sgr mono 9 " Colours" 39 49 1
e2e_keys mono q
wait_status mono 0

# --- the fatal box: status 1, its three lines on stderr after the restore ---
start_demo fatal screen-256color
e2e_keys fatal w
wait_status fatal 1
printf 'Too many windows!\n\nProgram halted.\n' | cmp -s - "$E2E_WORK/fatal.err" ||
  e2e_fail "fatal lines on stderr: $(cat -A "$E2E_WORK/fatal.err")"

# --- signals: Ctrl-C and SIGTERM end it cleanly with 128 + the signal ---
start_demo intr screen-256color
e2e_keys intr C-c
wait_status intr 130
grep -qx "textwin_demo: ended by signal 2" "$E2E_WORK/intr.err" || e2e_fail "Ctrl-C did not unwind"

# A program that computes: one Ctrl-C is seen by its next check, and a program that does not
# check is ended (terminal restored) by the second.
start_demo check screen-256color
e2e_keys check k
e2e_wait_for check "computing"
e2e_keys check C-c
wait_status check 130
grep -qx "textwin_demo: ended by signal 2" "$E2E_WORK/check.err" || e2e_fail "no check_signal"

start_demo busy screen-256color
e2e_keys busy c
e2e_wait_for busy "computing"
e2e_keys busy C-c
sleep 0.3
e2e_capture busy | grep -q "computing" || e2e_fail "the first Ctrl-C ended a busy program"
e2e_keys busy C-c
wait_status busy 130

start_demo term screen-256color
kill -TERM "$(cat "$E2E_WORK/term.pid")"
wait_status term 143
grep -qx "textwin_demo: ended by signal 15" "$E2E_WORK/term.err" || e2e_fail "SIGTERM did not unwind"

start_demo hup screen-256color
kill -HUP "$(cat "$E2E_WORK/hup.pid")"
wait_status hup 129
grep -qx "textwin_demo: ended by signal 1" "$E2E_WORK/hup.err" || e2e_fail "SIGHUP did not unwind"

# --- a terminal below 80 x 25: the note, then the whole screen again when big enough ---
start_demo small screen-256color
e2e_tmux resize-window -t small -x 60 -y 20
e2e_wait_for small "needs an 80 x 25 terminal" 5
e2e_tmux resize-window -t small -x 80 -y 25
e2e_wait_for small "TEXTWIN DEMO" 5
[[ $(e2e_capture small | sed -n 18p) == *"╚"*"q/Quit ╝" ]] || e2e_fail "no redraw after the resize"
e2e_keys small q
wait_status small 0

# --- x: the last screen stays on the shell's screen, cursor on row 25, column 1 ---
# The wrapper's AFTER-MARK line is then written on row 25 and scrolls the kept screen up one
# row; every other row is what the program showed, in the same colours.
start_demo keep screen-256color
e2e_keys keep a
e2e_wait_for keep "Last key: 1E61" 5
shown=$(e2e_capture keep -e -S 1 -E 23 | sed 's/Last key: 1E61/Last key: 2D78/')
e2e_keys keep x
wait_exit keep 0
[ "$shown" = "$(e2e_capture keep -e -S 0 -E 22)" ] ||
  e2e_fail "the kept screen differs from the program's last screen"
[[ $(e2e_capture keep | sed -n 24p) == "AFTER-MARK" ]] ||
  e2e_fail "the cursor was not left on row 25, column 1"
[ "$(e2e_tmux display -p -t keep '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
  e2e_fail "alternate screen or hidden cursor left behind"

e2e_pass
