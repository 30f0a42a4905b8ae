#!/usr/bin/env python3
"""vitrana-status against a running, a stopped, a failed and a never-started
show, read through stand-ins for systemctl and journalctl on PATH: a user
service manager cannot run inside the test sandbox, so the stand-ins answer
as the manager and the journal would and record what they were asked. The
live release and the checker's verdict are real: /opt/marvio in a private
view of the sandbox.

The last case runs the real show under Xvfb with a socket in place of its
service manager, and hands the status line the show sent to vitrana-status
through the stand-in, as the manager would.

    status_cases.py VITRANA_STATUS SOURCE_DIR VITRANA
"""
import json
import os
import re
import select
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

status_bin, source_dir, show_bin = sys.argv[1], sys.argv[2], sys.argv[3]
if os.environ.get("VITRANA_SANDBOX") != "1":
    sys.exit("status_cases: run inside scripts/sandbox")
if sys.argv[4:] != ["--private"]:
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "--",
                          sys.executable, *sys.argv[:4], "--private"])
subprocess.run([os.path.join(source_dir, "scripts/sandbox"), "--fresh-view"], check=True)

work = tempfile.mkdtemp(prefix="vitrana-status-cases.")
standins = os.path.join(work, "bin")
os.mkdir(standins)
failures = []

STANDIN = """#!/bin/sh
# Answers as {name} would: what the test put in {name}.out (the manager's
# environment: in {name}.env), with the status in {name}.status; records each
# call's words, one a line, in {name}.calls.
for word in "$@"; do printf '%s\\n' "$word"; done >>{dir}/{name}.calls
echo -- >>{dir}/{name}.calls
if [ "$2" = show-environment ]; then cat {dir}/{name}.env 2>/dev/null; else cat {dir}/{name}.out; fi
[ -f {dir}/{name}.err ] && cat {dir}/{name}.err >&2
exit $(cat {dir}/{name}.status)
"""
JOURNALCTL = """#!/usr/bin/env python3
# Answers as journalctl would: the entries in journalctl.out, one JSON object
# a line, each field of 4096 bytes or more (its name, "=" and its value)
# printed as null unless --all is asked for, as journalctl does; the status
# in journalctl.status, the words of each call in journalctl.calls.
import json, sys
words = sys.argv[1:]
with open("{dir}/journalctl.calls", "a") as f:
    f.write("".join(w + "\\n" for w in words) + "--\\n")
with open("{dir}/journalctl.out", "rb") as entries:
    for line in entries:
        if "--all" not in words and len(line) >= 4096:
            entry = json.loads(line)
            for name, value in entry.items():
                size = len(value.encode()) if isinstance(value, str) else len(value) if isinstance(value, list) else 0
                if len(name) + 1 + size >= 4096:
                    entry[name] = None
            line = (json.dumps(entry) + "\\n").encode()
        sys.stdout.buffer.write(line)
try:
    sys.stderr.write(open("{dir}/journalctl.err").read())
except FileNotFoundError:
    pass
sys.exit(int(open("{dir}/journalctl.status").read()))
"""
for name, script in (("systemctl", STANDIN.format(name="systemctl", dir=work)),
                     ("journalctl", JOURNALCTL.format(dir=work))):
    path = os.path.join(standins, name)
    with open(path, "w") as f:
        f.write(script)
    os.chmod(path, 0o755)


def answer(name, out, status=0, err="", env=""):
    for suffix, text in (("out", out), ("status", str(status)), ("err", err), ("calls", ""), ("env", env)):
        with open(os.path.join(work, f"{name}.{suffix}"), "w") as f:
            f.write(text)


def calls(name):
    with open(os.path.join(work, f"{name}.calls")) as f:
        return [c.strip("\n").split("\n") for c in f.read().split("--\n") if c.strip()]


def unit(active, sub, since="@1765897026", restarts=0, text="", main_status=0):
    return (f"ActiveState={active}\nSubState={sub}\nActiveEnterTimestamp={since}\n"
            f"NRestarts={restarts}\nStatusText={text}\nExecMainStatus={main_status}\n"
            "InvocationID=0f1e2d3c4b5a69788796a5b4c3d2e1f0\n")


def journal_line(second, message):
    return json.dumps({"__REALTIME_TIMESTAMP": f"{second}000000", "PRIORITY": "3",
                       "_SYSTEMD_USER_UNIT": "vitrana.service", "MESSAGE": message}) + "\n"


def make_slides(folder, bad_slide=None):
    os.makedirs(folder)
    subprocess.run(["python3", "-c", "import sys; sys.stdout.buffer.write("
                    "b'P6 32 24 255\\n' + bytes(range(256)) * 9)"],
                   stdout=open(os.path.join(work, "p.ppm"), "wb"), check=True)
    for n in (1, 2):
        subprocess.run(["cjpeg", os.path.join(work, "p.ppm")],
                       stdout=open(os.path.join(folder, f"{n}.jpg"), "wb"), check=True)
    if bad_slide:
        shutil.copy(os.path.join(source_dir, "resources/logo.png"), os.path.join(folder, f"{bad_slide}.jpg"))
    with open(os.path.join(folder, "time.cfg"), "w") as f:
        f.write("300\n")


def reset_data():
    for path in ("/opt/marvio", "/opt/marvio.releases"):
        if os.path.islink(path):
            os.unlink(path)
        elif os.path.isdir(path):
            shutil.rmtree(path)
    with open("/etc/orvela_version", "w") as f:
        f.write("12.4\n")


def run(*args, env_extra=None):
    env = dict(os.environ, PATH=standins + ":" + os.environ["PATH"], XDG_RUNTIME_DIR=work)
    env.update(env_extra or {})
    return subprocess.run([status_bin, *args], capture_output=True, env=env)


def expect(case, what, got, want):
    if got != want:
        failures.append(f"[{case}] {what}: got {got!r}, want {want!r}")


METRIC = re.compile(r'^([a-z_]+)(\{([a-z_]+="([^"\\]|\\.)*",?)*\})? (-?[0-9.e+]+|NaN)$')


def metrics(text, case):
    """The samples of a text-format file, checked line by line: every family
    with HELP and TYPE before its samples, every sample well formed."""
    samples, help_, type_ = {}, set(), set()
    for line in text.splitlines():
        if line.startswith("# HELP "):
            help_.add(line.split()[2])
            continue
        if line.startswith("# TYPE "):
            if line.split()[3] not in ("gauge", "counter"):
                failures.append(f"[{case}] a type of its own: {line!r}")
            type_.add(line.split()[2])
            continue
        m = METRIC.match(line)
        if not m:
            failures.append(f"[{case}] not a metric line: {line!r}")
            continue
        if m.group(1) not in help_ or m.group(1) not in type_:
            failures.append(f"[{case}] {m.group(1)} without HELP and TYPE before it")
        samples[line.rsplit(" ", 1)[0]] = line.rsplit(" ", 1)[1]
    return samples


# --- A running show on a published release, after a failure ---------------------
case = "running"
reset_data()
make_slides("/opt/marvio.releases/20261216-150000")
os.symlink("/opt/marvio.releases/20261216-150000", "/opt/marvio")
answer("systemctl", unit("active", "running", restarts=2, text="slide 2 on screen; last error: JPEG error."))
answer("journalctl", journal_line(1765897030, "vitrana: JPEG error.") +
       json.dumps({"__REALTIME_TIMESTAMP": "1765897031000000", "MESSAGE": [118, 58, 32, 255]}) + "\n")
textfile = os.path.join(work, "vitrana.prom")
r = run("--json", "--textfile", textfile)
expect(case, "exit status", r.returncode, 0)
doc = json.loads(r.stdout)
expect(case, "complete", doc["complete"], True)
expect(case, "unit", {k: doc["unit"][k] for k in ("active_state", "sub_state", "restarts", "since", "main_status")},
       {"active_state": "active", "sub_state": "running", "restarts": 2, "since": "2025-12-16T14:57:06Z",
        "main_status": 0})
expect(case, "status line", doc["status_line"],
       {"raw": "slide 2 on screen; last error: JPEG error.", "recognised": True, "slide": 2,
        "last_error": "JPEG error."})
expect(case, "journal count", doc["journal"]["count"], 2)
expect(case, "journal messages", [l["message"] for l in doc["journal"]["latest"]],
       ["vitrana: JPEG error.", "v: \ufffd"])
expect(case, "release", {k: doc["release"][k] for k in ("kind", "target", "name", "target_exists")},
       {"kind": "link", "target": "/opt/marvio.releases/20261216-150000", "name": "20261216-150000",
        "target_exists": True})
expect(case, "check", (doc["check"]["ok"], doc["check"]["outcome"], doc["check"]["report"]["count"]),
       (True, "clean", 2))
expect(case, "systemctl asked", calls("systemctl"),
       [["--user", "show", "--timestamp=unix", "-p",
         "ActiveState,SubState,ActiveEnterTimestamp,NRestarts,StatusText,ExecMainStatus,InvocationID",
         "vitrana.service"], ["--user", "show-environment"]])
expect(case, "no display named", {k: doc["display"][k] for k in ("error", "server", "power", "lit", "box_open")},
       {"error": None, "server": "none", "power": "unknown", "lit": None, "box_open": None})
expect(case, "journalctl asked", calls("journalctl"),
       [["--user", "-u", "vitrana.service", "-p", "err", "--since", "@1765897026", "-o", "json", "--all", "--no-pager",
         "-q"]])
with open(textfile) as f:
    prom = f.read()
samples = metrics(prom, case)
for sample, value in {
        "vitrana_status_complete": "1", "vitrana_up": "1", "vitrana_restarts_total": "2",
        "vitrana_start_time_seconds": "1765897026", "vitrana_slide": "2", "vitrana_journal_errors": "2",
        'vitrana_last_error_info{message="JPEG error."}': "1", "vitrana_check_ok": "1",
        'vitrana_release_info{path="/opt/marvio",kind="link",target="/opt/marvio.releases/20261216-150000",'
        'release="20261216-150000"}': "1"}.items():
    expect(case, sample, samples.get(sample), value)
expect(case, "textfile mode", oct(stat.S_IMODE(os.stat(textfile).st_mode)), "0o644")
# The collector runs as another user: readable whatever umask the caller has.
os.unlink(textfile)
old_umask = os.umask(0o077)
run("--textfile", textfile)
os.umask(old_umask)
expect(case, "textfile mode under umask 077", oct(stat.S_IMODE(os.stat(textfile).st_mode)), "0o644")
expect(case, "files beside the textfile", sorted(os.listdir(work)).count("vitrana.prom"), 1)
expect(case, "temporary files left", [n for n in os.listdir(work) if n.startswith("vitrana.prom.")], [])
r = run()
expect(case, "text lines", [l for l in r.stdout.decode(errors="replace").splitlines() if not l.startswith("  ")], [
    "unit: vitrana.service active (running) since 2025-12-16T14:57:06Z, 2 restarts, last exit status 0",
    "screen: slide 2 on screen",
    "last error: JPEG error.",
    "journal: 2 error lines since the last start",
    "release: /opt/marvio -> /opt/marvio.releases/20261216-150000",
    "check: the show will run without an error box",
    "display: none named in the user manager's environment"])

# --- An error message of 4 KiB and more is told whole ------------------------------
case = "long message"
long_message = "vitrana: " + "JPEG error in a long story. " * 400
answer("journalctl", journal_line(1765897030, long_message) + journal_line(1765897031, "vitrana: short"))
doc = json.loads(run("--json").stdout)
expect(case, "journal", (doc["journal"]["count"], [l["message"] for l in doc["journal"]["latest"]]),
       (2, [long_message, "vitrana: short"]))

# --- Control characters from the show, the journal and a file name are shown, not sent --
case = "control characters"
reset_data()
make_slides("/opt/marvio.releases/x\x1b[2Jy")
os.symlink("/opt/marvio.releases/x\x1b[2Jy", "/opt/marvio")
answer("systemctl", unit("active", "running", text="slide 2 on screen; last error: \x1b[31mJPEG error.\x1b]0;owned\x07"))
# journalctl gives a message with a line feed as text, one with other
# control characters as its bytes.
answer("journalctl", journal_line(1765897030, "vitrana: a\nrelease: /opt/marvio -> FAKE") +
       json.dumps({"__REALTIME_TIMESTAMP": "1765897031000000",
                   "MESSAGE": list(b"vitrana: \x1b[2J\rcheck: FAKE\x9b\xc2\x9b")}) + "\n")
r = run()
expect(case, "control bytes in the text", sorted({b for b in r.stdout if b < 0x20 and b != 0x0a or b == 0x7f}), [])
lines = r.stdout.decode(errors="replace").splitlines()
expect(case, "lines of their own", [l.split(":")[0] for l in lines if not l.startswith("  ")],
       ["unit", "screen", "last error", "journal", "release", "check", "display"])
expect(case, "shown", [l for l in lines if l.startswith(("last error", "release", "  "))], [
    "last error: \\x1b[31mJPEG error.\\x1b]0;owned\\x07",
    "  2025-12-16T14:57:10Z vitrana: a\\x0arelease: /opt/marvio -> FAKE",
    "  2025-12-16T14:57:11Z vitrana: \\x1b[2J\\x0dcheck: FAKE\ufffd\\xc2\\x9b",
    "release: /opt/marvio -> /opt/marvio.releases/x\\x1b[2Jy"])

# --- Weeks of an error on every tick: read as it comes, in bounded memory --------
case = "long journal"
LINES = 200000
answer("journalctl", "")
with open(os.path.join(work, "journalctl.out"), "w") as f:
    for i in range(LINES):
        f.write(json.dumps({
            "__CURSOR": f"s=0f1e2d3c4b5a69788796a5b4c3d2e1f0;i={i:x};b=00112233445566778899aabbccddeeff;"
                        f"m={i * 977:x};t=5f0a1b2c3d4e5;x={i * 7919:016x}",
            "__REALTIME_TIMESTAMP": f"{1765897030 + i}000000", "__MONOTONIC_TIMESTAMP": f"{i}123456",
            "_BOOT_ID": "00112233445566778899aabbccddeeff", "PRIORITY": "3", "SYSLOG_FACILITY": "3",
            "_UID": "1000", "_GID": "1000", "_CAP_EFFECTIVE": "0", "_SYSTEMD_USER_UNIT": "vitrana.service",
            "_SYSTEMD_CGROUP": "/user.slice/user-1000.slice/user@1000.service/app.slice/vitrana.service",
            "_COMM": "vitrana", "_EXE": "/usr/bin/vitrana", "_CMDLINE": "/usr/bin/vitrana", "_PID": "4242",
            "_HOSTNAME": "lobby-screen-07", "_TRANSPORT": "stdout", "SYSLOG_IDENTIFIER": "vitrana",
            "MESSAGE": f"vitrana: Unable to open file \"/opt/marvio/2.jpg\" ({i})"}) + "\n")
out_path = os.path.join(work, "long-journal.json")
with open(out_path, "wb") as out:
    child = subprocess.Popen([status_bin, "--json"], stdout=out, stderr=subprocess.DEVNULL,
                             env=dict(os.environ, PATH=standins + ":" + os.environ["PATH"], XDG_RUNTIME_DIR=work))
    # The peak of vitrana-status and of what it waited for (the stand-in).
    _, wait_status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(wait_status)
with open(out_path) as f:
    doc = json.load(f)
expect(case, "count and the last line", (doc["journal"]["count"], doc["journal"]["latest"][-1]["message"]),
       (LINES, f"vitrana: Unable to open file \"/opt/marvio/2.jpg\" ({LINES - 1})"))
# The whole output held at once took over 250 MB. The sanitizers' allocator
# keeps what is freed for a while: the bound is judged in the plain build.
if "ASAN_OPTIONS" not in os.environ:
    expect(case, "peak memory under 64 MiB", usage.ru_maxrss < 64 * 1024, True)
os.unlink(os.path.join(work, "journalctl.out"))

# --- A stopped show: ended by Abort (status 1), a plain folder with a bad slide ----
case = "stopped"
reset_data()
make_slides("/opt/marvio", bad_slide=2)
answer("systemctl", unit("failed", "failed", restarts=5, main_status=1, text="no slide on screen; last error: "
                         "Wrong image format.\\nsecond \"line\""))
answer("journalctl", "")
r = run("--json", "--textfile", textfile)
expect(case, "exit status", r.returncode, 0)
doc = json.loads(r.stdout)
expect(case, "unit", (doc["unit"]["active_state"], doc["unit"]["main_status"], doc["unit"]["restarts"]),
       ("failed", 1, 5))
expect(case, "status line", (doc["status_line"]["slide"], doc["status_line"]["recognised"]), (None, True))
expect(case, "journal count", doc["journal"]["count"], 0)
expect(case, "release", (doc["release"]["kind"], doc["release"]["target"]), ("folder", None))
expect(case, "check", (doc["check"]["ok"], doc["check"]["outcome"]), (False, "error_box"))
with open(textfile) as f:
    samples = metrics(f.read(), case)
for sample, value in {"vitrana_up": "0", "vitrana_slide": "0", "vitrana_last_exit_status": "1",
                      "vitrana_check_ok": "0", "vitrana_journal_errors": "0",
                      'vitrana_last_error_info{message="Wrong image format.\\\\nsecond \\"line\\""}': "1"}.items():
    expect(case, sample, samples.get(sample), value)

# --- Never started since the manager began: no start time, the journal not asked --
case = "never started"
answer("systemctl", unit("inactive", "dead", since=""))
answer("journalctl", "", status=99)
r = run("--json")
doc = json.loads(r.stdout)
expect(case, "exit status", r.returncode, 0)
expect(case, "journal", (doc["journal"]["count"], doc["unit"]["since"], doc["status_line"]), (None, None, None))
expect(case, "journalctl asked", calls("journalctl"), [])

# --- What cannot be read: said, the rest still told, exit status 1 ----------------
case = "no manager"
answer("systemctl", "", status=1, err="Failed to connect to bus: No medium found\n")
r = run("--json", "--textfile", textfile)
expect(case, "exit status", r.returncode, 1)
doc = json.loads(r.stdout)
expect(case, "unit error", doc["unit"]["error"], "systemctl exited with status 1: Failed to connect to bus: No medium found")
expect(case, "release still told", doc["release"]["kind"], "folder")
with open(textfile) as f:
    samples = metrics(f.read(), case)
expect(case, "complete metric", samples.get("vitrana_status_complete"), "0")
expect(case, "no unit metrics", "vitrana_up" in samples, False)

case = "journal unreadable"
answer("systemctl", unit("active", "running"))
answer("journalctl", "", status=1, err="No journal files were found.\n")
r = run("--json")
expect(case, "exit status", r.returncode, 1)
expect(case, "journal error", json.loads(r.stdout)["journal"]["error"],
       "journalctl exited with status 1: No journal files were found.")

case = "journal garbled"
answer("journalctl", "-- No entries --\n")
r = run("--json")
expect(case, "exit status", r.returncode, 1)
expect(case, "journal error", json.loads(r.stdout)["journal"]["error"].startswith("journalctl: not a JSON entry"), True)

case = "no systemctl"
r = run("--json", env_extra={"PATH": "/nonexistent"})
expect(case, "exit status", r.returncode, 1)
expect(case, "unit error", json.loads(r.stdout)["unit"]["error"], "cannot run systemctl: No such file or directory")

# --- The textfile: a folder it cannot write leaves the old file; bad usage ---------
case = "textfile"
answer("journalctl", "")
blocked = os.path.join(work, "blocked")
os.mkdir(blocked)
with open(os.path.join(blocked, "vitrana.prom"), "w") as f:
    f.write("old\n")
os.chmod(blocked, 0o555)
r = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", status_bin,
                    "--textfile", os.path.join(blocked, "vitrana.prom")], capture_output=True,
                   env=dict(os.environ, PATH=standins + ":" + os.environ["PATH"], XDG_RUNTIME_DIR=work))
expect(case, "exit status", r.returncode, 1)
expect(case, "says why", b"cannot create a file beside " in r.stderr, True)
with open(os.path.join(blocked, "vitrana.prom")) as f:
    expect(case, "old file kept", f.read(), "old\n")
for args in (["--textfile"], ["--bogus"], ["extra"], ["--textfile", ""]):
    expect(case, f"bad usage {args}", run(*args).returncode, 2)

# --- The real show's status line and its screen, through the stand-in manager --------
case = "real show"
reset_data()
make_slides("/opt/marvio", bad_slide=2)
# Slide 1 in one colour, for the screenshot's samples.
SLIDE = (200, 40, 40)
with open(os.path.join(work, "solid.ppm"), "wb") as f:
    f.write(b"P6 32 24 255\n" + bytes(SLIDE) * (32 * 24))
subprocess.run(["cjpeg", os.path.join(work, "solid.ppm")], stdout=open("/opt/marvio/1.jpg", "wb"), check=True)
read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                        pass_fds=[write_end], stderr=subprocess.DEVNULL)
os.close(write_end)
display = ":" + os.read(read_end, 16).decode().strip()
manager = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
manager.bind(os.path.join(work, "notify"))
show = subprocess.Popen([show_bin], env=dict(os.environ, DISPLAY=display, NOTIFY_SOCKET=os.path.join(work, "notify")),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# The show's slide 2 fails at the first tick (300 ms): wait for the status
# that says so, as the manager would keep it. Its box is then open.
wanted = "slide 1 on screen; last error: Wrong image format."
status_text, deadline = None, time.monotonic() + 30
while status_text != wanted and time.monotonic() < deadline:
    if select.select([manager], [], [], 0.5)[0]:
        for line in manager.recv(65536).decode().splitlines():
            if line.startswith("STATUS="):
                status_text = line[len("STATUS="):]
expect(case, "the show's status line", status_text, wanted)
answer("systemctl", unit("active", "running", text=status_text or ""), env=f"LANG=C.UTF-8\nDISPLAY={display}\n")
answer("journalctl", "")
r = run("--json")
doc = json.loads(r.stdout)
expect(case, "read", (doc["status_line"]["slide"], doc["status_line"]["last_error"]), (1, "Wrong image format."))


def read_png(path):
    """Width, height and RGB rows of an 8-bit RGB or RGBA PNG without
    interlace, as libpng writes them and grim does."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"depth {depth} colour {colour}"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def near(got, want, tolerance=16):
    return all(abs(g - w) <= tolerance for g, w in zip(got, want))


BOX_GROUND = (220, 218, 213)
shot = os.path.join(work, "shot.png")
r = run("--json", "--screenshot", shot)
expect(case, "screenshot exit status", (r.returncode, r.stderr), (0, b""))
doc = json.loads(r.stdout)
expect(case, "display", {k: doc["display"][k] for k in ("server", "x_display", "power", "screen_saver", "box_open")},
       {"server": "x11", "x_display": display, "power": "unknown", "screen_saver": "inactive", "box_open": True})
expect(case, "screenshot in the report", doc["screenshot"], {"file": shot, "error": None})
if os.path.exists(shot):
    width, height, rows = read_png(shot)
    expect(case, "screenshot size", (width, height), (640, 480))
    # The slide around the box, the box's gray ground at the centre.
    for x, y in ((20, 240), (320, 20), (620, 240), (320, 330)):
        if not near(rows[y][x], SLIDE):
            failures.append(f"[{case}] the slide at {x},{y}: {rows[y][x]}")
    box = sum(near(rows[y][x], BOX_GROUND, 8) for y in range(190, 290) for x in range(170, 470))
    expect(case, "the box's ground at the centre", box > 10000, True)
    if failures:
        shutil.copy(shot, os.path.join(os.environ.get("TMPDIR", "/tmp"), "status-cases-screenshot.png"))
thumb = os.path.join(work, "thumb.png")
r = run("--screenshot", thumb, "--thumbnail", "64")
expect(case, "thumbnail exit status", r.returncode, 0)
if os.path.exists(thumb):
    width, height, rows = read_png(thumb)
    expect(case, "thumbnail size", (width, height), (64, 48))
    expect(case, "thumbnail's slide", near(rows[24][2], SLIDE, 24), True)
# The screen saver comes over the show: the screen is dark.
subprocess.run(["xset", "-display", display, "s", "activate"], check=True)
r = run("--json", "--textfile", textfile)
doc = json.loads(r.stdout)
expect(case, "saver", (doc["display"]["screen_saver"], doc["display"]["lit"]), ("active", False))
with open(textfile) as f:
    samples = metrics(f.read(), case)
for sample, value in {"vitrana_screen_on": "0", "vitrana_box_open": "1",
                      'vitrana_screen_info{server="x11",power="unknown",screen_saver="active"}': "1"}.items():
    expect(case, sample, samples.get(sample), value)
r = run()
expect(case, "display line", [l for l in r.stdout.decode().splitlines() if l.startswith("display:")],
       [f"display: {display}, screen dark (power unknown, screen saver active), a box is open"])
show.kill()
xvfb.kill()
show.wait()
xvfb.wait()

# --- No way to the screen: said; the rest of the report stands; exit status 1 --------
case = "no display"
answer("systemctl", unit("active", "running"), env="LANG=C.UTF-8\n")
r = run("--json", "--screenshot", shot + ".none")
expect(case, "exit status", r.returncode, 1)
doc = json.loads(r.stdout)
expect(case, "the rest", (doc["complete"], doc["unit"]["active_state"], doc["display"]["server"]),
       (True, "active", "none"))
expect(case, "says why", doc["screenshot"]["error"],
       "the user manager's environment names no display (neither DISPLAY nor WAYLAND_DISPLAY): no session has "
       "handed one over to the show")
expect(case, "no file", os.path.exists(shot + ".none"), False)
case = "display gone"
answer("systemctl", unit("active", "running"), env="DISPLAY=:97\n")
r = run("--json", "--screenshot", shot + ".gone")
expect(case, "exit status", r.returncode, 1)
doc = json.loads(r.stdout)
expect(case, "display error", doc["display"]["error"], "cannot open the X display :97")
expect(case, "screenshot error", doc["screenshot"]["error"],
       "the display could not be found: cannot open the X display :97")
expect(case, "the rest", (doc["unit"]["error"], doc["check"]["error"]), (None, None))
for args in (["--thumbnail", "64"], ["--screenshot"], ["--screenshot", shot, "--thumbnail", "0"],
             ["--screenshot", shot, "--thumbnail", "x"]):
    expect(case, f"bad usage {args}", run(*args).returncode, 2)

shutil.rmtree(work, ignore_errors=True)
for failure in failures:
    print("FAIL:", failure)
print(f"status cases: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
