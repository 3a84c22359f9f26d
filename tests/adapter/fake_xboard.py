#!/usr/bin/env python3
"""A scripted xboard engine for the adapter's tests.

Usage: fake_xboard.py SCRIPT.json LOG

Every line received is appended to LOG (the first line of LOG is "#pid N").
The script is a JSON object:
  "rules": [[regex, [response, ...]], ...]  the first rule whose regex matches
           a whole received line fires; "{1}" in a response is the regex's
           first group. A rule given as [regex, [...], "once"] fires once.
  "protover": [response, ...]  sent on "protover 2" (default: "feature done=1").
  "ignore_eof": true       keep running after the end of the input.
  "ignore_sigterm": true   ignore SIGTERM.
Responses are lines to print, or:
  "@sleep S"   wait S seconds
  "@burn"      use the processor until the next line arrives
  "@exit"      end at once
"ping N" is answered "pong N" and "quit" ends the engine, unless a rule says otherwise.
"""
import json
import os
import re
import select
import signal
import sys
import time


def main():
    with open(sys.argv[1]) as f:
        script = json.load(f)
    log = open(sys.argv[2], "a", buffering=1)
    log.write("#pid %d\n" % os.getpid())
    if script.get("ignore_sigterm"):
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
    rules = [list(r) for r in script.get("rules", [])]
    protover = script.get("protover", ["feature done=1"])
    buf = b""
    burning = False

    def say(text):
        os.write(1, (text + "\n").encode())

    def respond(responses, match):
        nonlocal burning
        for r in responses:
            if r.startswith("@sleep"):
                time.sleep(float(r.split()[1]))
            elif r == "@burn":
                burning = True
            elif r == "@exit":
                sys.exit(0)
            else:
                if match is not None and match.groups():
                    r = r.replace("{1}", match.group(1) or "")
                say(r)

    while True:
        while b"\n" not in buf:
            if burning:
                # Spin until input arrives.
                while not select.select([0], [], [], 0)[0]:
                    for _ in range(20000):
                        pass
                burning = False
            chunk = os.read(0, 4096)
            if not chunk:
                while script.get("ignore_eof"):
                    time.sleep(1)
                return
            buf += chunk
        raw, buf = buf.split(b"\n", 1)
        line = raw.decode(errors="replace").rstrip("\r")
        log.write(line + "\n")
        for rule in rules:
            m = re.fullmatch(rule[0], line)
            if m:
                if len(rule) > 2 and rule[2] == "once":
                    rules.remove(rule)
                respond(rule[1], m)
                break
        else:
            if line == "protover 2":
                respond(protover, None)
            elif line.startswith("ping "):
                say("pong " + line[5:])
            elif line == "quit":
                return


if __name__ == "__main__":
    main()
