#!/usr/bin/env bash
# Runs the real game program under Wine on the fixture map with the autoplay seam: no input at
# all, the human player's turns ended at once, the computer players playing to the end.
#
#   test_program_fixture.sh game RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR
#     One game: it ends within its frames, the program saves it and quits with exit code 0, and
#     the save's files are byte-identical with the committed ones that the native build writes.
#   test_program_fixture.sh soak RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR [GAMES]
#     GAMES games in a row (default 3): each ends and is logged with what the engine holds
#     (pictures, their images and texel bytes, texture names, draw batches, sounds, device
#     buffers, refill threads), which must be exactly the same from the second game to the last,
#     and with the process's working set, private bytes and handles, which may grow only within a
#     bound. The first game's save is the committed one as above.
#
# Both check that the program shows no other window (a modal box would stall the run) and that
# nothing of it is left running. The fixture map is tests/fixtures/fixture_map's text files over
# a copy of the default data's map 0 (the same eight regions), installed as quick battle map 3.
set -uo pipefail

mode=${1:-}
if { [ "$mode" != game ] && [ "$mode" != soak ]; } || [ $# -lt 6 ]; then
  echo "usage: $0 game|soak RUN_SH STATE_DIR KELVARN_EXE DATA_DIR WORK_DIR [GAMES]" >&2
  exit 2
fi
run_sh=$2 state=$3 exe_src=$4 data_src=$5 work=$6
games=1
[ "$mode" = soak ] && games=${7:-3}
case $games in '' | *[!0-9]*) echo "GAMES must be a whole number" >&2; exit 2 ;; esac
start_limit=${KELVARN_START_TIMEOUT:-90}
# A game of the fixture takes a few thousand frames; the bound is generous for a loaded machine.
game_limit=${KELVARN_GAME_TIMEOUT:-120}
close_limit=${KELVARN_CLOSE_TIMEOUT:-30}
source "$(dirname "${BASH_SOURCE[0]}")/program_lib.sh"
fixtures=$(cd "$program_dir/../fixtures" && pwd)

# The growth the process may show from the second game to the last: memory within
# max(MB_BOUND MB, PERCENT %) plus PER_GAME_KB for every game after the second, handles within
# HANDLE_BOUND. What is ours is checked exactly (the engine's figures above); these bounds are for
# the layers below it, which keep memory that the program has given back: under Wine the process
# holds Mesa's software rasterizer and its caches of compiled state and shaders, and heaps that do
# not return freed pages. In 30 games of the fixture, with every figure of the engine the same
# after each game (66 pictures, 104 MB of texels, 66 texture names), the working set the program
# read still rose by 8.8 MB from game 2 to game 30, in steps of 0.5 to 4 MB (games 4, 8, 21, 24),
# and the peaks Linux saw rose by 21 MB resident and 28 MB private data; the same run with sound
# off grew alike, and an earlier run by 12.6 MB, mostly after game 20. The bound lets a long run
# grow by about 1 MB a game on top of the fixed part: a leak of ours shows in the engine's
# figures long before it would reach the bound, and a short run is held to the fixed part.
mb_bound=${KELVARN_SOAK_MB:-8}
percent_bound=${KELVARN_SOAK_PERCENT:-5}
per_game_kb=${KELVARN_SOAK_PER_GAME_KB:-1024}
handle_bound=${KELVARN_SOAK_HANDLES:-16}

require_tools
make_program_folder
map="$work/data/QuickBattle/map3"
if ! cp -r "$work/data/QuickBattle/map0" "$map" || ! cp "$fixtures"/fixture_map/*.txt "$map/"; then
  fail "cannot install the fixture map"; finish
fi
attach_fixture
# The pointer rests in the middle of the screen, over the window and its map: the run must not
# read it (the saves would differ from the native build's, which has no mouse).
xdotool mousemove 640 512 2>/dev/null

export KELVARN_TEST_LOG="Z:$work/test.log"
export KELVARN_TEST_SEED=20261215 KELVARN_TEST_AUTOPLAY=$games KELVARN_TEST_AUTOPLAY_MAP=3
start_program "$start_limit" $((start_limit + games * game_limit + close_limit))
pass "start: window 0x$(printf %x "$win") appeared $(since "$started") s after the start"

# The process as Linux sees it: resident and private data (VmRSS, VmData, KB) and open file
# descriptors. Wine answers the program's own questions for private bytes and handles with 0, so
# these stand in for them. They are sampled ten times a second and each game gets the highest of
# its samples: a single reading depends on whether the next map is being loaded at that moment.
host_figures() {
  local rss data fds
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  data=$(awk '/^VmData:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
  [ -n "$rss" ] && [ -n "$data" ] && echo "$rss $data $fds"
}

# The run: the program ends by itself. Any second visible window of it meanwhile is a box.
running=$(now) boxes="" sampled=0 next_check=0 peak="0 0 0"
: >"$work/host_figures.txt"
while kill -0 "$runner" 2>/dev/null && elapsed_below "$running" $((games * game_limit)); do
  sample=$(host_figures)
  [ -n "$sample" ] && peak=$(echo "$peak $sample" | awk '{ for (i = 1; i <= 3; i++) printf "%d ", ($i > $(i + 3) ? $i : $(i + 3)) }')
  logged=$(tr -d '\r' <"$work/test.log" 2>/dev/null | grep -c 'Autoplay: game [0-9]* figures:')
  while [ "$sampled" -lt "$logged" ]; do
    sampled=$((sampled + 1))
    echo "$sampled $peak" >>"$work/host_figures.txt"
    peak="0 0 0"
  done
  if [ "$next_check" -le 0 ]; then
    shown=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$win" | head -n 1)
    if [ -n "$shown" ] && [ -z "$boxes" ]; then
      boxes="0x$(printf %x "$shown") \"$(xdotool getwindowname "$shown" 2>/dev/null)\""
    fi
    next_check=5
  fi
  next_check=$((next_check - 1))
  sleep 0.1
done
if [ -z "$boxes" ]; then pass "boxes: no other window of the program was shown"
else fail "boxes: the program showed another window: $boxes"; fi
wait_program_end "$close_limit" "$(since "$running") s of autoplay (the program quits by itself)"
check_leftovers
check_options_untouched

log="$work/test.log"
if [ ! -f "$log" ]; then
  fail "log: the program wrote no $log"; finish
fi
tr -d '\r' <"$log" | grep 'Autoplay:' | sed 's/^[0-9:]*: //' >"$work/autoplay.log"
if grep -q 'FAILED' "$work/autoplay.log"; then
  fail "autoplay: $(grep 'FAILED' "$work/autoplay.log" | head -n 3 | tr '\n' ' ')"
fi
ended=$(grep -c '^Autoplay: game [0-9]* ended' "$work/autoplay.log")
if [ "$ended" -eq "$games" ]; then
  pass "games: $ended of $games ended; the first: $(grep -m1 '^Autoplay: game 1 ended' "$work/autoplay.log")"
else
  fail "games: $ended of $games ended"
fi

# The first game's save against the committed files.
save="$work/save/QuickBattle/save0"
differ=() missing=()
for expected in "$fixtures"/fixture_save/*.txt; do
  file=$(basename "$expected")
  if [ ! -f "$save/$file" ]; then missing+=("$file")
  elif ! cmp -s "$expected" "$save/$file"; then differ+=("$file"); fi
done
if [ ${#missing[@]} -eq 0 ] && [ ${#differ[@]} -eq 0 ]; then
  pass "save: the first game's $(ls "$fixtures"/fixture_save/*.txt | wc -l) files are byte-identical with the committed ones"
else
  fail "save: missing ${missing[*]:-none}; different ${differ[*]:-none} (in $save)"
  for file in "${differ[@]}"; do
    diff <(tr '\r' '\n' <"$fixtures/fixture_save/$file") <(tr '\r' '\n' <"$save/$file") | head -n 8 | sed 's/^/      /'
  done
fi

# The figures of every game, and their growth from the second game to the last: the program's
# own (working set, private bytes, handles) and the Linux process's peaks (resident, private
# data, file descriptors). A figure the system gave as 0 in every game is not checked.
if [ "$mode" = soak ]; then
  figures="$work/figures.txt"
  sed -n 's/^Autoplay: game \([0-9]*\) figures: working set \([0-9]*\) KB, private bytes \([0-9]*\) KB, handles \([0-9]*\)$/\1 \2 \3 \4/p' \
    "$work/autoplay.log" | awk 'NR == FNR { host[$1] = $2 " " $3 " " $4; next }
      ($1 in host) && split(host[$1], h, " ") == 3 { print $0, host[$1] }' "$work/host_figures.txt" - >"$figures"
  note "game  working set KB  private KB  handles  |  peak VmRSS KB  VmData KB  fds"
  awk '{ printf "      %4d  %14d  %10d  %7d  |  %13d  %9d  %3d\n", $1, $2, $3, $4, $5, $6, $7 }' "$figures"
  if [ "$(wc -l <"$figures")" -ne "$games" ]; then
    fail "figures: $(wc -l <"$figures") of $games games have their figures"
  elif [ "$games" -lt 3 ]; then
    note "figures: fewer than 3 games, no growth to measure"
  else
    verdict=$(awk -v mb="$mb_bound" -v pc="$percent_bound" -v pg="$per_game_kb" -v hb="$handle_bound" '
      BEGIN { split("working set,private bytes,handles,VmRSS,VmData,fds", name, ",") }
      { for (i = 2; i <= 7; i++) { if (NR == 2) first[i] = $i; last[i] = $i; if ($i > 0) seen[i] = 1 } }
      END {
        bad = ""; good = ""
        for (i = 2; i <= 7; i++) {
          if (!seen[i]) continue
          counted = (i == 4 || i == 7)
          bound = counted ? hb : first[i] * pc / 100
          if (!counted && bound < mb * 1024) bound = mb * 1024
          if (!counted) bound += pg * (NR - 2)
          text = sprintf(" %s %+d%s", name[i - 1], last[i] - first[i], counted ? "" : " KB")
          if (last[i] - first[i] > bound) bad = bad text sprintf(" (bound %d)", bound); else good = good text
        }
        if (bad == "") printf "ok%s", good; else printf "grew%s", bad
      }' "$figures")
    case $verdict in
      ok*) pass "figures: flat from game 2 to game $games:${verdict#ok}" ;;
      *) fail "figures: from game 2 to game $games the process $verdict" ;;
    esac
  fi

  # What the engine holds after each game: the same from the second game to the last, exactly.
  # A figure the renderer does not count (-1) is shown but not compared.
  held="$work/engine_figures.txt"
  sed -n 's/^Autoplay: game \([0-9]*\) engine: pictures \([0-9]*\), images \([0-9]*\), image bytes \([0-9]*\) KB, device textures \(-*[0-9]*\), draw batches \([0-9]*\), sounds \([0-9]*\), voices \([0-9]*\), stream threads \([0-9]*\)$/\1 \2 \3 \4 \5 \6 \7 \8 \9/p' \
    "$work/autoplay.log" >"$held"
  note "game  pictures  images  image KB  textures  batches  sounds  voices  threads"
  awk '{ printf "      %4d  %8d  %6d  %8d  %8d  %7d  %6d  %6d  %7d\n", $1, $2, $3, $4, $5, $6, $7, $8, $9 }' "$held"
  if [ "$(wc -l <"$held")" -ne "$games" ]; then
    fail "engine: $(wc -l <"$held") of $games games have the engine's figures"
  elif [ "$games" -ge 3 ]; then
    changed=$(awk 'BEGIN { split("pictures,images,image KB,device textures,draw batches,sounds,voices,stream threads", name, ",") }
      NR == 2 { for (i = 2; i <= 9; i++) first[i] = $i }
      NR > 2 { for (i = 2; i <= 9; i++) if ($i != first[i] && first[i] != -1 && !(i in moved)) moved[i] = sprintf(" %s %d in game 2, %d in game %d;", name[i - 1], first[i], $i, $1) }
      END { for (i = 2; i <= 9; i++) if (i in moved) printf "%s", moved[i] }' "$held")
    if [ -z "$changed" ]; then pass "engine: what the engine holds is the same after every game from game 2 to game $games"
    else fail "engine: what the engine holds changed:$changed"; fi
  fi
fi
finish
