#!/usr/bin/env python3
"""Every internal link of the built site leads somewhere.

    check_links.py SITE

Reads every page Sphinx wrote (the Javadoc's own pages are Javadoc's) and
checks each relative href and src: the file exists in the site, and a
#fragment names an id (or an anchor name) on the page it points to.  Links
to other sites are counted, not fetched: the documentation is read offline.
"""

import html.parser
import sys
from pathlib import Path
from urllib.parse import unquote, urlsplit


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = set()
        self.links = []

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        for key in ("id", "name"):
            if attributes.get(key):
                self.ids.add(attributes[key])
        for key in ("href", "src"):
            if attributes.get(key) and not (tag == "link" and key == "href" and
                                            attributes.get("rel") in ("canonical",)):
                self.links.append((tag, attributes[key], self.getpos()[0]))


def parse(path, cache):
    if path not in cache:
        page = Page()
        page.feed(path.read_text(encoding="utf-8", errors="replace"))
        cache[path] = page
    return cache[path]


def main():
    site = Path(sys.argv[1]).resolve()
    cache = {}
    pages = [p for p in site.rglob("*.html") if "java" not in p.relative_to(site).parts[:1]]
    broken, external, checked = [], set(), 0
    for page_path in sorted(pages):
        for tag, link, line in parse(page_path, cache).links:
            parts = urlsplit(link)
            if parts.scheme or link.startswith("//"):
                if parts.scheme in ("http", "https", "mailto"):
                    external.add(link)
                continue
            checked += 1
            target = page_path if not parts.path else (page_path.parent / unquote(parts.path))
            target = target.resolve()
            where = f"{page_path.relative_to(site)}:{line}: {link}"
            if site not in target.parents and target != site:
                broken.append(f"{where} (outside the site)")
            elif target.is_dir():
                if not (target / "index.html").is_file():
                    broken.append(f"{where} (a folder without index.html)")
            elif not target.is_file():
                broken.append(f"{where} (no such file)")
            elif parts.fragment and target.suffix == ".html":
                if unquote(parts.fragment) not in parse(target, cache).ids:
                    broken.append(f"{where} (no such anchor)")
    for problem in broken:
        print("BROKEN:", problem)
    print(f"{checked} internal links on {len(pages)} pages, {len(broken)} broken; "
          f"{len(external)} links to other sites (not fetched)")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
