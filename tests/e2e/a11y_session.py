"""What the screen-reader tests share: a D-Bus session of their own with the accessibility bus
enabled, an X server (with openbox where asked), the clock, and their orderly end.

Debian's own /usr/bin/python3 is the one with pyatspi.
"""
import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
INNER = "TARVELLO_SCREEN_READER_SESSION"
CAPTION = "Tarvello - created by Kestrun - v1.1"


def skip(reason):
    print(f"SKIPPED: {reason}")
    return SKIPPED


def missing_tools(tools):
    """The first of (command, package) that is not installed, as a skip reason, or None."""
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        return "pyatspi is not installed (python3-pyatspi, for Debian's /usr/bin/python3)"
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        return "at-spi2-core is not installed"
    for tool, package in (("dbus-run-session", "dbus-daemon"), ("Xvfb", "xvfb")) + tuple(tools):
        if shutil.which(tool) is None:
            return f"{tool} is not installed ({package})"
    return None


def run_in_own_session(script, args, inner, tools=()):
    """Runs `inner(*args)` in a session bus of its own, ended with the test, and with it
    whatever the test started. The accessibility bus puts its socket in XDG_RUNTIME_DIR (else
    in ~/.cache, where another test's would replace it): a folder of the test's own."""
    if os.environ.get(INNER):
        return inner(*args)
    reason = missing_tools(tools)
    if reason:
        return skip(reason)
    runtime = tempfile.mkdtemp(prefix="tarvello-a11y-bus-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, **{INNER: "1"})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    test = subprocess.Popen(["dbus-run-session", "--", sys.executable, os.path.abspath(script)]
                            + list(args), env=env, start_new_session=True)
    try:
        return test.wait()
    finally:
        end_group(test.pid)
        shutil.rmtree(runtime, ignore_errors=True)


def end_group(pgid):
    """Asks what is left of a process group to end, then kills it."""
    for sig, grace in ((signal.SIGTERM, 2.0), (signal.SIGKILL, 0)):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            try:
                os.killpg(pgid, 0)
            except ProcessLookupError:
                return
            time.sleep(0.05)


def enable_accessibility():
    """What a screen reader does as it starts: tells the session that one listens. Returns once
    the registry answers, so that an application started next can join it."""
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)

    def registry_answers():
        try:
            accessibility_bus().call_sync(
                "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                "org.a11y.atspi.Accessible", "GetChildren", None, None, Gio.DBusCallFlags.NONE,
                10000, None)
            return True
        except GLib.Error:
            return False
    if not eventually(registry_answers, 30, 0.2):
        raise RuntimeError("the accessibility registry did not answer")


_a11y_bus = None


def accessibility_bus():
    """A connection of the test's own to the accessibility bus."""
    global _a11y_bus
    from gi.repository import Gio, GLib
    if _a11y_bus is None:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000,
                                    None).unpack()[0]
        _a11y_bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    return _a11y_bus


def end(process, grace=5):
    """Asks a process to end, then kills it."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def eventually(condition, timeout, step=0.1):
    end_at = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= end_at:
            return value
        time.sleep(step)


def clean_environment(**settings):
    """The test's environment without the user's locale or Qt settings, plus `settings`."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANG", "QT_"))}
    env.update(settings)
    return env


@contextlib.contextmanager
def desktop(with_window_manager=False):
    """An X server of the test's own (and openbox), and a private runtime folder; yields the
    environment that programs on it get."""
    runtime = tempfile.mkdtemp(prefix="tarvello-a11y-")
    os.chmod(runtime, 0o700)
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    openbox = None
    try:
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb gave no display")
        env = clean_environment(DISPLAY=":" + number, XDG_RUNTIME_DIR=runtime)
        if with_window_manager:
            ready = os.path.join(runtime, "openbox-ready")
            openbox = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {ready}"],
                                       env=env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            if not eventually(lambda: os.path.exists(ready), 10):
                raise RuntimeError("openbox did not start")
        yield env
    finally:
        end(openbox)
        end(xvfb)
        shutil.rmtree(runtime, ignore_errors=True)


@contextlib.contextmanager
def clock(binary, env):
    """The clock on the test's display; yields the process."""
    process = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE)
    try:
        yield process
    finally:
        end(process)


def find_application(pyatspi, name, timeout=15.0, pid=None):
    """The application of that name (and process) on the accessibility bus, or None."""
    from gi.repository import GLib

    def look():
        try:
            desktop_node = pyatspi.Registry.getDesktop(0)
            for i in range(desktop_node.childCount):
                app = desktop_node.getChildAtIndex(i)
                if app is not None and app.name == name and (
                        pid is None or app.get_process_id() == pid):
                    return app
        except GLib.Error:
            pass  # an application that is still joining, or just left
        return None
    return eventually(look, timeout, 0.2)


def describe(node, depth=0):
    lines = [f"{'  ' * depth}{node.getRoleName()} {node.name!r}"]
    for i in range(node.childCount):
        lines += describe(node.getChildAtIndex(i), depth + 1)
    return lines


def offered_role_name(node):
    """The localised role name the application itself offers for `node`. Newer libatspi puts
    its own name for the role number in its place, which for "unknown" is "unknown"."""
    from gi.repository import Gio, GLib
    reply = accessibility_bus().call_sync(
        node.app.bus_name, node.path, "org.a11y.atspi.Accessible", "GetLocalizedRoleName", None,
        GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None)
    return reply.unpack()[0]


def is_clock(node):
    """AT-SPI has no role of its own for a clock: Qt offers one as role "unknown" whose
    localised role name is "clock"."""
    return offered_role_name(node) == "clock"


def elements(node):
    yield node
    for i in range(node.childCount):
        yield from elements(node.getChildAtIndex(i))


def times_around(before, after, fmt="%H:%M:%S"):
    """The texts the clock may show between two readings of the wall clock (UTC)."""
    return {time.strftime(fmt, time.gmtime(t)) for t in range(int(before), int(after) + 1)}


def locale_time_format(name):
    """The long time format the locale gives, by glibc (T_FMT, or T_FMT_AMPM where it says %r),
    without the zone name, which the clock does not show."""
    import locale
    saved = locale.setlocale(locale.LC_TIME)
    try:
        locale.setlocale(locale.LC_TIME, name)
        fmt = locale.nl_langinfo(locale.T_FMT)
        if fmt == "%r":
            fmt = locale.nl_langinfo(locale.T_FMT_AMPM)
        return " ".join(fmt.replace("%Z", "").split())
    finally:
        locale.setlocale(locale.LC_TIME, saved)


def locale_times_around(name, before, after):
    """The texts of the locale's format for each second between two readings (UTC)."""
    import locale
    fmt = locale_time_format(name)
    saved = locale.setlocale(locale.LC_TIME)
    try:
        locale.setlocale(locale.LC_TIME, name)
        return {time.strftime(fmt, time.gmtime(t)) for t in range(int(before), int(after) + 1)}
    finally:
        locale.setlocale(locale.LC_TIME, saved)
