#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/configure.sh"
echo "== main job: the demo setup program"
"$root/build/native/tools/parcelo-cli" --version
"$root/scripts/wine-run.sh" "$root/build/win64/tools/parcelo-cli.exe" --version
bash "$root/scripts/demo.sh"
