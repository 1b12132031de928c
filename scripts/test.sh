#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), checks the sources' layout, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The whole LibreOffice suite, as desktops have it (the program itself needs only Impress):
# the tests run where users run the program.
bash scripts/setup.sh libreoffice
echo "Checking the layout of the sources (clang-format)"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
# A Qt test macro inside a GoogleTest body returns on a mismatch and the test passes: wait with
# QTest::qWaitFor under an EXPECT or ASSERT instead.
if git grep -nE '\b(QTRY_[A-Z_]+|QCOMPARE|QVERIFY[A-Z0-9_]*|QFAIL)\(' -- tests bench; then
    echo "Qt test macros in GoogleTest tests (above): they cannot fail a test" >&2
    exit 1
fi
ctest --test-dir build --output-on-failure
