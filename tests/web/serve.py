#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1: the .wasm as application/wasm, a file's .gz twin (written by
scripts/web.sh) to browsers that take gzip. Every file, twin or not, carries an ETag and a
Last-Modified date and answers a conditional request that still matches with 304. A request
naming a build (?v=...) may be kept for good: that name never changes its bytes.
--port 0 picks a free port and prints it."""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".json": "application/json"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's own address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()  # 404
        gz = path + ".gz"
        # A twin older than its file belongs to an earlier build.
        twin = (os.path.isfile(gz) and os.path.getmtime(gz) >= os.path.getmtime(path)
                and "gzip" in self.headers.get("Accept-Encoding", ""))
        served = gz if twin else path
        stat = os.stat(served)
        etag = '"%x-%x%s"' % (stat.st_size, stat.st_mtime_ns, "-gz" if twin else "")
        modified = email.utils.formatdate(int(stat.st_mtime), usegmt=True)
        if self.unchanged(etag, int(stat.st_mtime)):
            self.send_response(304)
            self.send_validators(etag, modified, twin)
            self.end_headers()
            return None
        try:
            f = open(served, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if twin:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_validators(etag, modified, twin)
        self.end_headers()
        return f

    def unchanged(self, etag, mtime):
        """Whether the client's copy is this one: If-None-Match wins over If-Modified-Since."""
        match = self.headers.get("If-None-Match")
        if match is not None:
            tags = [t.strip() for t in match.split(",")]
            return "*" in tags or etag in tags or ("W/" + etag) in tags
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return mtime <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError, IndexError, OverflowError):
                return False  # an unreadable date: send the file
        return False

    def send_validators(self, etag, modified, twin):
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("Vary", "Accept-Encoding")
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        # A build's own name never changes its bytes; anything else is asked about every time, so
        # a new build is seen on the next visit.
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if "v" in query else "no-cache")

    def log_message(self, format, *args):
        if os.environ.get("VANTOR_SERVE_LOG"):
            super().log_message(format, *args)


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
