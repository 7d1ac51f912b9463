# Shared by the benchmarks that build one program of bench/ against the engine of a build
# folder (select.sh, update.sh). Source it after setting `root`, `build` and `work`.

# build_engine_program NAME: $root/bench/NAME.cpp linked with the build folder's engine and
# platform libraries, as $work/NAME.
build_engine_program() {
  mkdir -p "$work"
  g++ -O2 -std=c++17 -I"$root" -o "$work/$1" "$root/bench/$1.cpp" \
    "$build/archive/libparcelo_archive.a" "$build/platform/libparcelo_platform.a" -lz
}

# time_runs NAME RUN...: $work/NAME once for each RUN (its words are the arguments after the
# work folder), with its wall time and peak memory.
time_runs() {
  local name=$1 run; shift
  for run in "$@"; do
    echo "== $name $run"
    # shellcheck disable=SC2086  # the run's words are the program's arguments
    /usr/bin/time -f "%e s wall, %M KiB peak" "$work/$name" "$work" $run
  done
}
