#!/usr/bin/env python3
"""Renders the project's Markdown documents to HTML pages for the packages.

    render_docs.py SOURCE_DIR OUT_DIR DOCUMENT...

Each DOCUMENT (a path below SOURCE_DIR, such as README.md or
doc/checking.md) becomes OUT_DIR/<same path>.html: one page with its style
inside, no script and nothing fetched, so it reads the same offline. A link
to another rendered document (doc/checking.md, ../bench/RESULTS.md#x) is
turned into a link to its page; headings get the anchors that the documents'
own tables of contents use (lower case, blanks as hyphens, punctuation
dropped). The images the documents show (doc/images/) are copied beside
them. The Markdown itself is read by Debian's python3-markdown.
"""
import html
import os
import re
import shutil
import sys
import unicodedata

try:
    import markdown
except ImportError:
    sys.exit("render_docs: the Python module markdown is missing: install python3-markdown")

STYLE = """
body { font-family: sans-serif; line-height: 1.45; max-width: 52em; margin: 1.5em auto;
       padding: 0 1em; color: #1b1b1b; }
code, pre { font-family: monospace; background: #f2f2f2; }
pre { padding: 0.6em; overflow-x: auto; }
table { border-collapse: collapse; margin: 0.8em 0; }
th, td { border: 1px solid #bbb; padding: 0.25em 0.5em; vertical-align: top; }
th { background: #eee; }
img { max-width: 100%; }
"""


def slug(text, separator):
    """The anchor of a heading, as the documents' own links spell it."""
    text = unicodedata.normalize("NFC", html.unescape(re.sub(r"<[^>]+>", "", text))).lower()
    text = "".join(ch for ch in text if ch.isalnum() or ch in " -_")
    return text.replace(" ", separator)


LINK = re.compile(r'href="(?![a-z]+:|#)([^"#]*?)\.md(#[^"]*)?"')


def page(title, body):
    return ("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n"
            f"<body>\n{body}\n</body>\n</html>\n")


def render(source_dir, out_dir, document):
    with open(os.path.join(source_dir, document), encoding="utf-8") as f:
        text = f.read()
    converter = markdown.Markdown(
        extensions=["tables", "fenced_code", "toc", "sane_lists"],
        extension_configs={"toc": {"slugify": slug}})
    body = converter.convert(text)
    body = LINK.sub(lambda m: f'href="{m.group(1)}.html{m.group(2) or ""}"', body)
    first = re.search(r"^#\s+(.*)$", text, re.MULTILINE)
    title = first.group(1).strip() if first else os.path.basename(document)
    target = os.path.join(out_dir, os.path.splitext(document)[0] + ".html")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(page(title, body))


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    source_dir, out_dir, documents = argv[1], argv[2], argv[3:]
    for document in documents:
        render(source_dir, out_dir, document)
    images = os.path.join(source_dir, "doc", "images")
    if os.path.isdir(images):
        shutil.copytree(images, os.path.join(out_dir, "doc", "images"), dirs_exist_ok=True)


if __name__ == "__main__":
    main(sys.argv)
