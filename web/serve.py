#!/usr/bin/env python3
"""Serves the page's static folder on the loopback address.

    python3 web/serve.py [--port 8000] [--isolated | --no-isolated] FOLDER

Prints the address ("serving FOLDER at http://127.0.0.1:PORT/") once it
listens; --port 0 takes a free port.  With --isolated (the default) every
response carries the headers that make the page cross-origin isolated
(Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy), which a
browser needs before it gives a page SharedArrayBuffer, and so threads.
Each request is logged on standard error.
"""
import argparse
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".wasm": "application/wasm",
        ".css": "text/css",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--isolated", action=argparse.BooleanOptionalAction, default=True,
                        help="send the cross-origin isolation headers (default: yes)")
    args = parser.parse_args()
    handler = functools.partial(PageHandler, directory=args.folder)
    PageHandler.isolated = args.isolated
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    port = server.server_address[1]
    print(f"serving {args.folder} at http://127.0.0.1:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
