#!/usr/bin/env bash
# The main job on the sample installation: writes it into sample/ with
# ZQSAMPLE (which puts the built programs on its program drive under their
# DOS names) without its revisions, loads them with REVLOAD from the sample's
# compressed revision disk (drive A:), then runs the quote program for the
# stored New York quote. The quote program starts the re-rating pass GLRA1 on
# the tables REVLOAD installed; the pass chains back to the quote program,
# which prints what it received. Then every other stored quote is rated by
# its own pass, one line each (the full reports in sample/QUOTE.<suffix>).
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

echo
echo "The other stored quotes, each rated by its own pass (reports in sample/QUOTE.<suffix>):"
printf '  %-5s %-10s %-2s %-22s %-28s %s\n' quote pass st insured "block layout received" "rated under"
while read -r suffix pass state insured; do
  insured="${insured%$'\r'}"
  report="sample/QUOTE$suffix"
  export ZQ_TRANSCRIPT="$PWD/sample/SCREENS$suffix.TXT"
  quoteStatus=0
  "$program/QUOTE.EXE" "$suffix" 1 "$pass" >"$report" 2>&1 || quoteStatus=$?
  layout="$(sed -n 's/^  block layout      version \([0-9]*\), line table of \([0-9]*\) entries.*/version \1, \2 lines/p' "$report")"
  rated="$(sed -n 's/^  refreshed policy  [^,]*, rated under revision \([^,]*\),.*/\1/p' "$report")"
  if [ "$quoteStatus" -ne 0 ] || [ -z "$layout" ]; then
    rated="FAILED (exit status $quoteStatus, see $report)"
    status=1
  fi
  printf '  %-5s %-10s %-2s %-22s %-28s %s\n' "$suffix" "$pass" "$state" "$insured" "$layout" "$rated"
done < <(tail -n +2 sample/QUOTES.TXT)  # the first, the New York quote, is rated above
exit "$status"
