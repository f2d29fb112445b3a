#!/usr/bin/python3
"""The running clock as a screen reader reads it: over AT-SPI, in a D-Bus session of its own.

  screen_reader_test.py TARVELLO_BINARY

Exit 0 when the application "tarvello" offers an element of role clock whose name is the local
time, 77 (skipped) when AT-SPI or its Python client is not installed, 1 otherwise. Debian's own
python3 is the one with pyatspi.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
INNER = "TARVELLO_SCREEN_READER_SESSION"


def skip(reason):
    print(f"SKIPPED: {reason}")
    return SKIPPED


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb gave no display")
    return xvfb, ":" + number


def enable_accessibility():
    """What a screen reader does as it starts: tells the session that one listens."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def find_application(pyatspi, name, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def describe(node, depth=0):
    lines = [f"{'  ' * depth}{node.getRoleName()} {node.name!r}"]
    for i in range(node.childCount):
        lines += describe(node.getChildAtIndex(i), depth + 1)
    return lines


def is_clock(node):
    """AT-SPI has no role of its own for a clock: Qt offers one as role "unknown" whose
    localised role name is "clock"."""
    return node.getLocalizedRoleName() == "clock"


def elements(node):
    yield node
    for i in range(node.childCount):
        yield from elements(node.getChildAtIndex(i))


def inner(binary):
    import pyatspi
    enable_accessibility()
    xvfb, display = start_xvfb()
    runtime = tempfile.mkdtemp(prefix="tarvello-a11y-")
    os.chmod(runtime, 0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "QT_"))}
    env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb", TZ="UTC", LC_ALL="C",
               XDG_RUNTIME_DIR=runtime)
    clock = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE)
    try:
        app = find_application(pyatspi, "tarvello")
        if app is None:
            print("FAILED: no application named tarvello on the accessibility bus")
            return 1
        tree = describe(app)
        print("\n".join(tree))
        end = time.monotonic() + 5
        while time.monotonic() < end:
            clocks = [e for e in elements(app) if is_clock(e)]
            if len(clocks) != 1:
                print(f"FAILED: {len(clocks)} elements of role clock")
                return 1
            before = time.time()
            name = clocks[0].name
            after = time.time()
            spanned = {time.strftime("%H:%M:%S", time.gmtime(t)) for t in (before, after)}
            if name in spanned:
                break
            time.sleep(0.2)  # the first tick may not have come yet
        else:
            print(f"FAILED: the clock reads {name!r}, the time is {sorted(spanned)}")
            return 1
        frames = [e for e in elements(app) if e.getRole() == pyatspi.ROLE_FRAME]
        if [f.name for f in frames] != ["Tarvello - created by Kestrun - v1.1"]:
            print(f"FAILED: windows {[f.name for f in frames]}")
            return 1
        # A reader meets the caption and the time, not the bars that draw it.
        if len(tree) != 3:
            print(f"FAILED: {len(tree)} elements where the application, its window and the time "
                  "should stand")
            return 1
        print(f"ok: the clock reads {name}")
        return 0
    finally:
        clock.terminate()
        try:
            clock.wait(5)
        except subprocess.TimeoutExpired:
            clock.kill()
            clock.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = sys.argv[1]
    if os.environ.get(INNER):
        return inner(binary)
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        return skip("pyatspi is not installed (python3-pyatspi, for Debian's /usr/bin/python3)")
    for tool, package in (("dbus-run-session", "dbus"), ("Xvfb", "xvfb")):
        if shutil.which(tool) is None:
            return skip(f"{tool} is not installed ({package})")
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return skip("at-spi2-core is not installed")
    # A session bus of its own, ended with this test, and the accessibility bus it starts.
    env = dict(os.environ, **{INNER: "1"})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                            binary], env=env)


if __name__ == "__main__":
    sys.exit(main())
