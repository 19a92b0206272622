#!/usr/bin/env python3
"""Renders the user's guide: every docs/*.md page (plus the generated built-in reference and
examples gallery) to HTML with cmark-gfm, an index.html with the table of contents, and the man
pages zncomp.1 and znrun.1 from their guide pages. Fails on any renderer or troff warning, on a
link to a page or heading that does not exist, on a picture that is missing, and on a page
without a level-1 heading first. SHOTS_DIR holds the drawings of the gallery's examples.

Usage: render_docs.py SOURCE_DIR BUILTINS_MD OUT_DIR SHOTS_DIR
"""
import datetime
import glob
import html
import os
import re
import shutil
import subprocess
import sys

# The guide's own pages in reading order; other pages follow alphabetically.
READING_ORDER = ["getting-started", "language", "coming-from-c", "six-programs", "builtins",
                 "runtime", "errors", "examples", "zncomp", "znrun"]
MAN_PAGES = {"zncomp": "compile Zintra programs", "znrun": "run Zintra applets"}
EXTENSIONS = ["-e", "table", "-e", "autolink", "-e", "strikethrough"]

STYLE = """body { font-family: sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em;
  line-height: 1.45; color: #222; }
pre { background: #f4f4f4; padding: .6em; overflow-x: auto; }
code { font-family: monospace; }
pre code.language-output { color: #0a4d0a; }
table { border-collapse: collapse; } td, th { border: 1px solid #ccc; padding: .2em .5em; }
nav { font-size: .9em; margin-bottom: 1.5em; }"""

problems = []


def fail(message):
    problems.append(message)


def run(args, text):
    result = subprocess.run(args, input=text, capture_output=True, text=True)
    if result.returncode != 0 or result.stderr.strip():
        fail(f"{' '.join(args[:3])}: {result.stderr.strip() or 'exit ' + str(result.returncode)}")
    return result.stdout


def slug(text):
    text = re.sub(r"<[^>]+>", "", html.unescape(text)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def add_heading_ids(body):
    """Gives each heading a GitHub-style id, unless an explicit anchor already names it."""
    anchors = re.findall(r'<a id="([^"]+)"></a>', body)
    taken = {a.lower() for a in anchors}
    ids = list(anchors)

    def give_id(match):
        level, inner = match.group(1), match.group(2)
        ident = slug(inner)
        if ident in taken:
            return match.group(0)
        ids.append(ident)
        return f'<h{level} id="{ident}">{inner}</h{level}>'

    body = re.sub(r"<h([1-4])>(.*?)</h\1>", give_id, body)
    return body, ids


def title_of(name, text):
    first = text.lstrip("\n").split("\n", 1)[0]
    if not first.startswith("# "):
        fail(f"{name}.md: the page does not start with a level-1 heading")
        return name
    return first[2:].strip()


def gallery(source_dir, shots_dir):
    """The examples page: each example's source, its input when it has one, and its output."""
    fixtures = os.path.join(source_dir, "tests", "fixtures", "examples")
    out = ["# Examples\n",
           "The programs in the `examples/` folder of the source tree. Each one is compiled and "
           "run in console mode by the test suite, and the output shown is what it must print.\n"]
    for path in sorted(glob.glob(os.path.join(source_dir, "examples", "*.zn"))):
        name = os.path.splitext(os.path.basename(path))[0]
        out.append(f"## {name}.zn\n")
        with open(path, encoding="utf-8") as f:
            out.append("```zn\n" + f.read().rstrip("\n") + "\n```\n")
        for kind, label in (("in", "Input"), ("out", "Output")):
            fixture = os.path.join(fixtures, f"{name}.{kind}")
            if os.path.exists(fixture):
                with open(fixture, encoding="utf-8") as f:
                    out.append(f"{label}:\n\n```output\n" + f.read().rstrip("\n") + "\n```\n")
        if os.path.exists(os.path.join(shots_dir, f"{name}.png")):
            out.append(f"![What {name} draws](shots/{name}.png)\n")
    return "\n".join(out)


def collect_pages(source_dir, builtins_md, shots_dir):
    pages = {}
    for path in glob.glob(os.path.join(source_dir, "docs", "*.md")):
        with open(path, encoding="utf-8") as f:
            pages[os.path.splitext(os.path.basename(path))[0]] = f.read()
    with open(builtins_md, encoding="utf-8") as f:
        pages["builtins"] = f.read()
    pages["examples"] = gallery(source_dir, shots_dir)
    ordered = [n for n in READING_ORDER if n in pages]
    return [(n, pages[n]) for n in ordered + sorted(set(pages) - set(ordered))]


def page_html(title, body):
    return (f"<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            f"<title>{html.escape(title)} — Zintra</title><style>{STYLE}</style></head>\n"
            f"<body><nav><a href=\"index.html\">Zintra user's guide</a></nav>\n{body}</body>"
            f"</html>\n")


def check_images(rendered, html_dir):
    for name, body in rendered.items():
        for target in re.findall(r'<img src="([^"]+)"', body):
            if not re.match(r"[a-z]+:", target) and not os.path.exists(
                    os.path.join(html_dir, target)):
                fail(f"{name}.md: picture missing: {target}")


def check_links(rendered, anchors):
    for name, body in rendered.items():
        for target in re.findall(r'href="([^"]+)"', body):
            if re.match(r"[a-z]+:", target):
                continue
            page, _, anchor = target.partition("#")
            page = page[:-5] if page.endswith(".html") else (page or name)
            if page not in anchors:
                fail(f"{name}.md: link to a missing page: {target}")
            elif anchor and anchor not in anchors[page]:
                fail(f"{name}.md: link to a missing heading: {target}")


def man_page(name, text):
    """The guide page as a man page: its title becomes NAME, its level-2 headings sections."""
    body = text.lstrip("\n").split("\n", 1)[1]
    body = re.sub(r"^## (.*)$", lambda m: "# " + m.group(1).upper(), body, flags=re.M)
    body = re.sub(r"\]\((?:\.\./|reference/)?([\w-]+)\.md(#[\w-]*)?\)", r"](\1.html\2)", body)
    troff = run(["cmark-gfm", "-t", "man"] + EXTENSIONS, body)
    # A reproducible build names the date it is given rather than today's.
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    day = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).date() if epoch
           else datetime.date.today())
    date = day.isoformat()
    header = (f'.TH {name.upper()} 1 "{date}" "Zintra" "Zintra manual"\n'
              f".SH NAME\n{name} \\- {MAN_PAGES[name]}\n")
    return header + troff


def main():
    source_dir, builtins_md, out_dir, shots_dir = sys.argv[1:5]
    html_dir = os.path.join(out_dir, "html")
    man_dir = os.path.join(out_dir, "man")
    os.makedirs(html_dir, exist_ok=True)
    os.makedirs(man_dir, exist_ok=True)
    pages = collect_pages(source_dir, builtins_md, shots_dir)

    rendered, anchors, toc = {}, {}, []
    for name, text in pages:
        title = title_of(name, text)
        body = run(["cmark-gfm", "--unsafe"] + EXTENSIONS, text)
        # The sources link as their folders lie (reference/builtins.md, ../errors.md), so the links
        # work when the Markdown is read as it is; the HTML pages all sit in one folder.
        body = re.sub(r'href="(?:\.\./|reference/)?([\w-]+)\.md(#[^"]*)?"',
                      r'href="\1.html\2"', body)
        body, ids = add_heading_ids(body)
        rendered[name], anchors[name] = body, set(ids)
        sections = re.findall(r'<h2 id="([^"]+)">(.*?)</h2>', body)
        toc.append((name, title, sections))
    anchors["index"] = set()
    check_links(rendered, anchors)

    for name, title, _ in toc:
        with open(os.path.join(html_dir, name + ".html"), "w", encoding="utf-8") as f:
            f.write(page_html(title, rendered[name]))
    items = []
    for name, title, sections in toc:
        sub = "".join(f'<li><a href="{name}.html#{i}">{t}</a></li>' for i, t in sections)
        items.append(f'<li><a href="{name}.html">{html.escape(title)}</a>'
                     + (f"<ul>{sub}</ul>" if sub else "") + "</li>")
    index = "<h1>Zintra user's guide</h1>\n<ul>\n" + "\n".join(items) + "\n</ul>\n"
    with open(os.path.join(html_dir, "index.html"), "w", encoding="utf-8") as f:
        f.write(page_html("Zintra user's guide", index))
    shutil.copytree(os.path.join(source_dir, "docs", "images"), os.path.join(html_dir, "images"))
    shutil.copytree(shots_dir, os.path.join(html_dir, "shots"))
    check_images(rendered, html_dir)

    texts = dict(pages)
    for name in MAN_PAGES:
        if name not in texts:
            fail(f"{name}.md is missing: the man page is made from it")
            continue
        troff = man_page(name, texts[name])
        path = os.path.join(man_dir, name + ".1")
        with open(path, "w", encoding="utf-8") as f:
            f.write(troff)
        run(["groff", "-man", "-ww", "-z", "-Tutf8", path], "")

    for p in problems:
        print("render_docs: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
