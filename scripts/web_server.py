#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1 and prints the page's address.

    scripts/web_server.py [DIR] [--port N]   (DIR defaults to build/web/dist; port 0 picks one)
"""
import argparse
import functools
import http.server
import sys
import threading

MIME = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
        ".html": "text/html; charset=utf-8"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **MIME}

    def end_headers(self):
        # A rebuilt page is picked up on reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


def start(directory, port=0):
    """Starts serving in a background thread; returns (server, page address)."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/pelomir.html"


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("dir", nargs="?", default="build/web/dist")
    ap.add_argument("--port", type=int, default=8080)
    args = ap.parse_args()
    server, url = start(args.dir, args.port)
    print(f"pelomir in the browser: {url}  (Ctrl-C stops)", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
