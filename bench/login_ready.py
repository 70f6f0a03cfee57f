#!/usr/bin/env python3
"""One sign-in of the phone, timed from Enter to "Ready : USER" on screen, read on the accessibility bus.

login_ready.py PHONE USER PASSWORD PIN TIMEOUT

Starts PHONE (the environment points it at a service and an X display with a window manager),
waits for the login dialog, types the brand pin, the user name and the password with xdotool and
presses Enter. The moment "Ready : USER" is on screen is the later of two events the phone itself
sends on the accessibility bus: a label's name becoming "Ready : USER", and the phone window being
shown. Prints "enter_to_ready_ms <milliseconds>", and "enter_to_window_ms" and "enter_to_label_ms"
for the two events; exits 1 when TIMEOUT seconds pass first.

With IDLE_SECONDS set in the environment the phone is then left alone, signed in, for that long
(after a settling pause of 5 s): "idle_cpu_pct" is its CPU time over the span, in % of a core,
"idle_wakeups_per_s" its context switches per second (every thread; each one is a wake-up), and
one "idle_thread NAME wakeups_per_s" line per thread that woke at all; "private_dirty_kb" and
"pss_kb" come from its smaps_rollup at the end, "dirty_kb WHERE" lines from its smaps.

With SAVED_START=1 "Save Password" is ticked; after the sign-in (and the idle span) the phone is
ended and started again, signing in with the saved account by itself: "saved_start_to_window_ms"
is exec to the phone window shown, "saved_start_to_ready_ms" to "Ready : USER" on screen too (the
session needs a Secret Service for the password: the sign-in benchmark starts gnome-keyring).
With STARTUP_PROFILE=1 as well, one more saved-account start runs under strace (its file in
STARTUP_PROFILE_FOLDER) and "profile_NAME MS" lines say where it went (print_start_profile).
"""
import os
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PHONE_HEIGHT = 502  # the phone window; the login dialog is 240 high


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=False, capture_output=True, text=True).stdout.split()


def wait_for_login_dialog(deadline):
    while time.monotonic() < deadline:
        for window in xdotool("search", "--onlyvisible", "--name", "^Quarn$"):
            geometry = dict(line.split("=") for line in
                            subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                           capture_output=True, text=True).stdout.split())
            if geometry and int(geometry.get("HEIGHT", 0)) == 240:
                return window
        time.sleep(0.1)
    return None


def height_of(accessible):
    try:
        return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height
    except Exception:
        return 0


def thread_switches(pid):
    """Context switches so far of each thread of PID, by thread id: (name, count)."""
    result = {}
    task = "/proc/%d/task" % pid
    for tid in os.listdir(task):
        try:
            with open("%s/%s/comm" % (task, tid)) as comm:
                name = comm.read().strip()
            count = 0
            with open("%s/%s/status" % (task, tid)) as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        count += int(line.split()[1])
            result[tid] = (name, count)
        except OSError:
            continue
    return result


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def print_dirty_by_mapping(pid, top=12):
    """Where the private dirty memory is: "dirty_kb WHAT KB" for the largest, by file (or [heap],
    [stack], "anonymous": thread stacks and malloc's other arenas), and "dirty_kb libQt6 KB" and
    "dirty_kb other-libraries KB" for the shared libraries' relocated data in all."""
    by_name = {}
    name = "anonymous"
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and ":" in fields[3]:
                name = os.path.basename(fields[5]) if len(fields) > 5 else "anonymous"
            elif fields[0] == "Private_Dirty:":
                by_name[name] = by_name.get(name, 0) + int(fields[1])
    for name, kb in sorted(by_name.items(), key=lambda item: -item[1])[:top]:
        if kb:
            print("dirty_kb %s %d" % (name.replace(" ", "_"), kb))
    libraries = {n: kb for n, kb in by_name.items() if ".so" in n}
    print("dirty_kb libQt6 %d" % sum(kb for n, kb in libraries.items() if n.startswith("libQt6")))
    print("dirty_kb other-libraries %d" % sum(kb for n, kb in libraries.items() if not n.startswith("libQt6")))


def measure_idle(pid, seconds):
    time.sleep(5.0)
    before, ticks, start = thread_switches(pid), cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    after, used, span = thread_switches(pid), cpu_ticks(pid) - ticks, time.monotonic() - start
    hz = os.sysconf("SC_CLK_TCK")
    print("idle_cpu_pct %.3f" % (100.0 * used / hz / span))
    by_name = {}
    for tid, (name, count) in after.items():
        woke = count - before.get(tid, (name, 0))[1]
        by_name[name] = by_name.get(name, 0) + woke
    print("idle_wakeups_per_s %.2f" % (sum(by_name.values()) / span))
    for name, woke in sorted(by_name.items(), key=lambda item: -item[1]):
        if woke:
            print("idle_thread %s %.2f" % (name.replace(" ", "_"), woke / span))
    print_dirty_by_mapping(pid)
    with open("/proc/%d/smaps_rollup" % pid) as rollup:
        for line in rollup:
            key = line.split(":")[0]
            if key in ("Private_Dirty", "Pss"):
                print("%s_kb %s" % ("private_dirty" if key == "Private_Dirty" else "pss", line.split()[1]))


def print_start_profile(trace, window_wall):
    """Where a saved-account start goes, from an strace of it (-f -ttt -T): "profile_NAME MS" lines,
    each from the phone's exec. The window thread is the thread that exec'd; a futex wait of the
    window thread while another thread opens libraries is a wait on the dynamic linker's lock."""
    events = []  # (time, thread, call, rest, duration)
    unfinished = {}
    with open(trace) as lines:
        for line in lines:
            fields = line.split(None, 2)
            if len(fields) < 3:
                continue
            tid, at, rest = int(fields[0]), float(fields[1]), fields[2]
            if "<unfinished ...>" in rest:
                unfinished[tid] = (at, rest)
                continue
            if rest.startswith("<... "):
                if tid not in unfinished:
                    continue
                at, head = unfinished.pop(tid)
                rest = head.split("<unfinished")[0] + rest.split("resumed>", 1)[-1]
            duration = float(rest.rsplit("<", 1)[1].rstrip(">\n")) if rest.rstrip().endswith(">") else 0.0
            events.append((at, tid, rest.split("(", 1)[0], rest, duration))
    events.sort()
    execs = [e for e in events if e[2] == "execve"]
    if not execs:
        return
    start, window_thread = execs[0][0], execs[0][1]
    ms = lambda t: "%.0f" % ((t - start) * 1000)
    engine = [e for e in events if e[2] == "openat" and "Quarn.so" in e[3]]
    if engine:
        loader = engine[0][1]
        libraries = [e for e in events if e[1] == loader and e[2] == "openat" and ".so" in e[3] and e[0] >= engine[0][0]]
        loaded = libraries[-1][0] + libraries[-1][4] if libraries else engine[0][0]
        print("profile_engine_open_ms %s" % ms(engine[0][0]))
        print("profile_engine_libraries_opened_ms %s" % ms(loaded))
        print("profile_engine_libraries %d" % len(libraries))
        print("profile_engine_loaded_on_window_thread %d" % (loader == window_thread))
        if loader != window_thread:
            waits = [e[4] for e in events if e[1] == window_thread and e[2] == "futex" and "FUTEX_WAIT" in e[3]
                     and engine[0][0] <= e[0] <= loaded]
            print("profile_window_thread_waits_while_loading_ms %.0f" % (sum(waits) * 1000))
            print("profile_window_thread_longest_wait_ms %.0f" % (max(waits, default=0) * 1000))
    tcp = [e for e in events if e[2] == "connect" and "AF_INET" in e[3]]
    if tcp:
        print("profile_first_https_connect_ms %s" % ms(tcp[0][0]))
    register = [e for e in events if e[2] in ("sendto", "sendmsg") and "REGISTER" in e[3]]
    if register:
        print("profile_first_register_sent_ms %s" % ms(register[0][0]))
    print("profile_window_shown_ms %s" % ms(window_wall))


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()


def main():
    phone, user, password, pin, timeout = sys.argv[1:6]
    saved_start = os.environ.get("SAVED_START") == "1"
    ready_text = "Ready : " + user
    deadline = time.monotonic() + float(timeout)
    process = subprocess.Popen([phone], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times = {}

    def finished():
        return "label" in times and "window" in times

    def on_event(event):
        if "enter" not in times:
            return
        now = time.monotonic()
        try:
            if event.type.startswith("object:property-change:accessible-name"):
                if event.source.name == ready_text and "label" not in times:
                    times["label"] = now
            elif "window" not in times and (event.type.startswith("window:")
                                            or event.type.startswith("object:state-changed:showing")):
                source = event.source
                if source.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME) and height_of(source) == PHONE_HEIGHT:
                    times["window"] = now
                    # A label named while its window was hidden may have said nothing: it is
                    # looked for once the window shows. The phone answers the look-up once its
                    # window thread is free, and the label may have been named just then: its time
                    # is the answer's.
                    if "label" not in times and pyatspi.findDescendant(source, lambda a: a.name == ready_text):
                        times["label"] = time.monotonic()
        except Exception:
            return
        if finished():
            pyatspi.Registry.stop()

    for kind in ("object:property-change:accessible-name", "object:state-changed:showing", "window:create",
                 "window:activate"):
        pyatspi.Registry.registerEventListener(on_event, kind)

    def wait_for_ready():
        GLib.timeout_add(int(max(0.0, deadline - time.monotonic()) * 1000), pyatspi.Registry.stop)
        pyatspi.Registry.start()
        if not finished():
            print("timed out: %s" % sorted(times), file=sys.stderr)
            return False
        return True

    try:
        dialog = wait_for_login_dialog(deadline)
        if not dialog:
            print("no login dialog", file=sys.stderr)
            return 1
        subprocess.run(["xdotool", "windowactivate", "--sync", dialog], capture_output=True)
        # Keys typed as the dialog opens may be lost: it settles first.
        time.sleep(1.0)
        subprocess.run(["xdotool", "type", "--delay", "30", pin], check=True)
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "30", user], check=True)
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "30", password], check=True)
        if saved_start:
            # "Save Password" follows the password field.
            subprocess.run(["xdotool", "key", "Tab", "space"], check=True)
        time.sleep(0.3)
        # The X server has the key once xdotool has returned; the clock starts just before.
        times["enter"] = time.monotonic()
        subprocess.run(["xdotool", "key", "Return"], check=True)
        if not wait_for_ready():
            return 1
        enter = times["enter"]
        for name, key in (("enter_to_window_ms", "window"), ("enter_to_label_ms", "label")):
            print("%s %.0f" % (name, (times[key] - enter) * 1000))
        print("enter_to_ready_ms %.0f" % ((max(times["label"], times["window"]) - enter) * 1000))
        idle = float(os.environ.get("IDLE_SECONDS", "0"))
        if idle > 0:
            measure_idle(process.pid, idle)
        if saved_start:
            # The next start signs in with the saved account by itself: exec to the phone window.
            stop(process)
            times.clear()
            times["enter"] = time.monotonic()
            process = subprocess.Popen([phone], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not wait_for_ready():
                return 1
            start = times["enter"]
            print("saved_start_to_window_ms %.0f" % ((times["window"] - start) * 1000))
            print("saved_start_to_ready_ms %.0f" % ((max(times["label"], times["window"]) - start) * 1000))
            if os.environ.get("STARTUP_PROFILE") == "1":
                stop(process)
                times.clear()
                trace = os.path.join(os.environ.get("STARTUP_PROFILE_FOLDER", "/tmp"), "start-%d.strace" % os.getpid())
                process = subprocess.Popen(["strace", "-f", "-ttt", "-T", "-qq", "-s", "16", "-o", trace,
                                            "-e", "trace=execve,openat,futex,connect,sendto,sendmsg", phone],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                times["enter"] = time.monotonic()
                if not wait_for_ready():
                    return 1
                window_wall = time.time() - (time.monotonic() - times["window"])
                # strace would let its tracee go on: the phone itself is ended.
                with open("/proc/%d/task/%d/children" % (process.pid, process.pid)) as children:
                    for child in children.read().split():
                        os.kill(int(child), signal.SIGTERM)
                stop(process)
                print_start_profile(trace, window_wall)
                os.unlink(trace)
        return 0
    finally:
        stop(process)


if __name__ == "__main__":
    sys.exit(main())
