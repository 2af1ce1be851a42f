#!/usr/bin/env bash
# Sets up the machine, builds Parvelin, assembles build/parvelin.ofx.bundle and renders a sample
# frame with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PARVELIN_BUILD_DIR:-$root/build}

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
echo "Bundle: $build/parvelin.ofx.bundle"

# A preset over a grey Full HD Source: a two-line message with a colour emoji and a drop shadow.
render=$build/tools/parvelin-render
if [ ! -x "$render" ]; then
    echo "Sample frame: not rendered, $render was not built (PARVELIN_BUILD_TESTS is off)"
    exit 0
fi
cat >"$build/sample-params.json" <<'JSON'
{
    "textMessage": "Hello from Parvelin! \ud83d\ude00\nSee you at eight \ud83c\udf89",
    "fontFamily": "Sans",
    "enableDropShadow": true
}
JSON
"$render" --bundle "$build/parvelin.ofx.bundle" --size 1920x1080 --source 0.5 \
    --preset "Blue Message" --params "$build/sample-params.json" "$build/sample.png"
echo "Sample frame: $build/sample.png"
