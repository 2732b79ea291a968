#!/usr/bin/env bash
# The browser test: both editions with --web against a stand-in of their own (the school one issues
# the code 12345), and app/web/browser_session.mjs driving the pages in headless Chromium. Screenshots
# go to $LAB_BUILD_DIR/web-screenshots. Exits 77 (skipped) when Chromium or the browser driver is
# not installed (scripts/install-deps installs both).
#
#   LAB_BUILD_DIR=<build folder> bash scripts/lib/check_browser_session.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
modules="$PWD/build/web/node_modules"
chromium="${LAB_CHROMIUM:-$(command -v chromium || true)}"
if [ -z "$chromium" ] || [ ! -d "$modules/puppeteer-core" ]; then
  echo "browser session: skipped, Chromium or puppeteer-core is not installed"
  exit 77
fi
source scripts/lib/standin.bash
shots="$build/web-screenshots"
rm -rf "$shots"
mkdir -p "$shots"

app_pids=()
stop_all() {
  local pid
  for pid in "${app_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  for pid in "${app_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
  stop_standin
}

# Starts an edition with --web against the stand-in, its input held open, and sets page_url.
start_app() {
  local variant="$1" out="$standin_work/$1.out"
  mkfifo "$standin_work/$variant.in"
  "$build/app/lab-$variant" --web --base-url "$base_url" --data "$standin_work/$variant" --sms "$standin_log" \
    < "$standin_work/$variant.in" > "$out" 2>&1 &
  app_pids+=($!)
  # The app ends its session when its input closes: a writer that never writes keeps it open.
  sleep 600 > "$standin_work/$variant.in" &
  app_pids+=($!)
  page_url=""
  for _ in $(seq 1 200); do
    page_url=$(sed -n 's/.*: the page is at \(http:[^ ]*\)$/\1/p' "$out")
    [ -n "$page_url" ] && return
    sleep 0.1
  done
  echo "lab-$variant did not serve its page:" >&2
  cat "$out" >&2
  exit 1
}

start_standin "$(mktemp -d)" 12345
trap stop_all EXIT
start_app school
school_url="$page_url"
start_app consumer
consumer_url="$page_url"
LAB_WEB_MODULES="$modules" LAB_CHROMIUM="$chromium" node app/web/browser_session.mjs "$school_url" "$consumer_url" "$shots"
