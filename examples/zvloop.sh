#!/bin/sh
# Starts the timer again and again and acts on the reason each wait ended.
# Run it in the directory that holds ZVTIMER.INI and ZVTIMER.CFG. With
# --reload a timer that waits takes up an edit of either file about a second
# after it is saved, instead of at its next start.
ZVTIMER=${ZVTIMER:-zvtimer}

while :; do
  "$ZVTIMER" --reload
  errorlevel=$?
  case $errorlevel in
    1)   echo "zvtimer stopped with an error"; exit 1 ;;
    2)   echo "Stopped by the operator (ESC)"; exit 0 ;;
    3)   echo "An abort semaphore carried an illegal value" ;;
    120) echo "Running the daily backup..." ;;
    110) echo "Cleaning up the spool..." ;;
    115) echo "Writing the weekly report..." ;;
    150) echo "F1 pressed: running the job at once..." ;;
    200) echo "F10 pressed: stopping"; exit 0 ;;
    *)   echo "Errorlevel $errorlevel" ;;
  esac
  sleep 2
done
