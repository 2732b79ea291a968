# Shared by scripts/demo and scripts/run: build only the executables a session needs, and run the
# stand-in backend in the background for as long as the calling script lives.
#
#   build_executables TARGET...   configure the release preset and build just these targets; with
#                                 LAB_BUILD_DIR set, use that build folder's executables as they
#                                 are (the tests run the scripts on the executables they built)
#   start_standin WORK_DIR [CODE] publish the demo content and start the stand-in on a free port;
#                                 sets base_url and standin_log; stopped when the script exits
#                                 (also on Ctrl-C or kill). With CODE, every one-time code it
#                                 issues is CODE, so a scripted session can type it

build="${LAB_BUILD_DIR:-build/release}"

build_executables() {
  if [ -n "${LAB_BUILD_DIR:-}" ]; then return; fi
  cmake --preset release > /dev/null
  cmake --build --preset release -j "${LAB_BUILD_JOBS:-6}" --target "$@"
}

standin_pid=""
standin_work=""

stop_standin() {
  if [ -n "$standin_pid" ]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
    standin_pid=""
  fi
  if [ -n "$standin_work" ]; then
    rm -rf "$standin_work"
    standin_work=""
  fi
}

start_standin() {
  standin_work="$1"
  local fixed_code=()
  if [ -n "${2:-}" ]; then fixed_code=(--fixed-code "$2"); fi
  trap stop_standin EXIT
  # An interrupted script still runs the EXIT trap, which stops the stand-in.
  trap 'exit 130' INT
  trap 'exit 143' TERM

  # The sample experiment, padded to a realistic size (4 MB as the offer shows it) and sent in paced
  # chunks so the download's progress can be watched.
  "$build/standin/lab-pack-content" --data "$standin_work/standin" --pad-to 4194304 --pace 131072:25 \
    content/SampleLab > /dev/null
  # The guided tutorials ("Tutorial3D", "TutorialAR") the experiment lists open like an experiment.
  "$build/standin/lab-pack-content" --data "$standin_work/standin" content/Tutorials > /dev/null
  # One large download (50 MB, as the offer shows it).
  "$build/standin/lab-pack-content" --data "$standin_work/standin" --pad-to 52428800 content/GasWaterExchange \
    > /dev/null
  # The experiments, as they are.
  local bundle
  for bundle in GasLawsPiston GasSolubility Pulleys WorkExperiment PowerExperiment FrictionEnergy Heat \
    BalloonGas Electroscopes MembraneLayers LiquidAirDistillation EngineCycle Circuits RodLessons Pressure \
    BalanceWeight Solubility Optics PolarMolecules EarthScience Anatomy Combustion MicroscopeSlides ShowcaseModels \
    CarbonCompounds Reactivity; do
    "$build/standin/lab-pack-content" --data "$standin_work/standin" "content/$bundle" > /dev/null
  done

  # Port 0: the stand-in picks a free loopback port and prints its base URL first, then one line
  # per request.
  standin_log="$standin_work/standin.log"
  "$build/standin/lab-standin" --port 0 --data "$standin_work/standin" "${fixed_code[@]}" > "$standin_log" 2>&1 &
  standin_pid=$!
  base_url=""
  for _ in $(seq 1 100); do
    base_url=$(head -n 1 "$standin_log" 2>/dev/null || true)
    case "$base_url" in http://*) break ;; *) base_url="" ;; esac
    if ! kill -0 "$standin_pid" 2>/dev/null; then
      echo "lab-standin did not start:" >&2
      cat "$standin_log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [ -z "$base_url" ]; then
    echo "lab-standin did not report its address" >&2
    exit 1
  fi
}
