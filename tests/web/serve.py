#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1: the .wasm as application/wasm, a file's .gz twin (written by
scripts/web.sh) to browsers that take gzip. --port 0 picks a free port and prints it."""
import argparse
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".json": "application/json"}

    def send_head(self):
        path = self.translate_path(self.path)
        gz = path + ".gz"
        # A twin older than its file belongs to an earlier build.
        if (os.path.isfile(path) and os.path.isfile(gz) and os.path.getmtime(gz) >= os.path.getmtime(path)
                and "gzip" in self.headers.get("Accept-Encoding", "")):
            with open(gz, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            return BytesReader(body)
        return super().send_head()

    def end_headers(self):
        # The service worker decides what is kept; the browser's own cache must not hide a new build.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if os.environ.get("VANTOR_SERVE_LOG"):
            super().log_message(format, *args)


class BytesReader:
    def __init__(self, body):
        self.body = body

    def read(self, *args):
        body, self.body = self.body, b""
        return body

    def close(self):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("dir")
    args = parser.parse_args()
    os.chdir(args.dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
