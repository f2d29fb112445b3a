#!/usr/bin/python3
"""The running clock as a screen reader reads it: over AT-SPI, in a D-Bus session of its own.

  screen_reader_test.py TARVELLO_BINARY

Exit 0 when the application "tarvello" offers an element of role clock whose name is the local
time as the user's locale writes it (under several locales, and LC_ALL, LC_TIME and LANG in
their order), announces each new second once while a reader listens and, minimised, nothing,
though its name is still the time when asked; 77 (skipped) when AT-SPI or its Python client is
not installed, 1 otherwise. Debian's own
python3 is the one with pyatspi.
"""
import glob
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import a11y_session as session  # noqa: E402


# (what the environment sets, the locale whose format the time must follow)
LOCALE_CASES = (
    ({"LC_ALL": "C"}, "C"),
    ({"LC_ALL": "en_US.UTF-8"}, "en_US.UTF-8"),      # 12-hour, designator after
    ({"LC_ALL": "fi_FI.UTF-8"}, "fi_FI.UTF-8"),      # "." between the fields
    ({"LC_ALL": "ta_IN.UTF-8"}, "ta_IN.UTF-8"),      # 12-hour, designator first
    ({"LANG": "en_US.UTF-8"}, "en_US.UTF-8"),
    ({"LANG": "en_US.UTF-8", "LC_TIME": "fi_FI.UTF-8"}, "fi_FI.UTF-8"),
    ({"LANG": "fi_FI.UTF-8", "LC_TIME": "ta_IN.UTF-8", "LC_ALL": "en_US.UTF-8"}, "en_US.UTF-8"),
)


def follows_locales(pyatspi, binary, env, locpath):
    """The time offered to assistive technology is the text the user's locale gives."""
    os.environ["LOCPATH"] = locpath  # for this process's own strftime
    failed = 0
    for settings, governing in LOCALE_CASES:
        with session.clock(binary, dict(env, LOCPATH=locpath, **settings)) as clock:
            app = session.find_application(pyatspi, "tarvello", pid=clock.pid)
            clocks = [e for e in session.elements(app) if session.is_clock(e)] if app else []
            name, expected = None, set()
            for _ in range(25):  # the first tick may not have come yet
                before = time.time()
                name = clocks[0].name if clocks else None
                expected = session.locale_times_around(governing, before, time.time())
                if name in expected:
                    break
                time.sleep(0.2)
            verdict = "ok" if name in expected else "FAILED"
            failed += verdict != "ok"
            print(f"{verdict}: {settings}: the clock reads {name!r}, "
                  f"{session.locale_time_format(governing)!r} gives {sorted(expected)}")
    return 1 if failed else 0


def inner(binary):
    import pyatspi
    session.enable_accessibility()
    with session.desktop() as env:
        env.update(QT_QPA_PLATFORM="xcb", TZ="UTC")
        locpath = os.environ.get("TARVELLO_TEST_LOCPATH", "")
        if not os.path.isdir(os.path.join(locpath, "ta_IN.UTF-8")):
            print("FAILED: the compiled test locales are not there (TARVELLO_TEST_LOCPATH)")
            return 1
        if follows_locales(pyatspi, binary, env, locpath) != 0:
            return 1
        env.update(LC_ALL="C")
        with session.clock(binary, env) as clock:
            app = session.find_application(pyatspi, "tarvello", pid=clock.pid)
            if app is None:
                print("FAILED: no application named tarvello on the accessibility bus")
                return 1
            tree = session.describe(app)
            print("\n".join(tree))
            end = time.monotonic() + 5
            while time.monotonic() < end:
                clocks = [e for e in session.elements(app) if session.is_clock(e)]
                if len(clocks) != 1:
                    print(f"FAILED: {len(clocks)} elements of role clock")
                    return 1
                before = time.time()
                name = clocks[0].name
                spanned = session.times_around(before, time.time())
                if name in spanned:
                    break
                time.sleep(0.2)  # the first tick may not have come yet
            else:
                print(f"FAILED: the clock reads {name!r}, the time is {sorted(spanned)}")
                return 1
            frames = [e for e in session.elements(app) if e.getRole() == pyatspi.ROLE_FRAME]
            if [f.name for f in frames] != [session.CAPTION]:
                print(f"FAILED: windows {[f.name for f in frames]}")
                return 1
            # A reader meets the caption and the time, not the bars that draw it.
            if len(tree) != 3:
                print(f"FAILED: {len(tree)} elements where the application, its window and the "
                      "time should stand")
                return 1
            print(f"ok: the clock reads {name}")
            if announcements(pyatspi, clocks[0]) != 0:
                return 1
        return asked_while_minimised(pyatspi, binary)


def announcements(pyatspi, element, seconds=4.5):
    """While a reader listens, each new second is announced once, with the new time."""
    from gi.repository import GLib
    heard = []

    def on_name(event):
        if event.source == element:
            heard.append((time.time(), event.source.name))
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    began = time.time()
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() and False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    names = [name for _, name in heard]
    print(f"heard in {seconds} s: {names}")
    if len(heard) < int(seconds) - 1:
        print("FAILED: the new times were not announced")
        return 1
    if len(heard) > int(seconds) + 1 or len(set(names)) != len(names):
        print("FAILED: a second was announced more than once")
        return 1
    for at, name in heard:
        # Heard within the second it names: the announcement follows the new second at once.
        if name not in session.times_around(at, at):
            print(f"FAILED: announced {name!r} at {time.strftime('%H:%M:%S', time.gmtime(at))}")
            return 1
    print(f"ok: {len(heard)} announcements in {time.time() - began:.1f} s, each a new time")
    return 0


def wakeups(pid):
    """The times the process's threads went to sleep and were woken, all threads."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    total += int(line.split()[1])
    return total


def listen(pyatspi, element, seconds, pid):
    """The names the element announced while the test listened, and the process's wakeups
    from half a second in (the listener's registration reaches it first) to the end."""
    from gi.repository import GLib
    heard, counts = [], []

    def on_name(event):
        if event.source == element:
            heard.append(event.source.name)

    def finish():
        counts.append(wakeups(pid))
        pyatspi.Registry.stop()
        return False
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    GLib.timeout_add(500, lambda: counts.append(wakeups(pid)) and False)
    GLib.timeout_add(int(seconds * 1000), finish)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    return heard, counts[-1] - counts[0]


def asked_while_minimised(pyatspi, binary):
    """Minimised, the clock sleeps: it announces nothing, and its name is still the time when
    asked. The wall clock is libfaketime's, standing still and set by the test."""
    library = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
    if not library:
        print("skipped: minimised (libfaketime is not installed)")
        return 0
    with session.desktop(with_window_manager=True) as desk, \
            tempfile.NamedTemporaryFile("w", prefix="tarvello-faketime-") as wall:
        def set_wall(stamp):
            with open(wall.name, "w") as f:
                f.write(stamp + "\n")
        set_wall("2026-12-19 10:47:23")
        desk.update(QT_QPA_PLATFORM="xcb", TZ="UTC", LC_ALL="C", LD_PRELOAD=library[0],
                    FAKETIME_TIMESTAMP_FILE=wall.name, FAKETIME_NO_CACHE="1",
                    FAKETIME_DONT_FAKE_MONOTONIC="1")
        with session.clock(binary, desk) as clock:
            app = session.find_application(pyatspi, "tarvello", pid=clock.pid)
            clocks = [e for e in session.elements(app) if session.is_clock(e)] if app else []
            if not clocks or not session.eventually(lambda: clocks[0].name == "10:47:23", 5):
                print(f"FAILED: minimised: before, the clock reads "
                      f"{clocks[0].name if clocks else None!r}, not '10:47:23'")
                return 1
            windows = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                      session.CAPTION], env=desk, capture_output=True, text=True,
                                     timeout=10).stdout.split()
            subprocess.run(["xdotool", "windowminimize", "--sync", windows[0]], env=desk,
                           check=True, timeout=10)
            time.sleep(0.5)
            set_wall("2026-12-19 11:02:07")
            heard, woke = listen(pyatspi, clocks[0], 3.5, clock.pid)
            name = clocks[0].name
            if heard:
                print(f"FAILED: minimised, the clock announced {heard}")
                return 1
            if woke != 0:
                print(f"FAILED: minimised, with a reader listening, the clock woke {woke} times "
                      "in 3 s")
                return 1
            if name != "11:02:07":
                print(f"FAILED: minimised, the clock reads {name!r}, the time is '11:02:07'")
                return 1
            print("ok: minimised, with a reader listening, no wakeup and nothing announced in "
                  "3 s, and asked, the clock reads 11:02:07")
            return 0


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    return session.run_in_own_session(__file__, sys.argv[1:], inner)


if __name__ == "__main__":
    sys.exit(main())
