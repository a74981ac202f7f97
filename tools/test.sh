#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)
# The back end's store tests must run on PostgreSQL here, not skip.
export VELKARI_REQUIRE_PG=1
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan
