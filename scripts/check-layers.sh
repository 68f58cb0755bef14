#!/usr/bin/env bash
# Checks that every include points down a layer: a folder of the runtime
# includes only the folders below it that it may know, the format knows
# nothing of the runtime, and only one folder names each platform library.
# Prints each offending include and exits 1; prints a summary and exits 0.
set -uo pipefail
cd "$(dirname "$0")/.."

# What each folder may include besides itself: the folders of the included
# files ("runtime/display" is the display interface, not the displays in the
# folders below it).
declare -A allowed=(
  [resources]=""
  [runtime/loadable]=""
  [runtime/module]=""
  [runtime/error]=""
  [runtime/data]="runtime/error"
  [runtime/paint]="resources runtime/loadable"
  [runtime/paint/fontconfig]="runtime/paint runtime/loadable"
  [runtime/paint/freetype]="runtime/paint runtime/loadable"
  [runtime/picture]="runtime/module runtime/paint runtime/loadable"
  [runtime/picture/png]="runtime/picture runtime/paint runtime/loadable"
  [runtime/display]="runtime/paint"
  [runtime/display/headless]="runtime/display runtime/paint"
  [runtime/display/x11]="runtime/display runtime/paint"
  [runtime/display/wayland]="runtime/display runtime/paint runtime/loadable"
  [runtime/display/open]="runtime/display runtime/display/x11 runtime/display/wayland"
  [runtime/events]=""
  [runtime/window]="resources runtime/module runtime/error runtime/paint runtime/picture runtime/display runtime/events"
  [runtime/accessibility]="runtime/loadable runtime/module runtime/error runtime/paint runtime/display runtime/events runtime/window"
  [runtime/accessibility/atspi]="runtime/accessibility runtime/loadable runtime/paint runtime/display runtime/window"
  [runtime/system]="resources runtime/module runtime/error runtime/data runtime/paint runtime/picture runtime/display runtime/events runtime/window runtime/accessibility"
  [runtime]="runtime/system runtime/window runtime/events runtime/data"
  [slider]="runtime runtime/system runtime/window runtime/events runtime/data"
  [app]="resources runtime runtime/system runtime/module runtime/display/open slider"
)

# The platform headers, and the folders that may include each: the one that
# uses the library (paint reads fontconfig's version number only, for the
# font cache; it does not link fontconfig).
declare -A platform_owner=(
  ['X11/']=runtime/display/x11
  ['xcb/']=runtime/display/x11
  ['wayland-']=runtime/display/wayland
  ['xkbcommon/']=runtime/display/wayland
  ['systemd/sd-bus']=runtime/accessibility/atspi
  ['fontconfig/']="runtime/paint/fontconfig runtime/paint"
  ['ft2build']=runtime/paint/freetype
  ['freetype/']=runtime/paint/freetype
  ['png.h']=runtime/picture
)

failures=0
checked=0
while IFS= read -r file; do
  from=$(dirname "$file")
  [[ -v allowed[$from] ]] || continue
  while IFS=: read -r line include; do
    checked=$((checked + 1))
    if [[ "$include" =~ ^\#include\ \"([^\"]+)\" ]]; then
      path=${BASH_REMATCH[1]}
      to=$(dirname "$path")
      # A bare name is the folder's own or generated beside it by the build.
      [[ "$to" == "." || "$to" == "$from" ]] && continue
      ok=false
      for permitted in ${allowed[$from]}; do
        [[ "$to" == "$permitted" ]] && ok=true
      done
      if ! $ok; then
        echo "$file:$line: $from may not include $path"
        failures=$((failures + 1))
      fi
    elif [[ "$include" =~ ^\#include\ \<([^\>]+)\> ]]; then
      path=${BASH_REMATCH[1]}
      for prefix in "${!platform_owner[@]}"; do
        [[ "$path" == "$prefix"* ]] || continue
        owned=false
        for owner in ${platform_owner[$prefix]}; do
          [[ "$from" == "$owner" ]] && owned=true
        done
        if ! $owned; then
          echo "$file:$line: only ${platform_owner[$prefix]} may include <$path>"
          failures=$((failures + 1))
        fi
      done
    fi
  done < <(grep -n '^#include ' "$file")
done < <(git ls-files -- 'runtime/*' 'resources/*' 'slider/*' 'app/*' | grep -E '\.(h|cpp)$')

if ((failures > 0)); then
  echo "check-layers: $failures includes go against the layers"
  exit 1
fi
echo "check-layers: $checked includes follow the layers"
