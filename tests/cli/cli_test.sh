#!/bin/sh
# Command-line tests of wavelet-smooth.
#   cli_test.sh WAVELET_SMOOTH EXAMPLE_CSV DATA_DIR WORK_DIR [EMULATOR...]
# A cross-built tool runs under the given emulator command.
set -u
program=$1 example=$2 data=$3 work=$4
shift 4
emulator=""
if [ $# -gt 0 ]; then
  # Found now, so that tests running with another PATH still find it.
  emulator="$(command -v "$1")"
  shift
  emulator="$emulator $*"
fi
# tool ARGS...: runs the tool (with PATH=$tool_path when that is set).
tool_path=""
tool() { env ${tool_path:+PATH="$tool_path"} $emulator "$program" "$@"; }
# reference MODE EDGES TABLE DENOISED REPORT MASK: lone library calls
# (tests/cli/report_reference.c, named by WSJ_REPORT_REFERENCE).
reference() { $emulator "${WSJ_REPORT_REFERENCE:?names the report_reference program}" "$@"; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
passed=0 failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAILED: $*"; }
check() { # check NAME COMMAND...: the command succeeds
  name=$1
  shift
  if "$@"; then ok; else bad "$name"; fi
}
has() { grep -q -- "$2" "$1"; }     # has FILE PATTERN
lacks() { ! grep -q -- "$2" "$1"; } # lacks FILE PATTERN
# No temporary file (NAME.XXXXXX) is left in the current folder.
no_temporaries() { ! ls -A | grep -qE '\.(csv|txt|svg|png)\.[A-Za-z0-9]{6}$'; }

# expect_failure NAME STATUS MESSAGE-PATTERN ARGS...: fails with STATUS,
# stderr matches the pattern, and no output file is left behind.
expect_failure() {
  name=$1 status=$2 pattern=$3
  shift 3
  rm -f out.csv
  tool -o out.csv "$@" 2>err.txt
  got=$?
  [ $got -eq "$status" ] || { bad "$name: exit $got, expected $status ($(cat err.txt))"; return; }
  grep -q -- "$pattern" err.txt || { bad "$name: message '$(cat err.txt)' lacks '$pattern'"; return; }
  ls out.csv* >/dev/null 2>&1 && { bad "$name: output file left behind"; return; }
  ok
}

# --- Layouts -------------------------------------------------------------
tail -n +2 "$example" | cut -d, -f2 > single.txt                    # one column, no header
tail -n +2 "$example" | tr ',' '\t' > tabs.tsv                      # shift<TAB>intensity
tail -n +2 "$example" | awk -F, '{ print $1 "   " $2 }' > blanks.txt  # blank-separated
awk -F, 'NR == 1 { print $0 ",second" } NR > 1 { print $0 "," $2 * 2 }' "$example" > two.csv
# The example with metadata, a decimal comma and ';' (as a German
# spreadsheet writes it), in UTF-16 with its byte-order mark.
{ printf '#Instrument=\tbench\r\nshift;intensity\r\n'
  tail -n +2 "$example" | tr ',.' ';,' | sed 's/$/\r/'; } > semicolon.txt
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE semicolon.txt; } > utf16.txt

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
tool semicolon.txt > semicolon.out || bad "semicolons and decimal commas"
[ "$(head -1 semicolon.out)" = "shift;intensity" ] && ok || bad "semicolon header"
[ "$(tail -n +2 semicolon.out | cut -d';' -f2 | tr , .)" = "$(cat single.out)" ] && ok || bad "decimal comma result"
tool utf16.txt > utf16.out && cmp -s utf16.out semicolon.out && ok || bad "UTF-16 reads as its UTF-8 text"
tool - < single.txt > stdin.out && cmp -s stdin.out single.out && ok || bad "stdin to stdout"
tool -o file.csv single.txt && cmp -s file.csv single.out && ok || bad "-o FILE"
tool --output=file2.csv -- single.txt && cmp -s file2.csv single.out && ok || bad "--output=FILE and --"
tool --baseline-free "$example" > free.out || bad "--baseline-free"
[ "$(head -1 free.out)" = "shift,intensity,intensity_baseline_free" ] && ok || bad "--baseline-free header"
tool --exact single.txt > exact.out || bad "--exact"
[ "$(tail -n +2 free.out | cut -d, -f2)" = "$(cat exact.out)" ] && ok ||
  bad "--baseline-free keeps the result, which is --exact's"

# --- Edges -------------------------------------------------------------------
# By default the ends get mirrored margins; --exact gives the pipeline's own
# bits for 1501 equally spaced samples, whose ends curl on the example's
# sloping background (its last 20 samples three times as far from the
# noise-free spectrum as with margins).
# (The reference writes %.17g, the tool the shortest text of the same double.)
as_17_digits() { awk '{ printf "%.17g\n", $1 }' "$1"; }
reference off exact "$example" exact.expected exact.report exact.mask &&
  [ "$(as_17_digits exact.out)" = "$(cat exact.expected)" ] && ok || bad "--exact: raman_denoise's bits"
reference off mirrored "$example" mirrored.expected mirrored.report mirrored.mask &&
  [ "$(as_17_digits single.out)" = "$(cat mirrored.expected)" ] && ok || bad "default: the mirrored edge rule's bits"
clean="$(dirname "$example")/raman_example_clean.csv"
tail -n 20 "$clean" | cut -d, -f2 > clean_end.txt
end_error() { tail -n 20 "$1" | paste -d, - clean_end.txt | awk -F, '{ s += ($1 - $2)^2 } END { print sqrt(s / NR) }'; }
awk -v exact="$(end_error exact.out)" -v mirrored="$(end_error single.out)" 'BEGIN { exit !(mirrored * 2 < exact) }' &&
  ok || bad "the last 20 samples: mirrored $(end_error single.out), exact $(end_error exact.out)"
# A result that departs from the signal by more than the noise gets a note:
# the noise-free spectrum, whose band tops the pipeline rounds off.
tool -o /dev/null "$clean" 2> err.txt && has err.txt "note: .*raman_example_clean.csv: the result of intensity (distortion" &&
  has err.txt "likely departs from the signal by more than the noise" && ok || bad "distortion note: $(cat err.txt)"
tool -o /dev/null "$example" 2> err.txt && [ ! -s err.txt ] && ok || bad "no distortion note on the noisy example"

# --- Numbers written -----------------------------------------------------
# The shortest text that reads back by default; --precision N writes what
# printf's %.Ng writes (17: the same doubles).
tool --precision 6 single.txt > p6.out || bad "--precision 6"
awk '{ printf "%.6g\n", $1 }' single.out > p6.expected
cmp -s p6.out p6.expected && ok || bad "--precision 6 gives %.6g of the full result"
tool --precision 17 single.txt > p17.out && as_17_digits single.out | cmp -s - p17.out && ok ||
  bad "--precision 17: the shortest output's doubles"
# Missing and non-finite values are no samples: gaps inside the data are
# filled for denoising (with a note) and written back as they were read.
sed '5s/.*/nan/; 6s/.*/-inf/' single.txt > nan.txt
tool nan.txt > nan.out 2> nan.err && ok || bad "NaN input accepted"
has nan.err "note: nan.txt: 2 missing samples inside the data (lines 5, 6) filled by the cubic interpolation" && ok ||
  bad "NaN note: $(cat nan.err)"
[ "$(sed -n 5p nan.out)" = nan ] && [ "$(sed -n 6p nan.out)" = -inf ] && [ "$(grep -ci nan nan.out)" -eq 1 ] && ok ||
  bad "missing samples written back as read, the others denoised"
awk -F, 'NR == 1 { print } NR > 1 { print $1 "," (NR == 7 ? "inf" : $2) "," $2 }' two.csv > inf.csv
tool inf.csv > inf.out 2>/dev/null && [ "$(sed -n 7p inf.out | cut -d, -f2)" = inf ] &&
  [ "$(tail -n +2 inf.out | cut -d, -f3)" = "$(cat single.out)" ] && lacks inf.out NaN && ok ||
  bad "Inf input: written back as read, the other column as without it"
sed '2,59s/^\([0-9]*\),.*/\1,NA/' "$example" > leading_na.csv
tool leading_na.csv > leading_na.out 2> err.txt && has err.txt "denoised over lines 60 to 1502; the 58 samples outside" &&
  [ "$(sed -n 3p leading_na.out)" = "$(sed -n 3p leading_na.csv)" ] && ok ||
  bad "missing values at the start: denoised over the rest: $(cat err.txt)"

awk -F, 'NR == 1 { print $0 ",second" } NR > 1 { print $0 "," (NR < 1460 ? "NA" : $2) }' "$example" > short_column.csv
expect_failure "a spectrum too short over its values" 1 \
  "short_column.csv: spectrum 2 'second' has 43 samples with a value on the axis (of 1501 rows), at least 64" \
  short_column.csv

# A column of zeros has no scale: its result is NaN, and a note says so (as
# B&W Tek exports hold them, %TR and absorbance without a reference).
awk -F, 'NR == 1 { print $0 ",zeros" } NR > 1 { print $0 ",0" }' "$example" > zeros.csv
tool zeros.csv > zeros.out 2> err.txt &&
  has err.txt "note: zeros.csv: the result of zeros is NaN: the pipeline scales a spectrum by the sum of its values" &&
  [ "$(tail -n +2 zeros.out | cut -d, -f2)" = "$(tail -n +2 example.out | cut -d, -f2)" ] && ok ||
  bad "a column of zeros: $(cat err.txt)"
tool --columns intensity zeros.csv > zeros_left_out.out 2>/dev/null &&
  [ "$(tail -n +2 zeros_left_out.out | cut -d, -f3 | sort -u)" = 0 ] && ok || bad "--columns leaves a column of zeros as read"

# --- Bad input: message with file, line and column; status 1 --------------
printf '' > empty.txt
head -n 40 single.txt > short.txt
sed '10s/.*/12x/' single.txt > word.txt
sed '20s/$/,7/' "$example" > ragged.csv
tail -n +2 "$example" | awk -F, '{ printf "%d,%03d\n", $2, ($2 * 1000) % 1000 }' > decimal_comma.txt
sed '3s/,.*//' decimal_comma.txt > decimal_comma_short.txt
expect_failure "empty file" 1 "empty.txt: empty input" empty.txt
expect_failure "too few samples" 1 "short.txt: found 40 samples, at least 64 are required" short.txt
expect_failure "non-numeric field" 1 "word.txt:10:1: not a number: '12x'" word.txt
expect_failure "ragged row" 1 "ragged.csv:20:1: ragged row" ragged.csv
expect_failure "decimal comma or separator" 1 "decimal_comma.txt:1: ambiguous: .* say which with --decimal" \
  decimal_comma.txt
expect_failure "decimal comma, one row short" 1 "decimal_comma_short.txt:1: ambiguous" decimal_comma_short.txt
tool --decimal , decimal_comma.txt > decimal_comma.out 2>/dev/null && [ "$(wc -l < decimal_comma.out)" -eq 1501 ] &&
  has decimal_comma.out '^[0-9]*,[0-9]*$' && ok || bad "--decimal , reads one column with a decimal comma"
printf '\033[2J' > escape.bin
sed "10s/.*/12$(cat escape.bin)x/" single.txt > control.txt
expect_failure "control bytes escaped" 1 "control.txt:10:1: not a number: '12\\\\x1B\[2Jx'" control.txt
! grep -qF "$(cat escape.bin)" err.txt && ok || bad "raw control bytes reach the terminal"
printf '##TITLE=t\n##JCAMP-DX=4.24\n##FIRSTX=1\n##LASTX=3\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n1@AJ\n##END=\n' > sqz.jdx
expect_failure "compressed JCAMP-DX" 1 "sqz.jdx:7:1: compressed JCAMP-DX data (ASDF form: SQZ" sqz.jdx
expect_failure "missing file" 3 "missing.txt: cannot read" missing.txt
expect_failure "unknown option" 2 "unknown option --frobnicate" --frobnicate single.txt
expect_failure "bad plot name" 2 "must end in .svg or .png" --plot figure.pdf single.txt
expect_failure "bad --decimal" 2 "--decimal takes" --decimal x single.txt
expect_failure "bad --precision" 2 "--precision takes 1 to 17" --precision 18 single.txt
expect_failure "bad --separator" 2 "--separator takes , ; tab or blank" --separator : single.txt
expect_failure "--separator that does not fit" 1 "no rows of numbers found with ';' between columns" \
  --separator ';' two.csv

# --- Spectra of any length ------------------------------------------------
# Other lengths are brought to the pipeline's 1501 samples and back, with a
# note saying how; an equally spaced 1501 stays as it is.
head -n 1024 single.txt > n1024.txt
cat single.txt single.txt > n3002.txt
tool n1024.txt > n1024.out 2> err.txt && [ "$(wc -l < n1024.out)" -eq 1024 ] &&
  has err.txt "note: n1024.txt: 1024 samples: resampled onto 1401 equally spaced points and back" && ok ||
  bad "1024 samples: $(cat err.txt)"
tool n3002.txt > n3002.out 2> err.txt && [ "$(wc -l < n3002.out)" -eq 3002 ] &&
  has err.txt "note: n3002.txt: 3002 samples: denoised in overlapping windows of 1501 samples" && ok ||
  bad "3002 samples: $(cat err.txt)"
tool "$example" > /dev/null 2> err.txt && [ ! -s err.txt ] && ok || bad "no note for 1501 equally spaced samples"
# A descending axis gives the mirror image of the ascending result.
{ head -1 "$example"; tail -n +2 "$example" | tac; } > descending.csv
tool descending.csv > descending.out && [ "$(tail -n +2 descending.out | tac)" = "$(tail -n +2 example.out)" ] && ok ||
  bad "descending axis: the mirrored result"
sed '100s/^[0-9]*,/298.5,/' "$example" > unequal.csv
tool unequal.csv > /dev/null 2> err.txt && has err.txt "1501 samples on an unequally spaced axis: resampled" && ok ||
  bad "unequally spaced axis: $(cat err.txt)"
sed '100s/^[0-9]*,/297,/' "$example" > repeated.csv
sed '100s/^[0-9]*,/250,/' "$example" > turning.csv
sed '100s/^[0-9]*,/NaN,/' "$example" > nan_axis.csv
expect_failure "repeated axis value" 1 "repeated.csv:100: the axis value 297 repeats the one before" repeated.csv
expect_failure "axis that turns back" 1 "turning.csv:100: the axis turns back at 250" turning.csv
tool nan_axis.csv > nan_axis.out 2> err.txt && has err.txt "1 missing sample inside the data (line 100)" &&
  [ "$(sed -n 100p nan_axis.out)" = "$(sed -n 100p nan_axis.csv)" ] && ok || bad "axis value NaN: a gap, filled: $(cat err.txt)"
sed '100,103s/^[0-9]*,/NaN,/' "$example" > nan_axis4.csv
expect_failure "four missing axis values in a row" 1 \
  "nan_axis4.csv:100: 'intensity' has 4 samples in a row without a value or an axis value inside its data" nan_axis4.csv
expect_failure "--baseline-free for 1024 samples" 2 \
  "--baseline-free needs equally spaced spectra of exactly 1501 samples .*; n1024.txt: 1024 samples: resampled" \
  --baseline-free n1024.txt

# Instrument exports are read and denoised on their own axes.
for entry in horiba_labspec_acetonitrile.txt:80 labspec_latin1_paracetamol_A2.txt:80 \
  renishaw_wire_acetonitrile.txt:81 renishaw_wire_map_3_points.txt:211 wasatch_acetonitrile.csv:81 \
  openraman_acetonitrile_pixels.csv:81 rruff_diamond_R050206_processed.txt:80; do
  file=${entry%:*} lines=${entry#*:}
  tool "$data/formats/$file" > export.out 2> err.txt && [ "$(wc -l < export.out)" -eq "$lines" ] &&
    has err.txt "note: .*$file: [78]0 samples" && ok || bad "instrument export $file: $(cat err.txt)"
done

# Several axis columns: the axis said in a note; --axis-column and --columns
# choose the axis and the spectra, every other column written as read.
specapp="$data/formats/neegala_specapp_ps_532.csv"
tool "$specapp" > specapp.out 2> err.txt &&
  has err.txt "the axis is column 4 'Raman_Shift' (Raman shift); written through unchanged, not denoised: column 1 'Pixels'" &&
  [ "$(tail -n 81 specapp.out | cut -d, -f1-4)" = "$(tail -n 81 "$specapp" | cut -d, -f1-4)" ] && ok ||
  bad "several axis columns: $(cat err.txt)"
tool --axis-column Wavelength --columns 5,Processed_Data "$specapp" > chosen.out 2> err.txt &&
  has err.txt "the axis is column 2 'Wavelength' (wavelength)" &&
  [ "$(tail -n 81 chosen.out | cut -d, -f1-4,6)" = "$(tail -n 81 "$specapp" | cut -d, -f1-4,6)" ] &&
  [ "$(tail -n 80 chosen.out | cut -d, -f5)" != "$(tail -n 80 "$specapp" | cut -d, -f5)" ] &&
  [ "$(tail -n 80 chosen.out | cut -d, -f7)" != "$(tail -n 80 "$specapp" | cut -d, -f7)" ] && ok ||
  bad "--axis-column and --columns: $(cat err.txt)"
tool --columns 2 "$specapp" > /dev/null 2> err.txt && [ "$(grep -c "column 2 'Wavelength'" err.txt)" -eq 1 ] &&
  has err.txt "column 2 'Wavelength' is named like an axis (wavelength) but is denoised as a spectrum, as --columns asks" &&
  ok || bad "an axis column denoised as --columns asks: one note: $(cat err.txt)"
expect_failure "--axis-column past the last column" 2 "--axis-column 9: no such column (the table has 7 columns" \
  --axis-column 9 "$specapp"

# The WiRE map without its header line, and below a metadata line of as
# many blank-separated words (the separator judged on the table): a map in
# long format found by its structure, positions and shifts written as read.
tail -n +2 "$data/formats/renishaw_wire_map_3_points.txt" > headerless_map.txt
{ printf 'Date 2024-10-04 operator: name\r\n'; cat headerless_map.txt; } > metadata_map.txt
for file in headerless_map.txt metadata_map.txt; do
  tool "$file" > map.out 2> err.txt && [ "$(wc -l < map.out)" -eq 210 ] &&
    has err.txt "note: $file: read as a map in long format by its structure: 3 points of 70 shifts" &&
    [ "$(cut -f1-3 map.out)" = "$(tail -n 210 "$file" | tr -d '\r' | cut -f1-3)" ] && ok ||
    bad "map in long format without a header: $file: $(cat err.txt)"
done

# --- Input that is not a spectrum file is refused early --------------------
mkdir folder
expect_failure "an empty folder as input" 2 "no input to denoise" folder
yes 1 | tr -d '\n' | tool > /dev/null 2> err.txt
[ $? -eq 1 ] && has err.txt "line 1 is longer than 1048576 bytes with fewer than one field separator" && ok ||
  bad "endless line: $(cat err.txt)"

# --- Output targets --------------------------------------------------------
# A read-only file is refused and left as it was.
echo old > readonly.csv && chmod 444 readonly.csv
tool -o readonly.csv single.txt 2> err.txt
[ $? -eq 3 ] && has err.txt "readonly.csv is read-only: not replaced" && [ "$(cat readonly.csv)" = old ] && ok ||
  bad "read-only target: $(cat err.txt)"
# A replaced file keeps its permissions.
echo old > private.csv && chmod 640 private.csv
tool -o private.csv single.txt && [ "$(stat -c %a private.csv)" = 640 ] && cmp -s private.csv single.out && ok ||
  bad "replaced file keeps mode 640"
# A symbolic link is followed: its target is written, the link stays.
echo old > target.csv && ln -s target.csv link.csv
tool -o link.csv single.txt && [ -L link.csv ] && cmp -s target.csv single.out && ok || bad "symbolic link followed"
ln -s nowhere.csv dangling.csv
tool -o dangling.csv single.txt 2> err.txt
[ $? -eq 3 ] && has err.txt "dangling.csv is a symbolic link to a missing file" && [ ! -e nowhere.csv ] && ok ||
  bad "dangling link: $(cat err.txt)"
# A file of several names (hard links) can be neither replaced (the other
# names would keep the old content) nor written in place (a failed write
# would leave it half-written): refused, both names as they were.
echo old > linked.csv && ln linked.csv other_name.csv
tool -o linked.csv single.txt 2> err.txt
[ $? -eq 3 ] && has err.txt "linked.csv has 2 names (hard links), which someone may rely on" &&
  [ "$(cat linked.csv)" = old ] && [ "$(cat other_name.csv)" = old ] && ok || bad "hard-linked target: $(cat err.txt)"
# A FIFO stays a FIFO and gets the result.
mkfifo fifo
cat fifo > from_fifo.out &
tool -o fifo single.txt && wait && [ -p fifo ] && cmp -s from_fifo.out single.out && ok || bad "FIFO written directly"
# Devices are written directly, never replaced (private nodes, so that a
# fault cannot touch the system's own).
if [ "$(id -u)" -eq 0 ] && mknod null_device c 1 3 2>/dev/null && mknod full_device c 1 7 2>/dev/null; then
  tool -o null_device single.txt && [ -c null_device ] && ok || bad "null device stays a device"
  tool -o full_device single.txt 2> err.txt
  [ $? -eq 3 ] && [ -c full_device ] && has err.txt "full_device: cannot write: No space left on device" && ok ||
    bad "full device: $(cat err.txt)"
else
  echo "skipped: device targets (needs root and mknod)"
fi
tool single.txt > /dev/full 2> err.txt
[ $? -eq 3 ] && has err.txt "standard output: cannot write: No space left on device" && ok ||
  bad "full disk on standard output: $(cat err.txt)"
tool -o no_folder/out.csv single.txt 2> err.txt
[ $? -eq 3 ] && has err.txt "folder 'no_folder' does not exist" && ok || bad "missing output folder: $(cat err.txt)"
expect_failure "folder as output" 3 "folder is a folder" single.txt -o folder
check "no temporary files after output failures" no_temporaries

# --- Several inputs --------------------------------------------------------
mkdir many && cp single.txt many/a.txt && cp "$example" many/b.csv && cp word.txt many/c && cp single.txt many/d
tool many/a.txt many/b.csv many/c many/d 2> err.txt
[ $? -eq 1 ] && ok || bad "several inputs: status of the worst"
cmp -s many/a.denoised.txt single.out && cmp -s many/b.denoised.csv example.out && ok || bad "NAME.EXT to NAME.denoised.EXT"
cmp -s many/d.denoised single.out && [ ! -e many/c.denoised ] && has err.txt "many/c:10:1: not a number" && ok ||
  bad "no extension: NAME.denoised; a bad input writes nothing"
cmp -s many/a.txt single.txt && ok || bad "inputs unchanged"
expect_failure "-o with several inputs" 2 "-o takes one input" many/a.txt many/d
tool many/a.txt many/a.denoised.txt 2> err.txt
[ $? -eq 2 ] && has err.txt "note: skipped 1 input named as this program's outputs (NAME.denoised.EXT): many/a.denoised.txt" &&
  has err.txt "many/a.denoised.txt exists: not replaced (--force replaces it)" && ok ||
  bad "an output among the inputs, an output that exists: $(cat err.txt)"
tool many/a.txt ./many/a.txt 2> err.txt
[ $? -eq 2 ] && has err.txt "./many/a.txt is given twice (also as many/a.txt)" && ok || bad "input given twice: $(cat err.txt)"
# A JCAMP-DX or SPC file's result is a CSV table, named NAME.denoised.csv
# (whatever the input's extension), with the bytes the file alone gives.
mkdir forms && cp "$data/formats/spc/RAMAN.SPC" "$data/formats/spc/s_evenx.spc" forms/
{ printf '##TITLE=t\n##JCAMP-DX=4.24\n##XUNITS=1/CM\n##FIRSTX=100\n##LASTX=1600\n##NPOINTS=1501\n'
  printf '##XYDATA=(X++(Y..Y))\n'; awk '{ print 99 + NR, $1 }' single.txt; printf '##END=\n'; } > forms/j.jdx
cp forms/j.jdx forms/jcamp.txt
tool forms/RAMAN.SPC forms/s_evenx.spc forms/j.jdx forms/jcamp.txt 2>/dev/null && ok || bad "SPC and JCAMP-DX inputs"
for name in RAMAN:SPC s_evenx:spc j:jdx jcamp:txt; do
  stem=${name%:*}
  tool "forms/$stem.${name#*:}" 2>/dev/null | cmp -s - "forms/$stem.denoised.csv" && ok || bad "forms/$stem.denoised.csv"
done
[ "$(ls forms | grep -c denoised)" -eq 4 ] && ok || bad "no output named after the input's format: $(ls forms)"
tool --axis-column 2 forms/j.jdx 2> err.txt | cmp -s - forms/j.denoised.csv &&
  has err.txt "note: forms/j.jdx: a JCAMP-DX file has one axis and its spectra, no columns to choose; not used: --axis-column" &&
  ok || bad "column options on a JCAMP-DX file: noted as not used: $(cat err.txt)"

cp forms/j.jdx forms/s_evenx.jdx
tool --force forms/s_evenx.spc forms/s_evenx.jdx 2> err.txt
[ $? -eq 2 ] && has err.txt "the output forms/s_evenx.denoised.csv (of forms/s_evenx.spc) and the output forms/s_evenx.denoised.csv (of forms/s_evenx.jdx) are one file" &&
  ok || bad "two inputs, one CSV output: $(cat err.txt)"
rm forms/s_evenx.jdx
# --output-dir: made with the folders above it, each result in it as
# NAME.denoised.EXT, for one input as for several.
tool --output-dir made/deeper forms/RAMAN.SPC 2>/dev/null && cmp -s made/deeper/RAMAN.denoised.csv forms/RAMAN.denoised.csv &&
  ok || bad "--output-dir for one input: $(ls -R made)"
tool --output-dir made many/a.txt many/d 2>/dev/null && cmp -s made/a.denoised.txt single.out && cmp -s made/d.denoised single.out &&
  ok || bad "--output-dir for several inputs: $(ls made)"
# Run again over the folder: its own outputs skipped with one note, the
# existing results not replaced (and the run says so); --force replaces them.
echo old > forms/j.denoised.csv
tool forms 2> err.txt
[ $? -eq 2 ] && [ "$(grep -c 'note: skipped' err.txt)" -eq 1 ] && has err.txt "skipped 4 inputs named as this program's outputs" &&
  has err.txt "forms/j.denoised.csv exists: not replaced (--force replaces it)" &&
  has err.txt "^wavelet-smooth: 4 of 4 inputs failed: forms/RAMAN.SPC" && [ "$(cat forms/j.denoised.csv)" = old ] && ok ||
  bad "re-run over a folder: $(cat err.txt)"
tool --force forms 2> err.txt && tool forms/j.jdx 2>/dev/null | cmp -s - forms/j.denoised.csv && ok || bad "--force: $(cat err.txt)"
# A broken SPC file among good ones: named, nothing written for it, the
# others written, status 1.
head -c 3000 forms/RAMAN.SPC > forms/cut.spc
rm -f forms/*.denoised.*
tool forms/cut.spc forms/s_evenx.spc 2> err.txt
[ $? -eq 1 ] && has err.txt "forms/cut.spc: SPC file cut short" && [ ! -e forms/cut.denoised.csv ] &&
  [ -s forms/s_evenx.denoised.csv ] && has err.txt "1 of 2 inputs failed: forms/cut.spc" && ok ||
  bad "broken SPC among several: $(cat err.txt)"

# --- Names of one file -------------------------------------------------------
# Inputs, output, plot and report are compared as files, whatever the
# spelling (./NAME, a hard link, standard input or output as a file): a
# result that would overwrite an input or another result is refused before
# any work, status 2, and nothing is written.
cp single.txt raw.txt && ln raw.txt raw_link.txt
one_file() { # one_file NAME STATUS PATTERN: as a run just ended; raw.txt untouched, no x.csv or p.svg
  [ "$2" -eq 2 ] && has err.txt "$3" && cmp -s raw.txt single.txt && [ ! -e x.csv ] && [ ! -e p.svg ] &&
    no_temporaries && ok || bad "$1: status $2, $(cat err.txt)"
}
tool -o ./x.csv --report x.csv raw.txt 2> err.txt
one_file "output and report, new" $? "the output ./x.csv and the report x.csv are one file"
tool -o p.svg --plot p.svg raw.txt 2> err.txt
one_file "output and plot" $? "the output p.svg and the plot p.svg are one file"
for output in raw.txt ./raw.txt "$work/raw.txt" raw_link.txt; do
  tool -o $output raw.txt 2> err.txt
  one_file "output $output of input raw.txt" $? "the output $output is the input raw.txt"
done
has err.txt "(two names, hard links, of one file)" && ok || bad "a hard link is named as such: $(cat err.txt)"
tool --report raw_link.txt -o x.csv raw.txt 2> err.txt
one_file "report that is the input" $? "the report raw_link.txt is the input raw.txt"
tool -o raw.txt < raw.txt 2> err.txt
one_file "output that is standard input" $? "the output raw.txt is standard input"
tool raw.txt >> raw.txt 2> err.txt
one_file "standard output that is the input" $? "standard output is the input raw.txt"
tool -o x.csv --report - raw.txt >> x.csv 2> err.txt
status=$?
[ "$(wc -c < x.csv)" -eq 0 ] && rm x.csv
one_file "report on standard output, which is the output" $status "the output x.csv and standard output are one file"
tool -o /dev/null --report /dev/null raw.txt 2> err.txt && ok || bad "a device may take several results: $(cat err.txt)"

# --- Progress --------------------------------------------------------------
awk -F, '{ line = $0; for (k = 1; k < 100; k++) line = line "," $2; print line }' "$example" > wide.csv
tool wide.csv > wide.out 2> err.txt && [ ! -s err.txt ] && ok || bad "no progress bar when stderr is not a terminal"
if command -v script > /dev/null 2>&1; then
  script -qec "$emulator $program -o wide2.out wide.csv" /dev/null > typescript.txt 2>&1
  has typescript.txt "100/100 spectra" && cmp -s wide2.out wide.out && ok || bad "progress bar on a terminal"
else
  echo "skipped: progress bar on a terminal (no script command)"
fi

# --- Threads ---------------------------------------------------------------
# Nine different spectra (scaled, offset copies) on the example's axis, at
# 1501 equally spaced samples (the pipeline's batch), cut to 1024 and on an
# unequally spaced axis (the any-length batch).  Every -j gives the bits of
# -j 1, and a column gives in the batch what it gives alone.
awk -F, 'NR == 1 { printf "shift"; for (k = 1; k <= 9; k++) printf ",c%d", k; print "" }
  NR > 1 { printf "%s", $1; for (k = 1; k <= 9; k++) printf ",%.10g", $2 * (1 + 0.1 * k) + 7 * k; print "" }' \
  "$example" > columns.csv
head -n 1025 columns.csv > columns_1024.csv
sed '100s/^[0-9]*,/298.5,/' columns.csv > columns_uneven.csv
for fixture in columns columns_1024 columns_uneven; do
  tool -j 1 $fixture.csv > $fixture.j1 2>/dev/null || bad "$fixture: -j 1"
  for j in 2 3 7 0; do
    tool -j $j $fixture.csv > $fixture.j$j 2>/dev/null && cmp -s $fixture.j$j $fixture.j1 && ok ||
      bad "$fixture: -j $j gives the bits of -j 1"
  done
  for k in 1 5 9; do
    cut -d, -f1,$((k + 1)) $fixture.csv > column.csv
    tool -j 1 column.csv > column.out 2>/dev/null &&
      [ "$(cut -d, -f2 column.out)" = "$(cut -d, -f$((k + 1)) $fixture.j1)" ] && ok ||
      bad "$fixture: column $k alone gives what it gives in the batch"
  done
done
tool -jall columns.csv > /dev/null 2> err.txt
[ $? -eq 2 ] && has err.txt "-j takes a thread count (0: every online CPU), not all" && ok ||
  bad "-j with a word: $(cat err.txt)"
tool -j 1 --baseline-free columns.csv > free1.out && tool --jobs=4 --baseline-free columns.csv > free4.out &&
  cmp -s free1.out free4.out && ok || bad "--baseline-free on four threads gives the bits of one"
{ head -1 columns.csv; tail -n +2 columns.csv | tac; } > columns_descending.csv
tool -j3 columns_descending.csv > columns_descending.out &&
  [ "$(tail -n +2 columns_descending.out | tac)" = "$(tail -n +2 columns.j1)" ] && ok ||
  bad "descending axis on three threads: the mirrored result"
# Interrupted while the threads denoise (the bar shows the batch has begun):
# the process ends by the signal at once, and leaves nothing behind.
# interrupt_batch ARGS...: runs the tool with ARGS on a terminal (script),
# sends it SIGINT as soon as its progress bar shows that the batch of 400
# spectra has begun, and returns once it has ended; what the terminal showed
# is left in interrupted.log.  The terminal's output is read as it comes, not
# polled from a file: only this run's bar counts (an earlier run's log, read
# before this run had emptied it, once sent SIGINT to no one), the signal
# follows the bar within moments on a loaded machine and under an emulator
# alike, and a tool that ends without a bar ends the wait.  perl writes the
# pid before it becomes the tool, so the pid is there once the bar is.
# interrupted_tail: the last states of the bar, and the files left.
interrupted_tail() {
  echo "$(tr '\r' '\n' < interrupted.log | sed 's/\x1b\[K//g' | grep . | tail -2 | tr '\n' ' ')files: $(ls -A | grep interrupted | tr '\n' ' ')"
}
interrupt_batch() {
  rm -f tool.pid interrupted.log
  script -qfec "perl -e 'open(my \$f, \">\", \"tool.pid\"); print \$f \$\$; close \$f; \$SIG{INT} = \"DEFAULT\"; exec @ARGV or die' $emulator $program $*" \
    /dev/null < /dev/null 2>&1 |
    perl -e '$| = 1; my ($seen, $sent) = ("", 0);
      while (sysread(STDIN, my $chunk, 4096)) {
        print $chunk;
        next if $sent;
        $seen .= $chunk;
        next unless $seen =~ m{/400 spectra};
        open(my $f, "<", "tool.pid") or die "tool.pid: $!";
        kill "INT", 0 + <$f>;
        $sent = 1;
      }' > interrupted.log
}
if command -v script > /dev/null 2>&1 && command -v perl > /dev/null 2>&1; then
  awk -F, '{ line = $0; for (k = 2; k <= 400; k++) line = line "," (NR == 1 ? "s" k : $2 + k); print line }' \
    "$example" > map400.csv
  rm -f interrupted.csv
  interrupt_batch -j 2 -o interrupted.csv map400.csv
  has interrupted.log "/400 spectra" && lacks interrupted.log "400/400 spectra" && [ ! -e interrupted.csv ] &&
    no_temporaries && ok || bad "interrupted during the batch: $(interrupted_tail)"
else
  echo "skipped: interrupt during the batch (no script or perl command)"
fi

# --- Despiking and the quality report ---------------------------------------
# Spikes on the nine columns: one sample of column 2 (data row 400), two of
# column 5 (800, 801), one of column 9 (1200, beyond a 1024-sample cut).
awk -F, -v OFS=, 'NR == 401 { $3 += 3000 } NR == 801 { $6 += 3000 } NR == 802 { $6 += 2500 }
  NR == 1201 { $10 += 4000 } { print }' columns.csv > spikes.csv
head -n 1025 spikes.csv > spikes_1024.csv
{ head -1 spikes.csv; tail -n +2 spikes.csv | tac; } > spikes_descending.csv
# The same nine spectra as a 3 x 3 raster map in long format, row by row.
awk -F, 'NR == 1 { next } { for (k = 0; k < 9; k++) value[k, NR] = $(k + 2); shift[NR] = $1; last = NR }
  END { print "X,Y,Wave,Intensity"
        for (k = 0; k < 9; k++) for (r = 2; r <= last; r++) print k % 3 "," int(k / 3) "," shift[r] "," value[k, r] }' \
  spikes.csv > spikes_map.csv
# name | file | options | despiking of the reference | edges | samples replaced
while IFS='|' read -r name file options mode edges replaced; do
  reference "$mode" "$edges" "$file" expected.out expected.report expected.mask || { bad "$name: reference failed"; continue; }
  [ "$(tr '\n' ' ' < expected.mask)" = "$replaced" ] && ok ||
    bad "$name: replaced samples $(tr '\n' ' ' < expected.mask), expected $replaced"
  for j in 1 4; do
    rm -f report.csv
    tool -j $j $options --precision 17 --report report.csv -o despiked.out "$file" 2>/dev/null ||
      { bad "$name -j $j: failed"; continue; }
    tail -n +2 despiked.out | cut -d, -f2- | cmp -s - expected.out && ok ||
      bad "$name -j $j: the result differs from lone library calls"
    [ "$(head -1 report.csv)" = "index,spectrum,noise_sigma,noise_correlation,peak_height,peak_snr_before,removed_sigma,removed_to_noise,distortion,distortion_warning,narrowest_band,spikes_removed,negative_samples,peak_weight_safeguard,has_nan" ] &&
      [ "$(tail -n +2 report.csv | cut -d, -f1 | tr '\n' ' ')" = "1 2 3 4 5 6 7 8 9 " ] &&
      [ "$(tail -n +2 report.csv | cut -d, -f2 | tr '\n' ' ')" = "c1 c2 c3 c4 c5 c6 c7 c8 c9 " ] && ok ||
      bad "$name -j $j: report header, index and names"
    tail -n +2 report.csv | cut -d, -f3- | cmp -s - expected.report && ok ||
      bad "$name -j $j: the report differs from the library's, bit for bit"
  done
  # --mask: the same samples as 1 in a table of the input's layout (the
  # axis column as written, then one column of 0 and 1 per spectrum).
  [ -z "$mode" ] || [ "$mode" = off ] && continue
  rm -f mask.csv
  tool $options --mask mask.csv -o despiked.out "$file" 2>/dev/null || { bad "$name --mask: failed"; continue; }
  [ "$(head -1 mask.csv)" = "$(head -1 "$file")" ] &&
    [ "$(tail -n +2 mask.csv | cut -d, -f1)" = "$(tail -n +2 "$file" | cut -d, -f1)" ] &&
    [ -z "$(tail -n +2 mask.csv | cut -d, -f2- | tr -d '01,\n')" ] && ok || bad "$name --mask: layout"
  [ "$(awk -F, 'NR > 1 { for (k = 2; k <= NF; k++) if ($k == 1) print k - 1 "," NR - 1 }' mask.csv | sort -t, -k1,1n -k2,2n |
      tr '\n' ' ')" = "$replaced" ] && ok || bad "$name --mask: replaced samples"
done <<'CASES'
each alone, 1501 samples|spikes.csv|--despike=alone|alone|mirrored|2,400 5,800 5,801 9,1200 
each alone, 1501 samples, --exact|spikes.csv|--despike=alone --exact|alone|exact|2,400 5,800 5,801 9,1200 
bare --despike on columns: each alone|spikes.csv|--despike|alone|mirrored|2,400 5,800 5,801 9,1200 
a sequence, 1501 samples|spikes.csv|--despike=sequence|sequence|mirrored|2,400 5,800 5,801 9,1200 
a sequence, 1501 samples, --exact|spikes.csv|--despike=sequence --exact|sequence|exact|2,400 5,800 5,801 9,1200 
a map of three per row, 1501 samples|spikes.csv|--despike=map:3|map:3|mirrored|2,400 5,800 5,801 9,1200 
each alone, 1024 samples|spikes_1024.csv|--despike=alone|alone|mirrored|2,400 5,800 5,801 
each alone, 1024 samples, --exact|spikes_1024.csv|--despike=alone --exact|alone|exact|2,400 5,800 5,801 
a sequence, 1024 samples|spikes_1024.csv|--despike=sequence|sequence|mirrored|2,400 5,800 5,801 
a map, 1024 samples|spikes_1024.csv|--despike=map:3|map:3|mirrored|2,400 5,800 5,801 
a sequence on a descending axis|spikes_descending.csv|--despike=sequence|sequence|mirrored|2,1102 5,701 5,702 9,302 
report without despiking, 1501 samples|spikes.csv||off|mirrored|
report without despiking, 1501 samples, --exact|spikes.csv|--exact|off|exact|
report without despiking, 1024 samples|spikes_1024.csv||off|mirrored|
CASES
# Despiking changes only the spectra that carry a spike: the others give the
# bits of a run without it.
tool spikes.csv > plain.out && tool --despike spikes.csv > despiked.out || bad "spikes.csv with and without --despike"
for k in 1 2 3 4 5 6 7 8 9; do
  same=no
  [ "$(cut -d, -f$((k + 1)) plain.out)" = "$(cut -d, -f$((k + 1)) despiked.out)" ] && same=yes
  case $k in 2 | 5 | 9) want=no ;; *) want=yes ;; esac
  [ $same = $want ] && ok || bad "--despike: column $k unchanged: $same, expected $want"
done
# A raster map in long format is despiked as a map by default, with a note;
# its spectra get what the same spectra get as columns with --despike=map:3.
tool --despike --report map_report.csv -o map.out spikes_map.csv 2> err.txt &&
  has err.txt "note: spikes_map.csv: despiked as a map of 3 spectra per row" && ok || bad "map by default: $(cat err.txt)"
tool --despike=map:3 --report columns_report.csv -o columns_map.out spikes.csv || bad "--despike=map:3 on columns"
awk -F, 'NR > 1 { for (k = 2; k <= NF; k++) value[k, NR] = $k; last = NR; fields = NF }
  END { for (k = 2; k <= fields; k++) for (r = 2; r <= last; r++) print value[k, r] }' columns_map.out > columns_map.values
[ "$(tail -n +2 map.out | cut -d, -f4)" = "$(cat columns_map.values)" ] &&
  [ "$(tail -n +2 map_report.csv | cut -d, -f3-)" = "$(tail -n +2 columns_report.csv | cut -d, -f3-)" ] && ok ||
  bad "long-format map: the results and reports of --despike=map:3 on the columns"
[ "$(tail -n +2 map_report.csv | cut -d, -f2 | head -2 | tr '\n' ' ')" = "X=0 Y=0 X=1 Y=0 " ] && ok ||
  bad "long-format map: the report names the points"
# Written column by column (Y runs fastest), or with a short last row: read
# as rows of three all the same.
awk -F, -v OFS=, 'NR == 1 { print; next } { split($0, f, ","); print f[2], f[1], f[3], f[4] }' spikes_map.csv   > spikes_map_columns.csv
awk -F, 'NR == 1 || $1 + 3 * $2 < 8' spikes_map.csv > spikes_map_8.csv
for fixture in spikes_map_columns spikes_map_8; do
  tool --despike -o map.out $fixture.csv 2> err.txt && has err.txt "note: $fixture.csv: despiked as a map of 3 spectra per row" &&
    ok || bad "$fixture: read as rows of three: $(cat err.txt)"
done
tool --despike -o three.out "$data/formats/renishaw_wire_map_3_points.txt" 2> err.txt &&
  has err.txt "do not form a raster of X and Y in row order: despiked as a sequence in file order" && ok ||
  bad "map points off a raster: despiked as a sequence, with a note: $(cat err.txt)"
# One spectrum per row, its wells labelled by column and row: a raster too.
tool --despike -o wells.out "$data/formats/labspec_multiwell_map_wide.txt" 2> err.txt &&
  has err.txt "labspec_multiwell_map_wide.txt: despiked as a map of 12 spectra per row" && ok ||
  bad "wide map on a raster: despiked as a map, with a note: $(cat err.txt)"
# The report on standard output, beside a result in a file; a name that CSV
# must quote.
tool --despike --report - -o despiked.out spikes.csv > stdout_report.csv && tool --despike --report file_report.csv \
  -o despiked2.out spikes.csv && cmp -s stdout_report.csv file_report.csv && cmp -s despiked.out despiked2.out && ok ||
  bad "--report - writes the report to standard output"
{ echo 'shift,a "b"'; tail -n +2 "$example"; } > quoted_name.csv
tool --report - -o quoted.out quoted_name.csv | sed -n 2p | grep -q '^1,"a ""b""",' && ok || bad "a name with quotes is quoted"
# A failed run leaves the report as it was (or absent), and no temporary file.
echo old > old_report.csv
for args in "word.txt" "-o no_folder/out.csv spikes.csv" "--despike=map spikes.csv"; do
  rm -f new_report.csv
  tool --despike --report old_report.csv $args > /dev/null 2>&1 && bad "$args: should fail"
  tool --despike --report new_report.csv $args > /dev/null 2>&1
  [ "$(cat old_report.csv)" = old ] && [ ! -e new_report.csv ] && no_temporaries && ok ||
    bad "failed run ($args): the report was touched"
done
expect_failure "report into a missing folder" 3 "folder 'no_folder' does not exist" --report no_folder/r.csv spikes.csv
echo old > readonly_report.csv && chmod 444 readonly_report.csv
expect_failure "read-only report" 3 "readonly_report.csv is read-only" --report readonly_report.csv spikes.csv
check "no temporary files after failing reports" no_temporaries
# Interrupted while despiking and denoising: nothing is left behind.
if command -v script > /dev/null 2>&1 && command -v perl > /dev/null 2>&1; then
  rm -f interrupted.csv interrupted_report.csv
  interrupt_batch -j 2 --despike=sequence --report interrupted_report.csv -o interrupted.csv map400.csv
  has interrupted.log "/400 spectra" && lacks interrupted.log "400/400 spectra" && [ ! -e interrupted.csv ] &&
    [ ! -e interrupted_report.csv ] && no_temporaries && ok ||
    bad "interrupted while despiking: $(interrupted_tail)"
else
  echo "skipped: interrupt while despiking (no script or perl command)"
fi
# --despike-only writes the despiked spectra: denoised without despiking
# they give what --despike gives (each alone), and they differ from the input
# only where the mask says.
tool --despike-only --mask only_mask.csv -o only.csv spikes.csv && tool only.csv > only_denoised.out &&
  tool --despike=alone spikes.csv > alone.out && cmp -s only_denoised.out alone.out && ok ||
  bad "--despike-only, then denoised: not what --despike gives"
paste -d, spikes.csv only.csv only_mask.csv | awk -F, 'NR > 1 { for (k = 2; k <= 10; k++) {
    changed = $k != $(k + 10); if (changed != ($(k + 20) == 1)) bad = 1 } } END { exit bad }' && ok ||
  bad "--despike-only: changed samples and the mask disagree"
# A --narrowest-band wider than a band the spectrum clearly holds is warned
# of, naming the band; without --narrowest-band there is no warning.
awk 'BEGIN { srand(3); print "shift,narrow"
  for (i = 0; i < 1501; i++) { noise = (rand() + rand() + rand() - 1.5) * 2
    print 100 + i "," 100 + 800 * exp(-(i - 700) ^ 2 / 2.25) + 400 * exp(-(i - 300) ^ 2 / 50) + noise } }' > narrow_band.csv
tool --despike --narrowest-band 4 -o narrow.out narrow_band.csv 2> err.txt &&
  has err.txt "warning: narrow_band.csv: spectrum 1 (narrow) holds a band at 800 about 2.5 samples wide, narrower than --narrowest-band 4" &&
  ok || bad "--narrowest-band wider than a band: $(cat err.txt)"
tool --despike -o narrow.out narrow_band.csv 2> err.txt && lacks err.txt "warning" && ok ||
  bad "--despike alone warns: $(cat err.txt)"
# Wrong usage: status 2, nothing written.
expect_failure "--mask without --despike" 2 "--mask needs --despike (or --despike-only)" --mask mask.csv spikes.csv
expect_failure "--mask that is the output" 2 "the output out.csv and the mask out.csv are one file" --despike --mask out.csv spikes.csv
expect_failure "--despike-only with --report" 2 "--report needs denoising: it cannot go with --despike-only" \
  --despike-only --report r.csv spikes.csv
expect_failure "--despike with an unknown way" 2 "--despike takes alone, sequence, map or map:WIDTH" --despike=both spikes.csv
expect_failure "--despike=map:0" 2 "--despike takes alone" --despike=map:0 spikes.csv
expect_failure "--despike=map on columns" 2 "spikes.csv: --despike=map needs the width of the map: the file is not a map" \
  --despike=map spikes.csv
expect_failure "--narrowest-band below 2" 2 "--narrowest-band takes a width in samples from 2, not 1.5" \
  --despike --narrowest-band 1.5 spikes.csv
expect_failure "--narrowest-band NaN" 2 "--narrowest-band takes a width" --despike --narrowest-band nan spikes.csv
expect_failure "--narrowest-band without --despike" 2 "--narrowest-band needs --despike" --narrowest-band 3 spikes.csv
expect_failure "--report without a name" 2 "--report needs a file name" --report= spikes.csv
expect_failure "--report that is the output" 2 "the output out.csv and the report out.csv are one file" --report out.csv spikes.csv
expect_failure "--report that is the input" 2 "the report spikes.csv is the input spikes.csv: not overwritten" --report spikes.csv spikes.csv
cmp -s spikes.csv spikes.csv && [ "$(wc -l < spikes.csv)" -eq 1502 ] && ok || bad "the input survives --report INPUT"
tool --report - spikes.csv > /dev/null 2> err.txt
[ $? -eq 2 ] && has err.txt "--report - needs -o FILE" && ok || bad "--report - with the result on standard output"
tool --report r.csv many/a.txt many/d 2> err.txt
[ $? -eq 2 ] && has err.txt "--report takes one input" && [ ! -e r.csv ] && ok || bad "--report with several inputs"

# --- Plots -----------------------------------------------------------------
if command -v gnuplot > /dev/null 2>&1; then
  tool --plot plot.svg -o plot_out.csv two.csv && ok || bad "svg plot"
  has plot.svg '<svg' && [ "$(wc -c < plot.svg)" -gt 20000 ] && ok || bad "svg is a real figure"
  has plot.svg '<text>two.csv</text>' && ok || bad "title is the input's name"
  has plot.svg '<text>intensity: input</text>' && has plot.svg '<text>second: denoised</text>' && ok ||
    bad "legend from the header names"
  has plot.svg 'residual (input - denoised)' && [ "$(grep -c 'id="gnuplot_plot_' plot.svg)" -eq 6 ] && ok ||
    bad "residual panel: a curve per spectrum"
  has plot.svg '<text>shift</text>' && ok || bad "x axis named after the shift column"
  tool --despike-only --plot despiked.svg -o plot_out.csv two.csv && has despiked.svg '<text>second: despiked</text>' &&
    has despiked.svg 'residual (input - despiked)' && lacks despiked.svg 'denoised' && ok ||
    bad "--despike-only plots the despiked spectra as such"
  tool --plot single.svg -o plot_out.csv single.txt && has single.svg '>sample</tspan>' && ok || bad "sample numbers"
  tool --plot axis.svg --axis 1000:2500 -o plot_out.csv single.txt && has axis.svg 'Raman shift' &&
    has axis.svg '> 2400</tspan>' && lacks axis.svg '>sample</tspan>' && ok || bad "--axis sets the x axis"
  # Labels from the header names and from a units line (WITec's); a pixel
  # axis is never called a Raman shift, nor is an axis the file does not name.
  tool --plot witec.svg -o plot_out.csv "$data/formats/witec_ascii_si_wafer_nm.txt" 2>/dev/null &&
    has witec.svg '<text>X-Axis (nm)</text>' && has witec.svg '<text>intensity (CCD cts)</text>' && ok ||
    bad "plot labels from the names and the units line"
  tool --plot pixels.svg -o plot_out.csv "$data/formats/openraman_acetonitrile_pixels.csv" 2>/dev/null &&
    has pixels.svg '<text>Pixels #</text>' && has pixels.svg '<text>intensity (a.u.)</text>' &&
    lacks pixels.svg 'Raman shift' && ok || bad "a pixel axis is labelled as such"
  tail -n +2 "$example" > headerless.csv
  tool --plot headerless.svg -o plot_out.csv headerless.csv && has headerless.svg '<text>axis (first column)</text>' &&
    lacks headerless.svg 'Raman shift' && ok || bad "an axis without a name is not called a Raman shift"
  expect_failure "--axis with a shift column" 2 "--axis is for single-column input" --plot a.svg --axis 1:2 two.csv
  expect_failure "--plot-columns past the last" 2 "--plot-columns 3: the file has 2 spectra" \
    --plot a.svg --plot-columns 3 two.csv
  tool --plot plot.png -o plot_out.csv "$example" && ok || bad "png plot"
  [ "$(head -c 8 plot.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] && ok || bad "png signature"
  [ "$(wc -c < plot.png)" -gt 20000 ] && ok || bad "png is non-trivial"

  # 2,000 spectra: a selection of 8, with a note, in one run.  (Under an
  # emulator denoising them takes about ten minutes: the host builds run it.)
  awk -F, -v n=2000 '{ line = $0; for (k = 2; k <= n; k++) line = line "," (NR == 1 ? "s" k : $2 + k); print line }' \
    "$example" > map2000.csv
  if [ -z "$emulator" ]; then
    tool --plot map2000.svg -o map2000.out map2000.csv && has map2000.svg '8 of 2000 spectra shown' &&
      [ "$(awk -F, 'NR == 2 { print NF }' map2000.out)" -eq 2001 ] && ok || bad "2,000-spectrum plot"
  else
    echo "skipped: 2,000-spectrum plot (under an emulator)"
  fi
  cut -d, -f1-13 map2000.csv > map12.csv
  tool --plot stack.svg --plot-columns 1-12 -o plot_out.csv map12.csv && has stack.svg '12 spectra stacked' &&
    has stack.svg '<text>s12</text>' && ok || bad "offset stack past eight spectra"

  # A plot that cannot be made says why, and leaves no file behind.
  expect_failure "plot into a missing folder" 3 "folder 'nowhere' does not exist" --plot nowhere/p.svg single.txt
  echo old > readonly.svg && chmod 444 readonly.svg
  expect_failure "read-only plot file" 3 "readonly.svg is read-only" --plot readonly.svg single.txt
  mkdir fakebin
  tool_path="$work/fakebin"
  expect_failure "gnuplot missing" 3 "gnuplot is not installed" --plot p.svg single.txt
  tool_path="$work/fakebin:$PATH"
  printf '#!/bin/sh\nexit 0\n' > fakebin/gnuplot && chmod +x fakebin/gnuplot
  # (more plot data than a pipe holds, so that the tool sees gnuplot stop)
  expect_failure "gnuplot that stops reading" 3 "gnuplot stopped reading" --plot p.svg two.csv
  printf '#!/bin/sh\necho "line 7: unknown terminal type" >&2\nexit 1\n' > fakebin/gnuplot
  expect_failure "gnuplot that fails" 3 "gnuplot failed (exit status 1)" --plot p.svg single.txt
  has err.txt "gnuplot: line 7: unknown terminal type" && ok || bad "gnuplot's message shown: $(cat err.txt)"
  check "no plot and no temporary files after failing plots" sh -c '[ ! -e p.svg ] && [ ! -e nowhere ]'
  check "no temporary files after failing plots" no_temporaries

  # A target swapped for a symbolic link while the spectra are worked on
  # (here: while gnuplot draws) is not written through: a FIFO's place is
  # refused, a regular file's is replaced by the result; the link's target
  # stays as it was.
  printf '#!/bin/sh\ncat > /dev/null\nrm -f "$SWAPPED" && ln -s victim.csv "$SWAPPED"\necho "<svg/>"\n' > fakebin/gnuplot
  echo precious > victim.csv && mkfifo swapped_fifo
  export SWAPPED=swapped_fifo && tool --plot p.svg -o swapped_fifo single.txt 2> err.txt
  [ $? -eq 3 ] && has err.txt "swapped_fifo was replaced by another file or a link" && [ "$(cat victim.csv)" = precious ] &&
    [ ! -e p.svg ] && no_temporaries && ok || bad "FIFO swapped for a link: $(cat err.txt)"
  echo old > swapped.csv
  export SWAPPED=swapped.csv && tool --plot p.svg -o swapped.csv single.txt 2> err.txt && [ ! -L swapped.csv ] &&
    cmp -s swapped.csv single.out && [ "$(cat victim.csv)" = precious ] && ok || bad "file swapped for a link: $(cat err.txt)"
  rm -f p.svg

  # Interrupted while gnuplot runs: no temporary file remains.  (A job in
  # the background of a script ignores SIGINT; perl restores its default.)
  printf '#!/bin/sh\ncat > /dev/null\ntouch gnuplot_started\nexec sleep 60\n' > fakebin/gnuplot
  for signal in TERM INT; do
    rm -f gnuplot_started
    perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' env PATH="$tool_path" $emulator "$program" \
      --plot p.svg -o out.csv single.txt 2>/dev/null &
    pid=$!
    tries=0
    while [ ! -e gnuplot_started ] && [ $tries -lt 600 ]; do sleep 0.1; tries=$((tries + 1)); done
    kill -$signal $pid
    wait $pid 2>/dev/null
    status=$?
    [ $status -gt 128 ] && [ ! -e p.svg ] && [ ! -e out.csv ] && no_temporaries && ok ||
      bad "killed by SIG$signal during the plot: status $status, files: $(ls -A | tr '\n' ' ')"
  done
  tool_path=""
  # Standard output to a closed pipe: ended by SIGPIPE, nothing left behind.
  mkfifo closed_pipe
  (exec < closed_pipe) &
  tool --plot p.svg "$example" > closed_pipe 2> err.txt
  status=$?
  wait
  [ $status -eq 141 ] && [ ! -s err.txt ] && [ ! -e p.svg ] && no_temporaries && ok ||
    bad "closed pipe: status $status, $(cat err.txt), files: $(ls -A | tr '\n' ' ')"
else
  bad "gnuplot is not installed"
fi

# --- Help ------------------------------------------------------------------
tool --help > help.txt || bad "--help"
for option in --output --output-dir --force --jobs --despike --despike-only --mask --narrowest-band --report --exact --baseline-free --decimal --separator --layout --axis-column --columns --precision --plot --axis --plot-columns --help --version \
  "Exit status" "Examples:" "Limits:" JCAMP-DX SPC UTF-16 denoised.EXT; do
  has help.txt "$option" && ok || bad "--help mentions $option"
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
