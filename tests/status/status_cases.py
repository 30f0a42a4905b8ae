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
# Answers as {name} would: what the test put in {name}.out, with the status
# in {name}.status; records each call's words, one a line, in {name}.calls.
for word in "$@"; do printf '%s\\n' "$word"; done >>{dir}/{name}.calls
echo -- >>{dir}/{name}.calls
cat {dir}/{name}.out
[ -f {dir}/{name}.err ] && cat {dir}/{name}.err >&2
exit $(cat {dir}/{name}.status)
"""
for name in ("systemctl", "journalctl"):
    path = os.path.join(standins, name)
    with open(path, "w") as f:
        f.write(STANDIN.format(name=name, dir=work))
    os.chmod(path, 0o755)


def answer(name, out, status=0, err=""):
    for suffix, text in (("out", out), ("status", str(status)), ("err", err), ("calls", "")):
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
         "vitrana.service"]])
expect(case, "journalctl asked", calls("journalctl"),
       [["--user", "-u", "vitrana.service", "-p", "err", "--since", "@1765897026", "-o", "json", "--no-pager", "-q"]])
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
    "check: the show will run without an error box"])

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

# --- The real show's status line, through the stand-in manager ------------------------
case = "real show"
reset_data()
make_slides("/opt/marvio", bad_slide=2)
read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                        pass_fds=[write_end], stderr=subprocess.DEVNULL)
os.close(write_end)
display = os.read(read_end, 16).decode().strip()
manager = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
manager.bind(os.path.join(work, "notify"))
show = subprocess.Popen([show_bin], env=dict(os.environ, DISPLAY=":" + display,
                                             NOTIFY_SOCKET=os.path.join(work, "notify")),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# The show's slide 2 fails at the first tick (300 ms): wait for the status
# that says so, as the manager would keep it.
wanted = "slide 1 on screen; last error: Wrong image format."
status_text, deadline = None, time.monotonic() + 30
while status_text != wanted and time.monotonic() < deadline:
    if select.select([manager], [], [], 0.5)[0]:
        for line in manager.recv(65536).decode().splitlines():
            if line.startswith("STATUS="):
                status_text = line[len("STATUS="):]
show.kill()
xvfb.kill()
show.wait()
xvfb.wait()
expect(case, "the show's status line", status_text, wanted)
answer("systemctl", unit("active", "running", text=status_text or ""))
r = run("--json")
doc = json.loads(r.stdout)
expect(case, "read", (doc["status_line"]["slide"], doc["status_line"]["last_error"]), (1, "Wrong image format."))

shutil.rmtree(work, ignore_errors=True)
for failure in failures:
    print("FAIL:", failure)
print(f"status cases: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
