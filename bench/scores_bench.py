#!/usr/bin/env python3
"""Throughput and durability of vantor-scores, side by side with a static nginx in one run.

Not part of the tests. Needs a release build (build/release/bin/vantor-scores and the generated
content), and the Debian packages wrk, nginx-light, openssl and postgresql. Run as root (the
throw-away PostgreSQL cluster runs as the postgres user) or as a user who may run initdb.

  bench/scores_bench.py [--seconds 20] [--threads 8] [--connections 256]

Prints one line per measurement and a summary against the goals.
"""
import argparse
import http.client
import json
import os
import re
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
BIN = os.path.join(ROOT, "build", "release", "bin")
APP, ACCESS = "BENCH-APP-KEY", "BENCH-ACCESS-KEY"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_certificate(folder):
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", os.path.join(folder, "key.pem"),
                    "-out", os.path.join(folder, "cert.pem")], check=True, capture_output=True)


class Server:
    def __init__(self, folder, db, threads, name="server", extra=()):
        self.port = free_port()
        self.log = open(os.path.join(folder, name + ".log"), "a")
        self.proc = subprocess.Popen(
            [os.path.join(BIN, "vantor-scores"), "--listen", "127.0.0.1:%d" % self.port,
             "--cert", os.path.join(folder, "cert.pem"), "--key", os.path.join(folder, "key.pem"),
             "--db", db, "--app-key", APP, "--access-key", ACCESS, "--threads", str(threads), "--submit-rate", "0",
             "--content", os.path.join(BIN, "StreamingAssets", "gamecontent.zip"), *extra],
            stderr=self.log)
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


def wrk(url, seconds, threads, connections, script=None):
    cmd = ["wrk", "-t%d" % threads, "-c%d" % connections, "-d%ds" % seconds, "--latency", url]
    if script:
        cmd[1:1] = ["-s", script]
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
        f.write(body)
    conf = os.path.join(folder, "nginx.conf")
    with open(conf, "w") as f:
        f.write("""worker_processes %d; pid %s/nginx.pid; error_log %s/error.log;
events { worker_connections 4096; }
http { access_log off; default_type application/json;
  server { listen 127.0.0.1:%d ssl; ssl_certificate %s/cert.pem; ssl_certificate_key %s/key.pem; root %s; } }
""" % (workers, folder, folder, port, folder, folder, www))
    subprocess.run(["nginx", "-c", conf], check=True)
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
    subprocess.run(runner + [bin_dir + "pg_ctl", "-D", pg + "/data", "-o",
                             "-p %d -k %s -c listen_addresses=127.0.0.1 -c max_connections=200" % (port, pg),
                             "-l", pg + "/log", "-w", "start"], check=True, capture_output=True)
    stop = lambda: subprocess.run(runner + [bin_dir + "pg_ctl", "-D", pg + "/data", "-m", "fast", "-w", "stop"],
                                  capture_output=True)
    return "postgresql://vantor@127.0.0.1:%d/postgres" % port, stop


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--connections", type=int, default=256)
    parser.add_argument("--parts", default="fetch,submit,kill,postgres", help="which measurements to run")
    args = parser.parse_args()
    parts = args.parts.split(",")
    if not os.path.exists(os.path.join(BIN, "vantor-scores")):
        raise SystemExit("build first: cmake --preset release && cmake --build --preset release")
    folder = tempfile.mkdtemp(prefix="vantor_scores_bench_")
    os.chmod(folder, 0o755)  # the postgres user reaches its cluster folder inside
    make_certificate(folder)
    ctx = tls_context(folder)
    levels = levels_and_perfect()
    twenty = levels[8:28]
    results = {}

    # 1. Fetches of 20 levels against nginx serving the same answer as a file.
    if "fetch" in parts:
        measure_fetch(args, folder, ctx, twenty, results)
    if "submit" in parts:
        print("disk flush (fsync of 4 KiB): p50 %.2f ms, p99 %.2f ms" % fsync_latency(folder))
        measure_submit(args, folder, ctx, twenty, results)
    if "kill" in parts:
        measure_kill(args, folder, ctx, twenty, results)
    if "postgres" in parts:
        measure_postgres(args, folder, ctx, twenty, results)

    print("\nsummary:")
    for name, (value, goal, ok) in results.items():
        print("  %-34s %12.3f  goal %-8s %s" % (name, value, goal, "ok" if ok else "MISSED"))
    shutil.rmtree(folder, ignore_errors=True)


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


def measure_fetch(args, folder, ctx, twenty, results):
    server = Server(folder, "sqlite:" + os.path.join(folder, "fetch.db"), args.threads)
    for level, perfect in twenty:
        request(ctx, server.port, "POST", service("submitscore"), json.dumps({"LevelId": level, "Score": perfect + 3}))
    fetch_path = service("fetchscores") + "?level_ids=%5b" + "%2c".join("%22" + l + "%22" for l, _ in twenty) + "%5d"
    status, body = request(ctx, server.port, "GET", fetch_path)
    assert status == 200 and len(json.loads(body)) == 20
    nginx_port = start_nginx(folder, body, args.threads)
    try:
        n_rps, n_p99, _, _ = wrk("https://127.0.0.1:%d/fetch.json" % nginx_port, args.seconds, args.threads, args.connections)
    finally:
        stop_nginx(folder)
    s_rps, s_p99, s_bad, s_err = wrk("https://127.0.0.1:%d%s" % (server.port, fetch_path), args.seconds, args.threads,
                                     args.connections)
    server.stop()
    print("fetch 20 levels (%d B): nginx %.0f req/s p99 %.2f ms; vantor-scores %.0f req/s p99 %.2f ms (non-2xx %d%s)"
          % (len(body), n_rps, n_p99, s_rps, s_p99, s_bad, ", socket errors " + s_err if s_err else ""))
    results["fetch ratio"] = (s_rps / n_rps, ">= 0.5", s_rps / n_rps >= 0.5)
    results["fetch p99 ms"] = (s_p99, "< 5", s_p99 < 5)



def measure_submit(args, folder, ctx, twenty, results):
    """Submits on SQLite with group commit (20 levels in turn), flushed at every commit and not."""
    for sync in ("full", "normal"):
        measure_submit_with(args, folder, ctx, twenty, results, sync)


def measure_submit_with(args, folder, ctx, twenty, results, sync):
    db = os.path.join(folder, "submit_%s.db" % sync)
    server = Server(folder, "sqlite:" + db, args.threads, extra=("--sqlite-sync", sync))
    lua = os.path.join(folder, "submit.lua")
    with open(lua, "w") as f:
        f.write('local levels = {%s}\nlocal perfect = {%s}\nlocal i = 0\nrequest = function()\n  i = i %% #levels + 1\n'
                '  return wrk.format("POST", "%s", {["Content-Type"] = "application/json"}, '
                '"{\\"LevelId\\":\\"" .. levels[i] .. "\\",\\"Score\\":" .. (perfect[i] + 1) .. "}")\nend\n'
                % (",".join('"%s"' % l for l, _ in twenty), ",".join(str(p) for _, p in twenty), service("submitscore")))
    sub_rps, sub_p99, sub_bad, sub_err = wrk("https://127.0.0.1:%d/" % server.port, args.seconds, args.threads,
                                             args.connections, lua)
    stored = sum(counts(ctx, server.port, twenty).values())
    server.stop()
    print("submits on SQLite (--sqlite-sync %s): %.0f req/s p99 %.2f ms, %d stored (non-2xx %d%s)"
          % (sync, sub_rps, sub_p99, stored, sub_bad, ", socket errors " + sub_err if sub_err else ""))
    results["submits/s, sync " + sync] = (sub_rps, ">= 10000", sub_rps >= 10000)
    results["submit p99 ms, sync " + sync] = (sub_p99, "< 10", sub_p99 < 10)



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



def measure_postgres(args, folder, ctx, twenty, results):
    """Two servers on one PostgreSQL, mixed submits and fetches."""
    uri, stop_pg = postgres_cluster(folder)
    if uri:
        try:
            a = Server(folder, uri, args.threads, "pg_a")
            b = Server(folder, uri, args.threads, "pg_b")
            load = SubmitLoad(ctx, [a.port, b.port], twenty, threads=32, fetch_every=4)
            load.start()
            time.sleep(args.seconds / 2)
            load.finish()
            stored_a, stored_b = counts(ctx, a.port, twenty), counts(ctx, b.port, twenty)
            a.stop()
            b.stop()
            acked = sum(load.acked.values())
            same = stored_a == stored_b and all(stored_a.get(l, 0) == load.acked.get(l, 0) for l, _ in twenty)
            print("two servers on PostgreSQL: %d acknowledged submits (%.0f/s), stored %d, per-level counts equal: %s"
                  % (acked, acked / (args.seconds / 2), sum(stored_a.values()), same))
            results["postgres: counts == acknowledged"] = (sum(stored_a.values()) - acked, "== 0", same)
        finally:
            stop_pg()
    else:
        print("two servers on PostgreSQL: skipped, no postgresql package")


if __name__ == "__main__":
    main()
