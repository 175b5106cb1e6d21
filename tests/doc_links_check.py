#!/usr/bin/env python3
"""Checks that the HTML pages of a package's documentation hang together
offline: every link to a page or an image of the package leads to a file
that is there, every #anchor to a heading of that page, and no page loads
anything from elsewhere.

    doc_links_check.py FOLDER    (exit 1 and one line per broken link)
"""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = set()
        self.links = []  # (attribute, value)

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name == "id" and value:
                self.ids.add(value)
            if value and ((name == "href" and tag == "a") or name == "src" or
                          (name == "href" and tag == "link")):
                self.links.append((tag, name, value))


def read(path, cache):
    if path not in cache:
        page = Page()
        with open(path, encoding="utf-8") as f:
            page.feed(f.read())
        cache[path] = page
    return cache[path]


def main(folder):
    cache = {}
    broken = []
    pages = [os.path.join(root, name) for root, _, names in os.walk(folder)
             for name in names if name.endswith(".html")]
    if not pages:
        broken.append(f"{folder}: no HTML page at all")
    for path in sorted(pages):
        for tag, attribute, value in read(path, cache).links:
            parts = urlsplit(value)
            where = f"{os.path.relpath(path, folder)}: {attribute}=\"{value}\""
            if parts.scheme or parts.netloc:
                # A link for the reader to follow is fine; a page that
                # loads something from elsewhere does not work offline.
                if tag != "a":
                    broken.append(f"{where} loads from elsewhere")
                continue
            target = path if not parts.path else os.path.normpath(
                os.path.join(os.path.dirname(path), unquote(parts.path)))
            if not os.path.isfile(target):
                broken.append(f"{where} leads to no file of the package")
                continue
            if parts.fragment and target.endswith(".html"):
                if parts.fragment not in read(target, cache).ids:
                    broken.append(f"{where}: no such heading")
    for line in broken:
        print(line)
    print(f"doc links: {len(pages)} pages, {len(broken)} broken links")
    return 1 if broken else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
