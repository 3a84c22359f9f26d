#!/bin/sh
# Plays one xboard match between two xboard engines, headless (xvfb-run,
# -noGUI), and checks what it left: every game finished with a result, no
# loss on time, no illegal move, no engine error or refused command in
# xboard's debug file, and a PGN file that pgn-extract reads without a
# complaint. Prints a short summary (also in OUTDIR/report.txt); exit
# status 0 when no fault of our programs was seen (a peer's own errors and
# losses on time are listed as notes).
#
# usage: tools/xboard-stress.sh OUTDIR GAMES "FIRST ENGINE" "SECOND ENGINE" [XBOARD OPTIONS...]
#   e.g. tools/xboard-stress.sh /tmp/m1 4 "$PWD/build/bin/velmorx -x" /usr/games/fairymax \
#          -tc 0:30 -inc 0.3
#        tools/xboard-stress.sh /tmp/m2 2 "$PWD/build/bin/velmorx -x" /usr/games/phalanx \
#          -tc 1 -mps 40 -xponder
#        tools/xboard-stress.sh /tmp/m3 2 "$PWD/build/bin/velmorx -x" /usr/games/fairymax \
#          -st 0:01 -lpf positions.fen -lpi -1
#        tools/xboard-stress.sh /tmp/m5 2 "$PWD/build/bin/velmor-shell -x" /usr/games/phalanx \
#          -tc 1 -mps 40
#        tools/xboard-stress.sh /tmp/m4 2 "polyglot $PWD/pg.ini" /usr/games/fairymax -tc 0:30 -inc 0.3
#          (pg.ini: [PolyGlot] EngineCommand=.../tolvex, EngineDir=a folder with Tolvex.eng)
# xboard's -tc and -st take minutes[:seconds]: "-st 1" is a minute a move.
# Each engine runs in a folder of its own (OUTDIR/first, OUTDIR/second), so
# two velmorx keep separate logs. OUTDIR also gets games.pgn, xboard.debug
# and report.txt. LIMIT (seconds, default 1200) bounds the whole match; a
# match still running then counts as a hang. ANALYZE_ONLY=1 checks the files
# of a match played before without playing again.
set -u
if [ $# -lt 4 ]; then
  sed -n '2,/^set -u/{/^set -u/d;p}' "$0"
  exit 2
fi
out=$1 games=$2 first=$3 second=$4
shift 4
limit=${LIMIT:-1200}
mkdir -p "$out/first" "$out/second"
out=$(cd "$out" && pwd)
start=$(date +%s)
status=0
if [ -z "${ANALYZE_ONLY:-}" ]; then
rm -f "$out/games.pgn" "$out/xboard.debug" "$out/report.txt"
timeout -k 10 "$limit" xvfb-run -a /usr/games/xboard -noGUI \
  -fcp "$first" -fd "$out/first" -scp "$second" -sd "$out/second" \
  -matchGames "$games" -saveGameFile "$out/games.pgn" \
  -debugMode true -nameOfDebugFile "$out/xboard.debug" \
  -autoCallFlag true -testClaims true \
  -settingsFile "$out/xboardrc" -saveSettingsOnExit false \
  -soundProgram "" -popupExitMessage false "$@" >"$out/xboard.out" 2>&1
status=$?
fi
elapsed=$(( $(date +%s) - start ))
[ -e "$out/games.pgn" ] && /usr/games/pgn-extract -s -o /dev/null "$out/games.pgn" >"$out/pgn-extract.txt" 2>&1
python3 - "$out" "$games" "$status" "$elapsed" "$*" "$first" "$second" <<'EOF'
import os, re, sys
out, games, status, elapsed, options = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
# Our engines (velmorx, velmor-shell, tolvex, or polyglot in front of tolvex): their errors
# are faults; a peer's complaints about commands it does not know are notes.
ours = {"first": bool(re.search(r"velmorx|velmor-shell|tolvex|polyglot", sys.argv[6])),
        "second": bool(re.search(r"velmorx|velmor-shell|tolvex|polyglot", sys.argv[7]))}
faults, notes = [], []
if status == 124 or status == 137:
    faults.append("match hung (killed after the time limit)")
elif status != 0:
    faults.append("xboard exit status %d" % status)
text = open(os.path.join(out, "games.pgn"), encoding="latin-1").read() if os.path.exists(os.path.join(out, "games.pgn")) else ""
parts = [g for g in re.split(r"(?=^\[Event )", text, flags=re.M) if g.strip()]
if len(parts) != games:
    faults.append("%d games in the PGN, not %d" % (len(parts), games))
results, plies = [], []
for g in parts:
    result = (re.search(r'^\[Result "([^"]*)"\]', g, re.M) or [None, "?"])[1]
    white = (re.search(r'^\[White "([^"]*)"\]', g, re.M) or [None, "?"])[1]
    black = (re.search(r'^\[Black "([^"]*)"\]', g, re.M) or [None, "?"])[1]
    end = re.search(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", g.strip())
    ending = end.group(1) if end else ""
    body = re.sub(r"\{[^}]*\}", " ", g.split("\n\n", 1)[-1])
    n = len(re.findall(r"\b(?:[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](?:=?[QRBN])?|O-O(?:-O)?)[+#]?", body))
    plies.append(n)
    results.append("%s(%s,%d)" % (result, ending, n))
    if result not in ("1-0", "0-1", "1/2-1/2"):
        faults.append("unfinished game %s-%s: %s %s" % (white, black, result, ending))
    elif re.search(r"time|forfeit|illegal|crash|disconnect|stall|error|exit", ending, re.I):
        # Whose fault: the loser's; a peer's loss (on time, say) is a note.
        loser = white if result == "0-1" else black if result == "1-0" else ""
        mine = re.search(r"velmorx|velmor|tolvex", loser, re.I) or result == "1/2-1/2"
        (faults if mine else notes).append("game %s-%s ended: %s" % (white, black, ending))
debug = os.path.join(out, "xboard.debug")
log = open(debug, encoding="latin-1").read().splitlines() if os.path.exists(debug) else []
bad = re.compile(r"Illegal move|illegal position|time forfeit|loses on time|on time|desync|"
                 r"^<\S+ *: *(Error|tellusererror|telluser)|unknown command|not supported|"
                 r"rejected|refused|ping .*without pong|exited|crash", re.I)
for line in log:
    if bad.search(line):
        if not ours["first"] or not ours["second"]:
            # xboard's own lines about a game a peer lost on time.
            if re.match(r"^(GameEnds|GE)\(|^\d+ >\S+ *: result", line) and any(
                    n.startswith("game ") and "on time" in n for n in notes):
                notes.append("debug: " + line.strip()[:160])
                continue
        m = re.match(r"^\d+ <(first|second) *:", line)
        peer = m and not ours[m.group(1)] and re.search(
            r"unknown command|not supported|Illegal move: *(computer|result|random|accepted|rejected|easy|hard)\b", line)
        (notes if peer else faults).append("debug: " + line.strip()[:160])
# The least time left on an engine's clock when xboard told it.
least = {}
for line in log:
    m = re.match(r"^\d+ >(\S+) *: time (-?\d+)", line)
    if m:
        least[m.group(1)] = min(least.get(m.group(1), 10**9), int(m.group(2)))
pe = os.path.join(out, "pgn-extract.txt")
if os.path.exists(pe):
    for line in open(pe, encoding="latin-1"):
        if line.strip() and not re.match(r"^\d+ games? matched", line.strip()):
            faults.append("pgn-extract: " + line.strip()[:160])
wins = {}
for g in parts:
    result = (re.search(r'^\[Result "([^"]*)"\]', g, re.M) or [None, "?"])[1]
    white = (re.search(r'^\[White "([^"]*)"\]', g, re.M) or [None, "?"])[1]
    black = (re.search(r'^\[Black "([^"]*)"\]', g, re.M) or [None, "?"])[1]
    if result == "1-0": wins[white] = wins.get(white, 0) + 1
    elif result == "0-1": wins[black] = wins.get(black, 0) + 1
    elif result == "1/2-1/2": wins["draw"] = wins.get("draw", 0) + 1
seen = []
uniq = [f for f in faults if not (f in seen or seen.append(f))]
kinds = sorted(set(re.sub(r"^debug: \d+ ", "", n) for n in notes if not n.startswith("debug: GE")))
lines = ["options: %s" % options,
         "games: %d of %d in %s s; score %s" % (len(parts), games, elapsed, wins),
         "least clock (centiseconds): %s" % least,
         "games: " + "; ".join(results),
         "peer notes: %s" % ("; ".join(kinds[:6]) or "none"),
         "faults: %d" % len(uniq)] + ["  " + f for f in uniq[:40]]
open(os.path.join(out, "report.txt"), "w").write("\n".join(lines) + "\n")
print("\n".join(lines))
sys.exit(1 if uniq else 0)
EOF
