#!/usr/bin/env bash
# Fails when an include crosses a layer upward, or when code outside platform/ reaches
# Qt, GLib or POSIX directly. The layers, bottom up:
#   platform/core -> platform/window (its qt/ glue private) -> platform/shell -> lists -> app
#   engine -> platform/core;  cli -> engine;  res -> platform/window
# tests/, bench/ and demo/ may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {  # folder of the including file -> the include prefixes it may use
  case "$1" in
    platform/core) echo "platform/core/" ;;
    platform/window|platform/window/qt) echo "platform/core/ platform/window/" ;;
    platform/shell) echo "platform/core/ platform/window/ platform/shell/" ;;
    engine) echo "platform/core/ engine/" ;;
    cli) echo "platform/core/ engine/ twinfind_version.h" ;;
    res) echo "platform/core/ platform/window/ res/ twinfind_version.h" ;;
    lists) echo "platform/core/ platform/window/ platform/shell/ lists/" ;;
    app) echo "platform/core/ platform/window/ platform/shell/ engine/ lists/ res/ app/" ;;
    *) echo "ANY" ;;
  esac
}
private_glue="platform/window/qt/"
system_headers='^(Q[A-Za-z]*|qt[a-z]*/.*|glib.*|gio/.*|unistd\.h|fcntl\.h|dirent\.h|sys/.*|pwd\.h|errno\.h|fnmatch\.h|liburing\.h)$'

bad=0
while IFS= read -r f; do
  dir=$(dirname "$f")
  ok=$(allowed "$dir")
  [ "$ok" = ANY ] && continue
  while IFS= read -r inc; do
    good=0
    for p in $ok; do [[ "$inc" == "$p"* ]] && good=1; done
    if [[ "$inc" == "$private_glue"* && "$dir" != platform/window* ]]; then good=0; fi
    if ((!good)); then echo "$f: includes \"$inc\" across the layers" >&2; bad=1; fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$f")
  if [[ "$dir" != platform/* ]]; then
    while IFS= read -r inc; do
      if [[ "$inc" =~ $system_headers ]]; then echo "$f: includes <$inc> outside platform/" >&2; bad=1; fi
    done < <(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$f")
  fi
done < <(git ls-files 'platform/*' 'engine/*' 'cli/*' 'res/*' 'lists/*' 'app/*' | grep -E '\.(h|cpp)$')
if ((bad)); then echo "layer check: failed" >&2; exit 1; fi
echo "layer check: every include points down"
