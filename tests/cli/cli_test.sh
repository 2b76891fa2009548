#!/bin/sh
# Command-line tests of wavelet-smooth.
#   cli_test.sh WAVELET_SMOOTH EXAMPLE_CSV WORK_DIR [EMULATOR...]
# A cross-built tool runs under the given emulator command.
set -u
program=$1 example=$2 work=$3
shift 3
emulator="$*"
tool() { $emulator "$program" "$@"; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
passed=0 failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAILED: $*"; }

# expect_failure NAME STATUS MESSAGE-PATTERN ARGS...: fails with STATUS,
# stderr matches the pattern, and no output file is left behind.
expect_failure() {
  name=$1 status=$2 pattern=$3
  shift 3
  rm -f out.csv
  tool -o out.csv "$@" 2>err.txt
  got=$?
  [ $got -eq "$status" ] || { bad "$name: exit $got, expected $status"; return; }
  grep -q -- "$pattern" err.txt || { bad "$name: message '$(cat err.txt)' lacks '$pattern'"; return; }
  ls out.csv* >/dev/null 2>&1 && { bad "$name: output file left behind"; return; }
  ok
}

# Fixtures derived from the bundled example.
tail -n +2 "$example" | cut -d, -f2 > single.txt                    # one column, no header
tail -n +2 "$example" | tr ',' '\t' > tabs.tsv                      # shift<TAB>intensity
tail -n +2 "$example" | awk -F, '{ print $1 "   " $2 }' > blanks.txt  # blank-separated
awk -F, 'NR == 1 { print $0 ",second" } NR > 1 { print $0 "," $2 * 2 }' "$example" > two.csv

# Each layout round-trips: same shape, shift passed through, and the
# denoised column equals the one-column result.
tool single.txt > single.out || bad "single column"
[ "$(wc -l < single.out)" -eq 1501 ] && ok || bad "single column: 1501 lines"
tool "$example" > example.out || bad "two columns with header"
[ "$(head -1 example.out)" = "shift,intensity" ] && ok || bad "header kept"
[ "$(cut -d, -f1 example.out)" = "$(cut -d, -f1 "$example")" ] && ok || bad "shift passed through"
[ "$(tail -n +2 example.out | cut -d, -f2)" = "$(cat single.out)" ] && ok || bad "same result as one column"
tool tabs.tsv > tabs.out && [ "$(cut -f2 tabs.out)" = "$(cat single.out)" ] && ok || bad "tab layout"
tool blanks.txt > blanks.out && [ "$(awk '{ print $2 }' blanks.out)" = "$(cat single.out)" ] && ok || bad "blank layout"
tool two.csv > two.out || bad "two spectra"
[ "$(head -1 two.out)" = "shift,intensity,second" ] && ok || bad "two spectra header"
[ "$(tail -n +2 two.out | cut -d, -f2)" = "$(cat single.out)" ] && ok || bad "two spectra: first column"
tool - < single.txt > stdin.out && cmp -s stdin.out single.out && ok || bad "stdin to stdout"
tool -o file.csv single.txt && cmp -s file.csv single.out && ok || bad "-o FILE"
tool --baseline-free "$example" > free.out || bad "--baseline-free"
[ "$(head -1 free.out)" = "shift,intensity,intensity_baseline_free" ] && ok || bad "--baseline-free header"
[ "$(tail -n +2 free.out | cut -d, -f2)" = "$(cat single.out)" ] && ok || bad "--baseline-free keeps the result"

# Bad input: message with file, line and column where there is one.
printf '' > empty.txt
head -n 1500 single.txt > short.txt
cat single.txt single.txt > long.txt
sed '10s/.*/12x/' single.txt > word.txt
sed '20s/$/,7/' "$example" > ragged.csv
expect_failure "empty file" 1 "empty.txt: empty input" empty.txt
expect_failure "too few samples" 1 "short.txt: found 1500 samples, 1501 are required" short.txt
expect_failure "too many samples" 1 "found 3002 samples, 1501 are required" long.txt
expect_failure "non-numeric field" 1 "word.txt:10:1: not a number: '12x'" word.txt
expect_failure "ragged row" 1 "ragged.csv:20:1: ragged row" ragged.csv
expect_failure "missing file" 3 "missing.txt: cannot read" missing.txt
expect_failure "unknown option" 2 "unknown option --frobnicate" --frobnicate single.txt
expect_failure "bad plot name" 2 "must end in .svg or .png" --plot figure.pdf single.txt

# NaN and Inf are values, reported as a warning.
sed '5s/.*/nan/; 6s/.*/-inf/' single.txt > nan.txt
tool nan.txt > nan.out 2> nan.err && ok || bad "NaN input accepted"
grep -q "warning: nan.txt:5: 2 NaN or infinite" nan.err && ok || bad "NaN warning: $(cat nan.err)"
[ "$(grep -cx NaN nan.out)" -eq 1501 ] && ok || bad "NaN spectrum gives 1501 NaN"

tool --help | grep -q "Examples:" && ok || bad "--help shows an example"

# Plots: valid, non-trivial files.
if command -v gnuplot >/dev/null 2>&1; then
  tool --plot plot.svg -o plot_out.csv "$example" && ok || bad "svg plot"
  grep -q '<svg' plot.svg && [ "$(wc -c < plot.svg)" -gt 20000 ] && ok || bad "svg is a real figure"
  grep -q 'denoised' plot.svg && ok || bad "svg has a legend"
  tool --plot plot.png -o plot_out.csv "$example" && ok || bad "png plot"
  [ "$(head -c 8 plot.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] && ok || bad "png signature"
  [ "$(wc -c < plot.png)" -gt 20000 ] && ok || bad "png is non-trivial"
else
  bad "gnuplot is not installed"
fi

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
