#!/usr/bin/env bash
# Fails when an include points up the layers, reaches a system header its folder may not
# use or closes a circle of components; the rules and how includes are found are in
# check_layers.py.
#   scripts/check_layers.sh [ROOT]
set -euo pipefail
exec python3 "$(dirname "$0")/check_layers.py" "$@"
