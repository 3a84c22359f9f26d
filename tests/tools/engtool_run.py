"""What the engtool scripts share: engtool (the first argument of the
script) run with arguments, and checks that count their failures instead of
stopping at the first."""
import subprocess
import sys

TOOL = sys.argv[1]
failures = 0


def run(*args):
    p = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout.splitlines(), p.stderr


def check(cond, what):
    global failures
    if not cond:
        failures += 1
        print("FAIL:", what)
