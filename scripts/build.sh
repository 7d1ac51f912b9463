#!/usr/bin/env bash
# The first run: installs the packages the build needs, builds what a user needs (the native
# parcelo-cli, the 32-bit Windows programs; no tests), makes the demo setup programs with the
# native parcelo-cli and the release into build/dist. Needs no Wine; scripts/test.sh builds
# the rest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" build
bash "$root/scripts/configure.sh" --main win32 native
echo "== main job: the demo setup programs"
"$root/build/native/tools/parcelo-cli" --version
bash "$root/scripts/demo.sh"
echo "== the release"
bash "$root/scripts/dist.sh"
