#!/usr/bin/python3
"""A real screen reader speaks the clock's time: Orca, in a D-Bus session of the test's own with
the accessibility bus enabled, on an X server with openbox.

  orca_test.py TARVELLO_BINARY

The clock's window is activated and Orca's flat review asked for the current item (numpad 5
with NumLock off). Orca's debug log holds every utterance as SPEECH OUTPUT: '...', with or
without a speech synthesiser; the one after the key must be the time the face shows.
Exit 0 when it is, 77 (skipped) when a tool is missing, 1 otherwise.
"""
import fcntl
import os
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import a11y_session as session  # noqa: E402

# Orca writes the text, and after it the voice where it knows one: SPEECH OUTPUT: 'x' {...}
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?=\s*[\[{]|\s*$)", re.MULTILINE)


def spoken(log_path, start=0):
    """The utterances in Orca's log from byte `start` on, and where the log ends."""
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            f.seek(start)
            text = f.read()
    except FileNotFoundError:
        return [], start
    return SPOKEN.findall(text), start + len(text.encode("utf-8", errors="replace"))


def speech_lines(log_path):
    """Orca's speech lines as they stand, to show when something is wrong."""
    try:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            return "".join(line for line in f if "SPEECH OUTPUT" in line)[-3000:]
    except FileNotFoundError:
        return "(no log)"


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20)


def inner(binary):
    import pyatspi
    session.enable_accessibility()
    with session.desktop(with_window_manager=True) as env, \
            tempfile.TemporaryDirectory(prefix="tarvello-orca-") as home:
        env.update(QT_QPA_PLATFORM="xcb", TZ="UTC", LC_ALL="C")
        with session.clock(binary, env) as clock:
            if session.find_application(pyatspi, "tarvello") is None:
                print("FAILED: no application named tarvello on the accessibility bus")
                return 1
            log = os.path.join(home, "orca.log")
            # A first start with settings of its own, none of the user's.
            orca_env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                            XDG_DATA_HOME=os.path.join(home, "data"),
                            XDG_CACHE_HOME=os.path.join(home, "cache"), GSETTINGS_BACKEND="memory",
                            LC_ALL="C.UTF-8")
            errors = open(os.path.join(home, "orca.stderr"), "w+", encoding="utf-8")
            orca = subprocess.Popen(["orca", "--debug-file=" + log], env=orca_env,
                                    stdout=errors, stderr=subprocess.STDOUT)
            try:
                if not session.eventually(lambda: spoken(log)[0], 30, 0.2):
                    print("FAILED: Orca said nothing as it started")
                    errors.seek(0)
                    print(errors.read()[-3000:])
                    print(f"Orca {'has ended' if orca.poll() is not None else 'still runs'};",
                          f"its log has {os.path.getsize(log) if os.path.exists(log) else 0}",
                          "bytes")
                    return 1
                found = xdotool(env, "search", "--sync", "--name", session.CAPTION)
                window = found.stdout.split()[0] if found.stdout.split() else None
                if window is None:
                    print("FAILED: no window named", session.CAPTION)
                    return 1
                xdotool(env, "windowactivate", "--sync", window)
                # Orca names the window it meets.
                if not session.eventually(
                        lambda: any(session.CAPTION in u for u in spoken(log)[0]), 15, 0.2):
                    print("FAILED: Orca did not announce the clock's window; it said",
                          spoken(log)[0])
                    return 1
                time.sleep(0.5)  # let the window's announcement finish
                _, mark = spoken(log)
                before = time.time()
                xdotool(env, "key", "--window", window, "KP_Begin")
                said = session.eventually(lambda: spoken(log, mark)[0], 10, 0.05)
                after = time.time()
                if not said:
                    print("FAILED: Orca said nothing for the flat review's current item")
                    return 1
                shown = session.times_around(before - 1, after)
                print(f"Orca said {said!r}; the clock showed one of {sorted(shown)}")
                if said[0] not in shown:
                    print("FAILED: what Orca said is not the clock's time")
                    return 1
                if clock.poll() is not None:
                    print("FAILED: the clock ended")
                    return 1
                print(f"ok: Orca speaks the time, {said[0]}")
                return 0
            finally:
                session.end(orca)
                errors.close()


def other_orca():
    """Orca runs once per user and will not start beside another (--replace would end it)."""
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True,
                           text=True)
    return found.stdout.split()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tools = (("orca", "orca"), ("openbox", "openbox"), ("xdotool", "xdotool"))
    if os.environ.get(session.INNER):
        return session.run_in_own_session(__file__, sys.argv[1:], inner, tools=tools)
    # Orca starts once per user: test suites run side by side take their turns.
    lock_path = os.path.join(tempfile.gettempdir(), f"tarvello-orca-{os.getuid()}.lock")
    with open(lock_path, "w", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if other_orca():
            return session.skip(f"an Orca of this user runs already (pid {other_orca()[0]}); "
                                "Orca starts only once per user")
        return session.run_in_own_session(__file__, sys.argv[1:], inner, tools=tools)


if __name__ == "__main__":
    sys.exit(main())
