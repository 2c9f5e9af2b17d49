#!/bin/sh
# The demo: copies the example files into a scratch directory, adds an event
# two minutes from now and runs the example loop there. ESC ends it.
set -e
here=$(cd "$(dirname "$0")" && pwd)
timer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
demo="$here/../demo"
mkdir -p "$demo"
cd "$demo"
cp "$here/ZVTIMER.INI" .
mkdir -p logs
rm -f LASTEVEN.DAT
soon=$(date -d '+2 minutes' +%H:%M)
# Today only ("*" on today's weekday, Monday first). The event list keeps
# the schedule's order within a day, so the demo event goes first to be the
# next one today.
day=$(date -d '+2 minutes' +%u)
mask=$(printf '%*s*%*s' $((day - 1)) '' $((7 - day)) '' | tr ' ' '-')
{ printf '%s %s 110 Y Demo event, two minutes after the start\n' "$mask" "$soon"
  cat "$here/ZVTIMER.CFG"; } > ZVTIMER.CFG
echo "Demo in $(pwd): an event at $soon. ESC ends the loop."
sleep 1
ZVTIMER="$timer" exec sh "$here/zvloop.sh"
