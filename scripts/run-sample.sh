#!/usr/bin/env bash
# The main job on the sample installation: writes it into sample/ with
# ZQSAMPLE (which puts the built programs on its program drive under their
# DOS names) without its revisions, loads them with REVLOAD from the sample's
# compressed revision disk (drive A:), then runs the quote program for the
# stored quote. The quote program starts the re-rating pass GLRA1 on the
# tables REVLOAD installed; the pass chains back to the quote program, which
# prints what it received.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${ZQ_BUILD_DIR:-build}"
programs="$build/programs"
[ -x "$programs/ZQSAMPLE.EXE" ] || { echo "run-sample: build first ($programs/ZQSAMPLE.EXE)" >&2; exit 1; }

rm -rf sample
environment="$("$programs/ZQSAMPLE.EXE" sample "$programs" --unloaded)"
while IFS='=' read -r name value; do
  [ -n "$name" ] && export "$name=$value"
done <<<"$environment"

# Unattended: Return answers a message of the pass, and its screens go to a
# transcript that is shown below.
printf '\n' >sample/KEYS.TXT
export ZQ_KEYS="$PWD/sample/KEYS.TXT"
export ZQ_TRANSCRIPT="$PWD/sample/SCREENS.TXT"

echo "Sample installation in sample/:"
echo "$environment" | sed 's/^/  /'
echo
program="$ZQ_DRIVE_C${ZQ_CWD_C//\\//}"
# The revision disk in drive A:; with a command line REVLOAD loads that one
# disk and ends.
export ZQ_DRIVE_A="$PWD/sample/DISKS/SAMPLE"
export ZQ_TRANSCRIPT="$PWD/sample/REVLOAD.TXT"
echo "REVLOAD C: A: loads the revision disk sample/DISKS/SAMPLE:"
"$program/REVLOAD.EXE" C: A: || { echo "run-sample: REVLOAD failed" >&2; sed -e '/^$/d' -e 's/^/  /' sample/REVLOAD.TXT; exit 1; }
sed -e '/^$/d' -e 's/^/  /' sample/C/ZQ/ZQREVGRP
echo
export ZQ_TRANSCRIPT="$PWD/sample/SCREENS.TXT"
status=0
"$program/QUOTE.EXE" || status=$?
echo
echo "Screens of the pass (sample/SCREENS.TXT):"
sed -e '/^$/d' -e 's/^/  /' sample/SCREENS.TXT
exit "$status"
