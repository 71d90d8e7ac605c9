#!/usr/bin/env bash
# Fuzzes the save-pair loader, then the recording reader and its replay
# (the second argument: seconds, default 15): builds the libFuzzer target with clang in
# build-fuzz/ (the preset fuzz), makes a seed corpus of real saves with the
# scripted runner of the normal build (build/, the preset default), and fuzzes
# for the given number of seconds (default 60).
# A finding is left as build-fuzz/crash-* (or leak-*, timeout-*) and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
recording_seconds="${2:-15}"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target gravemire-fuzz-load gravemire-fuzz-recording
cmake --preset default >/dev/null
cmake --build --preset default -j"$jobs" --target gravemire-run

# Real saves: a first step on level 1, and games taken deeper with the cheat keys.
runner="$PWD/build/gravemire-run"
seeds="$PWD/build-fuzz/seed-corpus"
rm -rf "$seeds"
mkdir -p "$seeds"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
save() {  # name seed script
  (cd "$scratch" && rm -f grvlvl.dat grvply.dat && "$runner" --seed "$2" --script "$3" >/dev/null 2>&1 || true)
  cat "$scratch/grvlvl.dat" "$scratch/grvply.dat" > "$seeds/$1"
}
start='Space n Enter "Fuzz" Enter'
cheat='v "zorbleplunk" Enter "q" Enter'
save level1 11 "$start Down Right W Q"
save level4 42 "$start $cheat 1 1 1 Left Up W Q"
save level13 4242 "$start $cheat 1*12 3 Down W Q"
save level25 777 "$start $cheat 1*24 Right W Q"

# New inputs are whole save pairs (1.2 MB each): they go to a scratch corpus.
work="$scratch/corpus"
mkdir -p "$work"
log=build-fuzz/fuzz.log
echo "Fuzzing the save loader for $seconds s (log: $log)"
if ! build-fuzz/gravemire-fuzz-load "$work" "$seeds" -max_total_time="$seconds" -max_len=1216608 \
     -rss_limit_mb=4096 -timeout=20 -reload=0 -artifact_prefix=build-fuzz/ -print_final_stats=1 >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz: the loader fuzzer found a fault; the input is build-fuzz/crash-* (or leak-*, timeout-*)"
  exit 1
fi
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
echo "fuzz: $runs inputs in $seconds s ($rate a second), no fault"

# Recordings of short real games, one of them cut short and one that loads.
recordings="$PWD/build-fuzz/recording-corpus"
rm -rf "$recordings"
mkdir -p "$recordings"
record() {  # name seed script; an input is a mode byte (0: a whole file) and the file
  (cd "$scratch" && "$runner" --seed "$2" --script "$3" --record "$scratch/recorded" >/dev/null 2>&1 || true)
  { printf '\0'; cat "$scratch/recorded"; } > "$recordings/$1"
  rm -f "$scratch/recorded"
}
record quit 11 "$start Down Right s Q"
record cut 12 "$start Down Down Left"
record saved 13 "$start Down W Q"
record loaded 14 "Space l Left R Q"
# The deflate data of one as it is (mode 6: a last block around it), for the reader's inflater.
perl -e 'local $/; open(my $in, "<:raw", $ARGV[0]) or die; my $d = substr(<$in>, 1); my ($at, $out) = (20, "");
  while ($at < length $d) { my $n = unpack("V", substr($d, $at + 1, 4)); $out .= substr($d, $at + 5, $n); $at += 9 + $n }
  open(my $o, ">:raw", $ARGV[1]) or die; print $o "\x06", $out' "$recordings/quit" "$recordings/deflate"
work="$scratch/recording-work"
mkdir -p "$work"
log=build-fuzz/fuzz-recording.log
echo "Fuzzing the recording reader for $recording_seconds s (log: $log)"
# The target plays in a scratch folder of its own, so its paths are whole.
if ! build-fuzz/gravemire-fuzz-recording "$work" "$recordings" -max_total_time="$recording_seconds" -max_len=65536 \
     -rss_limit_mb=4096 -timeout=20 -artifact_prefix="$PWD/build-fuzz/" -print_final_stats=1 >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzz: the recording fuzzer found a fault; the input is build-fuzz/crash-* (or leak-*, timeout-*)"
  exit 1
fi
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
echo "fuzz: $runs recordings in $recording_seconds s ($rate a second), no fault"
