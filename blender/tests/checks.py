"""The checks of a headless Blender test: one line per check, "ok" or
"FAIL", and the exit status the failures give."""

import sys
import traceback

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def run_and_exit(test):
    """Runs test(), a failure of the test itself counted, and exits 1 when
    any check failed."""
    try:
        test()
    except Exception:
        traceback.print_exc()
        failures.append("the test itself failed")
    print("%d failures" % len(failures))
    sys.exit(1 if failures else 0)
