#!/usr/bin/env bash
# Builds a release build (installing what is missing) and starts Twinfind.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/app/twinfind "$@"
