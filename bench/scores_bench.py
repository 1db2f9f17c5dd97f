#!/usr/bin/env python3
"""Throughput and durability of vantor-scores, side by side with a static nginx in one run.

Not part of the tests. Needs a release build (build/release/bin/vantor-scores and the generated
content), and the Debian packages wrk, nginx-light, openssl and postgresql. Run as root (the
throw-away PostgreSQL cluster runs as the postgres user) or as a user who may run initdb.

  bench/scores_bench.py [--seconds 10] [--cores 8-14] [--connections 256] [--rounds 2] [--parts ...]

Every figure is a ratio against an anchor measured in the same run on the same cores: nginx serving
the same answer as a file, SQLite alone committing the same batches, pgbench's single-row upserts.
Runs alternate (anchor, server, anchor, server, ...) and the medians are compared. The cores are
split three ways: the server (or its anchor), the load generator, PostgreSQL.

Every server and anchor runs in a session of its own (nginx and PostgreSQL daemonise into one): where
the kernel schedules by autogroup, a process started in the bench's session shares one CPU share with
wrk, and on a busy machine that alone halved the server's fetch rate against nginx's.

Prints one line per measurement and a summary of the ratios against the goals.
"""
import statistics
import argparse
import http.client
import json
import os
import re
import resource
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# VANTOR_BIN: another build to measure, e.g. an older one side by side.
BIN = os.environ.get("VANTOR_BIN", os.path.join(ROOT, "build", "release", "bin"))
APP, ACCESS = "BENCH-APP-KEY", "BENCH-ACCESS-KEY"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_certificate(folder):
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", os.path.join(folder, "key.pem"),
                    "-out", os.path.join(folder, "cert.pem")], check=True, capture_output=True)


CORES = {"server": [], "load": [], "db": []}


def pinned(role, cmd):
    """The command run on the role's cores (all cores when none were given)."""
    cores = CORES[role]
    return (["taskset", "-c", ",".join(map(str, cores))] if cores else []) + list(cmd)


def split_cores(text):
    cores = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        cores += list(range(int(a), int(b or a) + 1))
    third = max(1, len(cores) // 3)
    CORES["db"] = cores[:third]
    CORES["load"] = cores[third:2 * third]
    CORES["server"] = cores[2 * third:] or cores


class Server:
    def __init__(self, folder, db, threads, name="server", extra=(), plain=False):
        self.port = free_port()
        self.log = open(os.path.join(folder, name + ".log"), "a")
        self.proc = subprocess.Popen(pinned("server",
            [os.path.join(BIN, "vantor-scores"), "--listen", "127.0.0.1:%d" % self.port,
             "--cert", os.path.join(folder, "cert.pem"), "--key", os.path.join(folder, "key.pem"),
             "--db", db, "--app-key", APP, "--access-key", ACCESS, "--threads", str(threads), "--submit-rate", "0",
             "--content", os.path.join(BIN, "StreamingAssets", "gamecontent.zip"),
             *(("--plain-http",) if plain else ()), *extra]),
            # A session of its own, as a daemonised nginx or a systemd service has: with the kernel's
            # autogroup scheduling the server would otherwise share one CPU share with wrk.
            stderr=self.log, start_new_session=True)
        for _ in range(500):
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.1).close()
                return
            except OSError:
                time.sleep(0.01)
        raise SystemExit("vantor-scores did not start; see " + self.log.name)

    def stop(self, sig=signal.SIGTERM):
        self.proc.send_signal(sig)
        return self.proc.wait(30)


def tls_context(folder):
    return ssl.create_default_context(cafile=os.path.join(folder, "cert.pem"))


def request(ctx, port, method, path, body=None):
    conn = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=10)
    conn.request(method, path, body=body, headers={"Content-Type": "application/json"})
    r = conn.getresponse()
    data = r.read()
    conn.close()
    return r.status, data


def service(op):
    return "/%s/%s/services/AverageScoreService/%s" % (APP, ACCESS, op)


def levels_and_perfect():
    import zipfile
    out = []
    with zipfile.ZipFile(os.path.join(BIN, "StreamingAssets", "gamecontent.zip")) as z:
        for name in sorted(z.namelist()):
            if name.startswith("Cluster/") and name.endswith(".json"):
                for pack in json.loads(z.read(name))["Packs"]:
                    for level in pack["Levels"]:
                        out.append((level["Id"], level["PerfectScore"]))
    return out


def metrics(port, plain=False, ctx=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10) if plain else \
        http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=10)
    conn.request("GET", "/metrics")
    text = conn.getresponse().read().decode()
    conn.close()
    out = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            name, _, value = line.rpartition(" ")
            out[name] = float(value)
    return out


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def cpu_seconds(pids):
    """User and system CPU the processes have used so far."""
    total = 0
    for pid in pids:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rpartition(")")[2].split()
        total += int(fields[11]) + int(fields[12])
    return total / os.sysconf("SC_CLK_TCK")


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


class Cpu:
    """CPU per request of a server (its processes), and of the load generator, over one wrk run."""

    def __init__(self, pids):
        self.pids, self.before, self.load_before = pids, cpu_seconds(pids), children_cpu()

    def per_request_us(self, rps, seconds):
        requests = max(1.0, rps * seconds)
        return ((cpu_seconds(self.pids) - self.before) * 1e6 / requests,
                (children_cpu() - self.load_before) * 1e6 / requests)


def wrk(url, seconds, threads, connections, script=None):
    threads = min(threads, connections)
    cmd = pinned("load", ["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--latency", url])
    if script:
        at = cmd.index("wrk") + 1
        cmd[at:at] = ["-s", script]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    def percentile(p):
        m = re.search(r"\s%s%%\s+([\d.]+)(us|ms|s)" % p, out)
        return float(m.group(1)) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[m.group(2)]
    print("  wrk %s: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms" % (url.split("?")[0][-40:], percentile(50), percentile(90),
                                                               percentile(99)))
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    errors = re.search(r"Socket errors: (.*)", out)
    return rps, percentile(99), int(non2xx.group(1)) if non2xx else 0, errors.group(1) if errors else ""


def start_nginx(folder, body, workers):
    port = free_port()
    www = os.path.join(folder, "www")
    os.makedirs(www, exist_ok=True)
    with open(os.path.join(www, "fetch.json"), "wb") as f:
        f.write(body or b"[]")
    conf = os.path.join(folder, "nginx.conf")
    with open(conf, "w") as f:
        f.write("""worker_processes %d; pid %s/nginx.pid; error_log %s/error.log;
events { worker_connections 4096; }
http { access_log off; default_type application/json;
  server { listen 127.0.0.1:%d ssl; ssl_certificate %s/cert.pem; ssl_certificate_key %s/key.pem; root %s; } }
""" % (workers, folder, folder, port, folder, folder, www))
    subprocess.run(pinned("server", ["nginx", "-c", conf]), check=True)
    time.sleep(0.3)
    return port


def stop_nginx(folder):
    with open(os.path.join(folder, "nginx.pid")) as f:
        os.kill(int(f.read().strip()), signal.SIGTERM)


class SubmitLoad:
    """Client threads on keep-alive HTTPS connections, counting acknowledged submits per level."""

    def __init__(self, ctx, ports, levels, threads=16, fetch_every=0):
        self.acked, self.sent, self.lock, self.stop = {}, 0, threading.Lock(), False
        self.threads = [threading.Thread(target=self.run, args=(ctx, ports[i % len(ports)], levels, i, fetch_every))
                        for i in range(threads)]

    def run(self, ctx, port, levels, index, fetch_every):
        conn, n = None, 0
        while not self.stop:
            level, perfect = levels[(index + n) % len(levels)]
            n += 1
            try:
                if conn is None:
                    conn = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=10)
                if fetch_every and n % fetch_every == 0:
                    conn.request("GET", service("fetchscores") + "?level_ids=%5b%22" + level + "%22%5d")
                    conn.getresponse().read()
                    continue
                with self.lock:
                    self.sent += 1
                conn.request("POST", service("submitscore"), body=json.dumps({"LevelId": level, "Score": perfect + 1}),
                             headers={"Content-Type": "application/json"})
                r = conn.getresponse()
                r.read()
                if r.status == 200:
                    with self.lock:
                        self.acked[level] = self.acked.get(level, 0) + 1
            except (OSError, http.client.HTTPException):
                conn = None
                time.sleep(0.01)

    def start(self):
        for t in self.threads:
            t.start()

    def finish(self):
        self.stop = True
        for t in self.threads:
            t.join()


def counts(ctx, port, levels):
    ids = ",".join("%22" + l + "%22" for l, _ in levels)
    status, body = request(ctx, port, "GET", service("fetchscores") + "?level_ids=%5b" + ids + "%5d")
    assert status == 200, status
    return {r["LevelId"]: r["ScoreCount"] for r in json.loads(body)}


def postgres_cluster(folder):
    versions = sorted(d for d in os.listdir("/usr/lib/postgresql") if os.path.exists("/usr/lib/postgresql/%s/bin/initdb" % d)) \
        if os.path.isdir("/usr/lib/postgresql") else []
    if not versions:
        return None, None
    bin_dir = "/usr/lib/postgresql/%s/bin/" % versions[-1]
    pg = os.path.join(folder, "pg")
    os.makedirs(pg)
    runner = []
    if os.geteuid() == 0:
        shutil.chown(pg, "postgres")
        runner = ["runuser", "-u", "postgres", "--"]
    port = free_port()
    subprocess.run(runner + [bin_dir + "initdb", "-D", pg + "/data", "-A", "trust", "-U", "vantor"], check=True,
                   capture_output=True)
    subprocess.run(pinned("db", runner + [bin_dir + "pg_ctl", "-D", pg + "/data", "-o",
                             "-p %d -k %s -c listen_addresses=127.0.0.1 -c max_connections=400" % (port, pg),
                             "-l", pg + "/log", "-w", "start"]), check=True, capture_output=True)
    stop = lambda: subprocess.run(runner + [bin_dir + "pg_ctl", "-D", pg + "/data", "-m", "fast", "-w", "stop"],
                                  capture_output=True)
    return "postgresql://vantor@127.0.0.1:%d/postgres" % port, stop, port, bin_dir, runner


def fetch_path(ids):
    return service("fetchscores") + "?level_ids=%5b" + "%2c".join("%22" + l + "%22" for l, _ in ids) + "%5d"


def submit_script(folder, levels, path_prefix=""):
    lua = os.path.join(folder, "submit.lua")
    with open(lua, "w") as f:
        f.write('local levels = {%s}\nlocal perfect = {%s}\nlocal i = 0\nrequest = function()\n  i = i %% #levels + 1\n'
                '  return wrk.format("POST", "%s", {["Content-Type"] = "application/json"}, '
                '"{\\"LevelId\\":\\"" .. levels[i] .. "\\",\\"Score\\":" .. (perfect[i] + 1) .. "}")\nend\n'
                % (",".join('"%s"' % l for l, _ in levels), ",".join(str(p) for _, p in levels), service("submitscore")))
    return lua


def paired(rounds, anchor, measured):
    """Alternates anchor and measured runs; the medians of each and their ratio."""
    a, m = [], []
    for _ in range(rounds):
        a.append(anchor())
        m.append(measured())
    a_med, m_med = statistics.median(a), statistics.median(m)
    return a_med, m_med, m_med / a_med if a_med else 0.0


def measure_fetch(args, folder, ctx, levels, results):
    """Fetches of 1, 20 and 200 levels against nginx serving the same answer as a file."""
    server = Server(folder, "sqlite:" + os.path.join(folder, "fetch.db"), args.threads)
    for level, perfect in levels[:200]:
        request(ctx, server.port, "POST", service("submitscore"), json.dumps({"LevelId": level, "Score": perfect + 3}))
    for count, goal in ((1, 0.9), (20, 0.9), (200, 0.7)):
        ids = levels[8:8 + count] if count < 200 else levels[:200]
        path = fetch_path(ids)
        status, body = request(ctx, server.port, "GET", path)
        assert status == 200 and len(json.loads(body)) == count, (status, body[:200])
        nginx_port = start_nginx(folder, body, args.threads)
        with open(os.path.join(folder, "nginx.pid")) as f:
            master = int(f.read())
        workers = [int(p) for p in subprocess.run(["pgrep", "-P", str(master)], capture_output=True, text=True).stdout.split()]
        cpu = {"nginx": [], "server": []}
        def run(name, url, pids):
            meter = Cpu(pids)
            rps = wrk(url, args.seconds, args.threads, args.connections)[0]
            cpu[name].append(meter.per_request_us(rps, args.seconds))
            return rps
        try:
            n, s, ratio = paired(args.rounds,
                                 # nginx gets the same query, so both read the same request bytes.
                                 lambda: run("nginx", "https://127.0.0.1:%d/fetch.json%s" % (nginx_port, path[path.index("?"):]),
                                             workers),
                                 lambda: run("server", "https://127.0.0.1:%d%s" % (server.port, path), [server.proc.pid]))
        finally:
            stop_nginx(folder)
            time.sleep(0.2)
        med = {k: (statistics.median(a for a, _ in v), statistics.median(b for _, b in v)) for k, v in cpu.items()}
        print("fetch %d levels (%d B): nginx %.0f req/s, vantor-scores %.0f req/s: %.2fx; CPU per request nginx %.1f us, "
              "vantor-scores %.1f us; wrk's own %.1f / %.1f us" % (count, len(body), n, s, ratio, med["nginx"][0],
                                                                   med["server"][0], med["nginx"][1], med["server"][1]))
        results["fetch %d ids / nginx" % count] = (ratio, ">= %.1f" % goal, ratio >= goal)
    server.stop()


def sqlite_alone(folder, db, sync, batch, levels, seconds):
    """SQLite by itself (bench/sqlite_alone.c, C, the server's statement and settings) committing
    batches like the server's: `batch` submits over the levels, one upsert per level, one transaction
    per batch, on the server's cores. Submits per second."""
    binary = os.path.join(folder, "sqlite_alone")
    if not os.path.exists(binary):
        subprocess.run(["cc", "-O2", "-o", binary, os.path.join(ROOT, "bench", "sqlite_alone.c"), "-lsqlite3"], check=True)
    per_level = {}
    for i in range(batch):
        level, perfect = levels[i % len(levels)]
        c, s_ = per_level.get(level, (0, 0))
        per_level[level] = (c + 1, s_ + perfect + 1)
    rows = ["%s:%d:%d" % (level, c, s_) for level, (c, s_) in sorted(per_level.items())]
    out = subprocess.run(pinned("server", [binary, db, sync, str(seconds)] + rows), check=True, capture_output=True,
                         text=True, start_new_session=True).stdout.split()
    return float(out[1])


def refused_script(folder, levels):
    """The same submits with a score under the level's perfect one: parsed, checked and answered (422)
    like a submit, but never queued for a commit."""
    lua = submit_script(folder, [(l, p - 2) for l, p in levels])
    refused = os.path.join(folder, "refused.lua")
    os.replace(lua, refused)
    return refused


def measure_submit(args, folder, ctx, levels, results):
    """Submits on SQLite (20 levels in turn) against SQLite alone committing the same batches, and
    against the same requests refused before the commit (all of the server but the storage)."""
    twenty = levels[8:28]
    refused = refused_script(folder, twenty)
    lua = submit_script(folder, twenty)
    for sync in ("full", "normal"):
        db = os.path.join(folder, "submit_%s.db" % sync)
        server = Server(folder, "sqlite:" + db, args.threads, extra=("--sqlite-sync", sync))
        first = metrics(server.port, ctx=ctx)
        rates, p99s, ceilings, ceiling_p99s, alones, wal = [], [], [], [], [], 0
        commits = submits = 0
        # Each round: the server's submits, SQLite alone at the batch size that run formed, the refused
        # submits. The disk's flush time moves by ten times within minutes on a shared machine, so the
        # anchor runs beside each server run, never after all of them.
        for i in range(args.rounds):
            stop = threading.Event()
            def sample():
                nonlocal wal
                while not stop.wait(0.5):
                    wal = max(wal, os.path.getsize(db + "-wal") if os.path.exists(db + "-wal") else 0)
            sampler = threading.Thread(target=sample)
            sampler.start()
            before = metrics(server.port, ctx=ctx)
            rps, p99, bad, err = wrk("https://127.0.0.1:%d/" % server.port, args.seconds, args.threads, args.connections, lua)
            after = metrics(server.port, ctx=ctx)
            stop.set()
            sampler.join()
            rates.append(rps)
            p99s.append(p99)
            round_commits = after["vantor_scores_submit_batch_size_count"] - before["vantor_scores_submit_batch_size_count"]
            round_submits = after["vantor_scores_submit_batch_size_sum"] - before["vantor_scores_submit_batch_size_sum"]
            commits, submits = commits + round_commits, submits + round_submits
            batch = max(1, int(round(round_submits / max(1, round_commits))))
            alones.append(sqlite_alone(folder, os.path.join(folder, "alone_%s_%d.db" % (sync, i)), sync, batch, twenty,
                                       args.seconds))
            rps, p99, _, _ = wrk("https://127.0.0.1:%d/" % server.port, args.seconds, args.threads, args.connections, refused)
            ceilings.append(rps)
            ceiling_p99s.append(p99)
        last = metrics(server.port, ctx=ctx)
        server.stop()
        # The share of the submit runs' time the committer spent in transactions: 1 is the storage's limit.
        busy = (last["vantor_scores_commit_seconds_sum"] - first["vantor_scores_commit_seconds_sum"]) / (args.rounds * args.seconds)
        # Commits that held their batch over 10 ms (a checkpoint's flush, a stalled disk).
        slow = commits - (last['vantor_scores_commit_seconds_bucket{le="0.01"}'] -
                          first['vantor_scores_commit_seconds_bucket{le="0.01"}'])
        batch = max(1, int(round(submits / max(1, commits))))
        alone = statistics.median(alones)
        rps, p99 = statistics.median(rates), statistics.median(p99s)
        ceiling = statistics.median(ceilings)
        print("submits, --sqlite-sync %s: %.0f/s (p99 %.2f ms, mean batch %d, committer busy %.0f %%); SQLite alone at "
              "each run's batch (mean %d): %.0f/s: %.2fx; the same requests refused before the commit: %.0f/s (p99 %.2f ms): %.2fx; "
              "largest WAL %.1f MB; %d of %d commits over 10 ms" % (sync, rps, p99, batch, busy * 100, batch, alone,
                                                                  rps / alone, ceiling, statistics.median(ceiling_p99s),
                                                                  rps / ceiling, wal / 1e6, slow, commits))
        results["submits %s / SQLite alone" % sync] = (rps / alone, ">= 0.8", rps / alone >= 0.8)
        results["submits %s / refused submits" % sync] = (rps / ceiling, "-", True)
        results["committer busy, %s" % sync] = (busy, "-", True)
        results["submit p99 ms, %s" % sync] = (p99, "< 10", p99 < 10)
        results["refused-submit p99 ms, %s" % sync] = (statistics.median(ceiling_p99s), "-", True)
        results["largest WAL MB, %s" % sync] = (wal / 1e6, "< 9", wal < 9e6)


def measure_idle(args, folder, ctx, results):
    """Memory per idle keep-alive TLS connection (after one request), against nginx's."""
    count = 1000
    def hold(port, pid_of, path):
        socks = []
        base = rss_kb(pid_of())
        for _ in range(count):
            s = ctx.wrap_socket(socket.create_connection(("127.0.0.1", port), 5), server_hostname="127.0.0.1")
            s.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % path).encode())
            s.recv(65536)
            socks.append(s)
        time.sleep(0.5)
        grown = rss_kb(pid_of()) - base
        for s in socks:
            s.close()
        return grown / count
    server = Server(folder, "sqlite:" + os.path.join(folder, "idle.db"), args.threads,
                    extra=("--max-per-address", "100000"))
    mine = hold(server.port, lambda: server.proc.pid, "/health")
    server.stop()
    nginx_port = start_nginx(folder, b"{}", 1)
    with open(os.path.join(folder, "nginx.pid")) as f:
        master = int(f.read())
    worker = lambda: int(subprocess.run(["pgrep", "-P", str(master)], capture_output=True, text=True).stdout.split()[0])
    theirs = hold(nginx_port, worker, "/fetch.json")
    stop_nginx(folder)
    print("idle TLS connection: vantor-scores %.1f KB, nginx %.1f KB" % (mine, theirs))
    results["KB per idle connection"] = (mine, "<= 24", mine <= 24)


def measure_postgres(args, folder, ctx, levels, results):
    """Submits on PostgreSQL against pgbench's single-row upserts at the same concurrency, and how
    submits and fetches scale with 1, 2 and 3 processes behind nginx."""
    uri, stop_pg, pg_port, pg_bin, runner = postgres_cluster(folder)
    if not uri:
        print("PostgreSQL: skipped, no postgresql package")
        return
    twenty = levels[8:28]
    try:
        server = Server(folder, uri, args.threads, "pg")
        lua = submit_script(folder, twenty)
        script = os.path.join(folder, "upsert.sql")
        with open(script, "w") as f:
            f.write("\\set n random(1, 20)\nINSERT INTO level_scores (level_id, count, sum, updated) "
                    "VALUES ('bench_' || :n, 1, 50, now()) ON CONFLICT (level_id) DO UPDATE SET "
                    "count = level_scores.count + 1, sum = level_scores.sum + 50, updated = now();\n")
        os.chmod(script, 0o644)
        def pgbench():
            out = subprocess.run(pinned("load", runner + [pg_bin + "pgbench", "-n", "-h", "127.0.0.1", "-p", str(pg_port),
                                 "-U", "vantor", "-c", str(args.connections), "-j", str(max(1, len(CORES["load"]) or 4)),
                                 "-T", str(args.seconds), "-f", script, "postgres"]), capture_output=True, text=True)
            m = re.search(r"tps = ([\d.]+)", out.stdout)
            if not m:
                raise SystemExit("pgbench failed: " + out.stderr[-500:])
            return float(m.group(1))
        bench_rps, mine, ratio = paired(args.rounds, pgbench, lambda: wrk("https://127.0.0.1:%d/" % server.port,
                                        args.seconds, args.threads, args.connections, lua)[0])
        server.stop()
        print("PostgreSQL submits: pgbench upserts %.0f/s, vantor-scores %.0f/s: %.2fx" % (bench_rps, mine, ratio))
        results["PostgreSQL submits / pgbench"] = (ratio, ">= 0.8", ratio >= 0.8)
        measure_scale(args, folder, ctx, uri, twenty, lua, results)
    finally:
        stop_pg()


def measure_scale(args, folder, ctx, uri, twenty, lua, results):
    site = open(os.path.join(ROOT, "server", "deploy", "nginx-vantor-scores.conf")).read()
    for count in (1, 2, 3):
        servers = [Server(folder, uri, args.threads, "scale_%d_%d" % (count, i), plain=True,
                          extra=("--trust-proxy", "--max-per-address", "100000")) for i in range(count)]
        conf = site
        lines = "".join("    server 127.0.0.1:%d;\n" % s.port for s in servers)
        conf = re.sub(r"(    server 127\.0\.0\.1:900\d max_fails=3 fail_timeout=5s;\n)+", lines, conf)
        port = free_port()
        conf = conf.replace("listen 443 ssl;", "listen 127.0.0.1:%d ssl;" % port).replace("listen [::]:443 ssl;", "")
        conf = conf.replace("/etc/ssl/vantor-scores/fullchain.pem", os.path.join(folder, "cert.pem"))
        conf = conf.replace("/etc/ssl/vantor-scores/privkey.pem", os.path.join(folder, "key.pem"))
        conf = conf.replace("limit_conn vantor_scores_per_address 256;", "")
        with open(os.path.join(folder, "site.conf"), "w") as f:
            f.write(conf)
        with open(os.path.join(folder, "front.conf"), "w") as f:
            f.write("worker_processes %d; pid %s/front.pid; error_log %s/front.log;\nevents { worker_connections 4096; }\n"
                    "http { access_log off; client_body_temp_path %s/body; proxy_temp_path %s/proxy; include %s/site.conf; }\n"
                    % (args.threads, folder, folder, folder, folder, folder))
        subprocess.run(pinned("server", ["nginx", "-c", os.path.join(folder, "front.conf")]), check=True)
        time.sleep(0.3)
        try:
            sub = wrk("https://127.0.0.1:%d/" % port, args.seconds, args.threads, args.connections, lua)[0]
            fet = wrk("https://127.0.0.1:%d%s" % (port, fetch_path(twenty)), args.seconds, args.threads, args.connections)[0]
        finally:
            with open(os.path.join(folder, "front.pid")) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
            time.sleep(0.3)
            for s in servers:
                s.stop()
        print("behind nginx, %d process(es) on PostgreSQL: submits %.0f/s, fetches of 20 %.0f/s" % (count, sub, fet))
        results["scale %d: submits/s" % count] = (sub, "-", True)
        results["scale %d: fetches/s" % count] = (fet, "-", True)


def measure_kill(args, folder, ctx, twenty, results):
    """SIGKILL during a submit load, then restart on the same file."""
    db = os.path.join(folder, "kill.db")
    server = Server(folder, "sqlite:" + db, args.threads, "kill")
    load = SubmitLoad(ctx, [server.port], twenty, threads=32)
    load.start()
    time.sleep(3)
    server.stop(signal.SIGKILL)
    load.finish()
    server = Server(folder, "sqlite:" + db, args.threads, "kill")
    stored = counts(ctx, server.port, twenty)
    server.stop()
    acked = sum(load.acked.values())
    lost = sum(max(0, load.acked.get(l, 0) - stored.get(l, 0)) for l, _ in twenty)
    extra = sum(stored.values()) - acked
    print("SIGKILL under load: %d sent, %d acknowledged, %d stored after restart (lost %d, unacknowledged but stored %d)"
          % (load.sent, acked, sum(stored.values()), lost, extra))
    results["kill: acknowledged lost"] = (lost, "== 0", lost == 0)
    results["kill: stored beyond sent"] = (sum(stored.values()) - load.sent, "<= 0", sum(stored.values()) <= load.sent)



def fsync_latency(folder):
    """The disk's own flush latency, which bounds a durable commit's."""
    path = os.path.join(folder, "fsync.test")
    fd, times = os.open(path, os.O_WRONLY | os.O_CREAT), []
    for _ in range(200):
        os.write(fd, b"x" * 4096)
        t = time.perf_counter()
        os.fsync(fd)
        times.append((time.perf_counter() - t) * 1000)
    os.close(fd)
    os.remove(path)
    times.sort()
    return times[100], times[197]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--cores", default="", help="cores to pin to, e.g. 8-14 (split: PostgreSQL, load, server)")
    parser.add_argument("--connections", type=int, default=256)
    parser.add_argument("--rounds", type=int, default=2, help="alternating anchor/server runs per figure")
    parser.add_argument("--parts", default="fetch,submit,idle,kill,postgres", help="which measurements to run")
    args = parser.parse_args()
    if args.cores:
        split_cores(args.cores)
    args.threads = len(CORES["server"]) or 4
    parts = args.parts.split(",")
    if not os.path.exists(os.path.join(BIN, "vantor-scores")):
        raise SystemExit("build first: cmake --preset release && cmake --build --preset release")
    folder = tempfile.mkdtemp(prefix="vantor_scores_bench_")
    os.chmod(folder, 0o755)  # the postgres user reaches its cluster folder inside
    make_certificate(folder)
    ctx = tls_context(folder)
    levels = levels_and_perfect()
    results = {}
    print("cores: server %s, load %s, PostgreSQL %s" % (CORES["server"], CORES["load"], CORES["db"]))
    if "fetch" in parts:
        measure_fetch(args, folder, ctx, levels, results)
    if "submit" in parts:
        print("disk flush (fsync of 4 KiB): p50 %.2f ms, p99 %.2f ms" % fsync_latency(folder))
        measure_submit(args, folder, ctx, levels, results)
    if "idle" in parts:
        measure_idle(args, folder, ctx, results)
    if "kill" in parts:
        measure_kill(args, folder, ctx, levels[8:28], results)
    if "postgres" in parts:
        measure_postgres(args, folder, ctx, levels, results)

    print("\nsummary:")
    for name, (value, goal, ok) in results.items():
        print("  %-34s %12.3f  goal %-8s %s" % (name, value, goal, "ok" if ok else "MISSED"))
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
