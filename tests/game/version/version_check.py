"""One version everywhere: CMake's project(VERSION) against `vantor --version`, the options screen,
the log's banner, the scores client's User-Agent (seen by an HTTPS server on loopback) and, where the
web build is there, the page.

Usage: version_check.py VANTOR_EXE SOURCE_DIR WORK_DIR
"""
import http.server
import os
import re
import shutil
import ssl
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "campaign"))
from vantor_driver import Game  # noqa: E402


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def project_version(source):
    with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*vantor\s+VERSION\s+([0-9.]+)", f.read())
    check(found, "CMakeLists.txt names a project version")
    return found.group(1)


class Agents(http.server.BaseHTTPRequestHandler):
    seen = []

    def answer(self):
        Agents.seen.append(self.headers.get("User-Agent", ""))
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        body = b"[]"
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = answer
    do_POST = answer

    def log_message(self, *args):
        pass


def scores_user_agents(exe, work):
    """Plays a campaign level against a loopback scores server; returns the User-Agents it saw."""
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Agents)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        data = os.path.join(work, "scores")
        shutil.rmtree(data, ignore_errors=True)
        g = Game(exe, data, "--level", "p001_1", "--scores-url", "https://127.0.0.1:%d" % server.server_address[1],
                 "--scores-ca", cert, "--scores-app-key", "app", "--scores-access-key", "access")
        g.solve()
        g.settled("LevelCompleteScreen")
        g.wait_for(lambda s: Agents.seen, 20)
        g.close()
    finally:
        server.shutdown()
    return set(Agents.seen)


def main(exe, source, work):
    os.makedirs(work, exist_ok=True)
    version = project_version(source)

    printed = subprocess.run([exe, "--version"], capture_output=True, text=True, check=True).stdout.strip()
    check(printed == "vantor " + version, "--version prints %r, the project is %s" % (printed, version))

    data = os.path.join(work, "options")
    shutil.rmtree(data, ignore_errors=True)
    g = Game(exe, data)
    g.tap("OptionsButton", 20)
    shown = g.wait_for(lambda s: s["screen"] == "OptionsScreen" and not s["busy"], 10)["options"]["version"]
    g.close()
    check(shown == "v" + version, "the options screen shows %r, the project is %s" % (shown, version))
    with open(os.path.join(data, "vantor.log"), encoding="utf-8") as f:
        banner = [line for line in f if "Vantor " in line]
    check(banner and banner[0].rstrip().endswith("Vantor " + version), "the log's banner: %s" % banner[:1])

    agents = scores_user_agents(exe, work)
    check(agents == {"Vantor/" + version}, "the scores client calls itself %s" % agents)

    page = os.path.join(source, "build", "web", "bin", "index.html")
    if os.path.exists(page):
        with open(page, encoding="utf-8") as f:
            check('<meta name="version" content="%s">' % version in f.read(), "the web page names version %s" % version)
        print("web page: version %s" % version)
    else:
        print("web page: not built here (its version comes from the same configure step)")
    print("version %s everywhere" % version)


if __name__ == "__main__":
    main(*sys.argv[1:4])
