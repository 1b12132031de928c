#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), checks the sources' layout, then runs every test: the
# suite, the readers' fuzz targets (build-fuzz) and the engine's unit tests built with the
# sanitizers (build-sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage says how long it took, so that a slow one shows in CI's log.
stage_start=$SECONDS
stage() {
    echo "== $1 ($((SECONDS - stage_start)) s so far)"
}
stage "Set-up and the build"
# The whole LibreOffice suite, as desktops have it (the program itself needs only Impress):
# the tests run where users run the program.
# clang, libFuzzer and clang's sanitizer runtimes build the readers' fuzz targets; Chromium opens
# the migration page as a person would.
# Every build here treats a warning as an error.
TALLOWMERE_CMAKE_OPTIONS=-DTALLOWMERE_WERROR=ON \
    bash scripts/setup.sh libreoffice clang libfuzzer-14-dev libclang-rt-14-dev chromium
stage "Checking the layout of the sources (clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
# A Qt test macro inside a GoogleTest body returns on a mismatch and the test passes: wait with
# QTest::qWaitFor under an EXPECT or ASSERT instead.
if git grep -nE '\b(QTRY_[A-Z_]+|QCOMPARE|QVERIFY[A-Z0-9_]*|QFAIL)\(' -- tests bench; then
    echo "Qt test macros in GoogleTest tests (above): they cannot fail a test" >&2
    exit 1
fi
stage "The suite"
ctest --test-dir build --output-on-failure

# The readers' fuzz targets, each over its seed corpus for a fixed number of inputs, side by side
# (each is one process of its own, bound in memory).
stage "The fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTALLOWMERE_FUZZ=ON -DTALLOWMERE_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$(nproc)"
ctest --test-dir build-fuzz -j"$(nproc)" --output-on-failure

stage "The address and undefined-behaviour sanitizers"
# The readers', the run record's and the engine's unit tests once more, built with the address
# and undefined-behaviour sanitizers.
# Optimised a little and without debug information, it builds in half the time; the
# sanitizers' reports still name the functions.
cmake -S . -B build-sanitize -DTALLOWMERE_SANITIZE=ON -DTALLOWMERE_WERROR=ON \
    -DTALLOWMERE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1
cmake --build build-sanitize -j"$(nproc)" --target readers_tests record_tests convert_tests
ctest --test-dir build-sanitize -R '^(readers|record|convert)_tests$' --output-on-failure

stage "The thread sanitizer"
# The engine's run and the window's once more, built with the thread sanitizer (a program of
# threads: the run's driver, the offices' pool, their teardown, the pages written aside).
cmake -S . -B build-tsan -DTALLOWMERE_THREAD_SANITIZE=ON -DTALLOWMERE_WERROR=ON \
    -DTALLOWMERE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1
cmake --build build-tsan -j"$(nproc)" --target convert_tests window_tests
ctest --test-dir build-tsan -R '^(convert|window)_tests$' --output-on-failure
stage "Done"
