#!/usr/bin/env python3
"""Names constants one way: every kFooBar becomes FOO_BAR.

Constants are upper case with underscores throughout the code (NOT_ASSIGNED,
TICKS_PER_DAY). This rewrites the files named, or every tracked C++ source
when none is named; it can be run again at any time (a name already in upper
case is left alone), so a branch that still uses the old names is brought
into line by running it over the files it touches.
"""
import re
import subprocess
import sys

# Names that belong to libraries, not to us.
FOREIGN = {"kMillisecond", "kMicrosecond", "kNanosecond", "kSecond"}
# Where the plain conversion would hit a macro of a platform header.
OVERRIDES = {}

NAME = re.compile(r"(?<![A-Za-z0-9_])k([A-Z][A-Za-z0-9]*)\b")


def upper(match):
    name = "k" + match.group(1)
    if name in FOREIGN:
        return name
    if name in OVERRIDES:
        return OVERRIDES[name]
    body = match.group(1)
    # FooBar -> FOO_BAR, NsPerSecond -> NS_PER_SECOND, Cp437 -> CP437,
    # F10 -> F10, AFS -> AFS, AltKeysContentTop -> ALT_KEYS_CONTENT_TOP
    words = re.findall(r"[A-Z]+(?![a-z])[0-9]*|[A-Z][a-z0-9]*", body)
    return "_".join(w.upper() for w in words)


def main(paths):
    if not paths:
        paths = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], capture_output=True,
                               text=True, check=True).stdout.split()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        new = NAME.sub(upper, text)
        if new != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)


if __name__ == "__main__":
    main(sys.argv[1:])
