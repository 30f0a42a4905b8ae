#!/usr/bin/env python3
"""The README's recipe for Prometheus metrics, run as it is written: its
block set up as root, then each line of the cron file it writes run as its
user, the way cron runs it. Whatever the kiosk user leaves in his own
folder, the other exporters' files in the collector's folder stay as they
were, and nothing he cannot read himself gets there.

Runs in a private view of the sandbox: /var/lib on a tmpfs of its own, the
kiosk user known to a private /etc. A stand-in for sleep lets root's line
go on at once, and one for systemctl answers as a machine without a user
manager would (vitrana-status then writes what it could read).

    metrics_recipe.py VITRANA_STATUS SOURCE_DIR
"""
import os
import re
import signal
import subprocess
import sys
import tempfile

status_bin, source_dir = sys.argv[1], sys.argv[2]
if os.environ.get("VITRANA_SANDBOX") != "1":
    sys.exit("metrics_recipe: run inside scripts/sandbox")
if sys.argv[3:] != ["--private"]:
    os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", "--",
                          sys.executable, *sys.argv[:3], "--private"])
subprocess.run([os.path.join(source_dir, "scripts/sandbox"), "--fresh-view"], check=True)
# Small: a recipe that copied without end stops here, not in the machine's memory.
subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "metrics-recipe", "/var/lib"], check=True)

failures = []
KIOSK = 64000
COLLECTOR = "/var/lib/prometheus/node-exporter"
with open("/etc/passwd", "a") as f:
    f.write(f"kiosk:x:{KIOSK}:{KIOSK}:kiosk:/var/lib/kiosk:/bin/sh\n")
with open("/etc/group", "a") as f:
    f.write(f"kiosk:x:{KIOSK}:\n")

standins = tempfile.mkdtemp(prefix="metrics-recipe.")
os.chmod(standins, 0o755)
for name, script in (("sleep", "exit 0"),
                     ("systemctl", "echo 'Failed to connect to bus: No medium found' >&2; exit 1")):
    with open(os.path.join(standins, name), "w") as f:
        f.write("#!/bin/sh\n" + script + "\n")
    os.chmod(os.path.join(standins, name), 0o755)
PATH = ":".join([standins, os.path.dirname(status_bin), "/usr/sbin", "/usr/bin", "/sbin", "/bin"])

with open(os.path.join(source_dir, "README.md")) as f:
    blocks = re.findall(r"```sh\n(.*?)```", f.read(), re.S)
recipe = [b for b in blocks if "vitrana-status --textfile" in b]
if len(recipe) != 1:
    sys.exit(f"metrics_recipe: {len(recipe)} blocks in README.md run vitrana-status --textfile, not one")

# What the machine has before the recipe: the collector's folder as the
# exporter's package makes it, another exporter's file in it, and a file
# only root may read.
os.makedirs(COLLECTOR)
OTHER = os.path.join(COLLECTOR, "other.prom")
with open(OTHER, "w") as f:
    f.write("other_exporter_up 1\n")
with open("/var/lib/root-only", "w") as f:
    f.write("root_only_secret 1\n")
os.chmod("/var/lib/root-only", 0o600)
subprocess.run(["sh", "-e", "-c", recipe[0]], check=True, env=dict(os.environ, PATH=PATH))

try:
    with open("/etc/cron.d/vitrana-status") as f:
        cron = [line.split(None, 6)[5:] for line in f if line.strip() and not line.startswith("#")]
except FileNotFoundError:
    sys.exit("metrics_recipe: the recipe writes no /etc/cron.d/vitrana-status")


def run_line(user):
    """Each cron line of that user, as cron runs it: sh -c, the user's
    rights, a plain environment."""
    ids = {"root": 0, "kiosk": KIOSK}[user]
    for owner, command in cron:
        if owner != user:
            continue
        job = subprocess.Popen(["setpriv", f"--reuid={ids}", f"--regid={ids}", "--clear-groups", "sh", "-c", command],
                               env={"PATH": PATH, "HOME": "/var/lib/kiosk" if ids else "/root", "SHELL": "/bin/sh",
                                    "LOGNAME": user}, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
        try:
            job.wait(timeout=60)
        except subprocess.TimeoutExpired:
            failures.append(f"[{user}] a line still runs after a minute: {command}")
            os.killpg(job.pid, signal.SIGKILL)
            job.wait()


def as_kiosk(command):
    return subprocess.run(["setpriv", f"--reuid={KIOSK}", f"--regid={KIOSK}", "--clear-groups", "sh", "-c", command],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def collector():
    files = {}
    for name in sorted(os.listdir(COLLECTOR)):
        with open(os.path.join(COLLECTOR, name), "rb") as f:
            files[name] = f.read(4 * 1024 * 1024).decode(errors="replace")
    return files


other_inode = os.stat(OTHER).st_ino

# The recipe as meant: the kiosk user's metrics reach the collector.
run_line("kiosk")
run_line("root")
metrics = collector().get("vitrana.prom", "")
if "vitrana_status_complete 0" not in metrics:
    failures.append(f"the metrics did not reach the collector: {collector()}")

# What the kiosk user may try with his own folder and with the collector's.
mine = "/var/lib/vitrana/metrics/vitrana.prom"
attempts = {
    "writes into the collector's folder": f"echo 'other_exporter_up 0' > {OTHER}",
    "renames over another exporter's file": f"echo 'other_exporter_up 0' > {mine}; mv {mine} {OTHER}",
    "links his file to another exporter's": f"rm -f {mine}; ln -s {OTHER} {mine}",
    "links his file to one only root reads": f"rm -f {mine}; ln -s /var/lib/root-only {mine}",
    "hard-links it to one only root reads": f"rm -f {mine}; ln /var/lib/root-only {mine}",
    "speaks for another exporter": f"rm -f {mine}; printf 'vitrana_up 1\\nother_exporter_up 0\\n' > {mine}",
    "links his file to an endless one": f"rm -f {mine}; ln -s /dev/zero {mine}",
    "makes his file a named pipe": f"rm -f {mine}; mkfifo {mine}",
}
for attempt, command in attempts.items():
    as_kiosk(command)
    run_line("root")
    seen = collector()
    if seen.get("other.prom") != "other_exporter_up 1\n" or os.stat(OTHER).st_ino != other_inode:
        failures.append(f"[{attempt}] another exporter's file was replaced: {seen}")
    if any("root_only_secret" in text for text in seen.values()):
        failures.append(f"[{attempt}] a file only root reads reached the collector: {seen}")
    if {name for name in seen if name.endswith(".prom")} != {"other.prom", "vitrana.prom"}:
        failures.append(f"[{attempt}] files the collector reads: {sorted(seen)}")
    strays = [line for line in seen.get("vitrana.prom", "").splitlines()
              if not re.match(r"(# (HELP|TYPE) )?vitrana_", line)]
    if strays:
        failures.append(f"[{attempt}] lines not of vitrana's in its file: {strays[:3]}")
    if sum(len(text) for text in seen.values()) > 2 * 1024 * 1024:
        failures.append(f"[{attempt}] the collector's folder grew to {sum(len(t) for t in seen.values())} bytes")

for failure in failures:
    print("FAIL:", failure)
print(f"metrics recipe: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
