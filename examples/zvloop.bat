@echo off
rem Starts the timer again and again and acts on the reason each wait ended.
rem Run it in the directory that holds ZVTIMER.INI and ZVTIMER.CFG. With
rem --reload a timer that waits takes up an edit of either file about a
rem second after it is saved, instead of at its next start.
rem IF ERRORLEVEL n holds for n and every higher errorlevel, so each test
rem below is reached only when the ones above it failed: highest first.
if "%ZVTIMER%"=="" set ZVTIMER=zvtimer.exe

:loop
%ZVTIMER% --reload
if errorlevel 201 goto other
if errorlevel 200 goto f10
if errorlevel 151 goto other
if errorlevel 150 goto f1
if errorlevel 121 goto other
if errorlevel 120 goto backup
if errorlevel 116 goto other
if errorlevel 115 goto report
if errorlevel 111 goto other
if errorlevel 110 goto cleanup
if errorlevel 4 goto other
if errorlevel 3 goto illegal
if errorlevel 2 goto esc
if errorlevel 1 goto error
goto other

:backup
echo Running the daily backup...
goto loop
:cleanup
echo Cleaning up the spool...
goto loop
:report
echo Writing the weekly report...
goto loop
:f1
echo F1 pressed: running the job at once...
goto loop
:illegal
echo An abort semaphore carried an illegal value
goto loop
:other
echo Errorlevel %ERRORLEVEL%
goto loop

:f10
echo F10 pressed: stopping
goto end
:esc
echo Stopped by the operator (ESC)
goto end
:error
echo zvtimer stopped with an error
exit /b 1
:end
exit /b 0
