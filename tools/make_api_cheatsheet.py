#!/usr/bin/env python3
"""Writes docs/api.md, the cheatsheet of glint's API, from the public headers.

Every public header (src/*.h, and the version header's template
cmake/glint_version.h.in) gives one section: its title is the first sentence
of the header's opening comment, and each exported declaration (a statement
that starts with GLINT_API) one line, its signature and the first sentence of
the comment above it. Declarations that follow one another under one comment
share it. Nothing is kept by hand: after adding or changing a public header,
rerun the script.

    tools/make_api_cheatsheet.py           rewrite docs/api.md
    tools/make_api_cheatsheet.py --check   fail if docs/api.md is stale

The script exits with status 1, writing nothing, when an exported declaration
has no comment, or when a name of tests/install/exported_symbols.txt is
declared in no public header.
"""

import argparse
import pathlib
import re
import sys

REPO = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_OUTPUT = REPO / "docs" / "api.md"
EXPORTED_SYMBOLS = REPO / "tests" / "install" / "exported_symbols.txt"

# A sentence ends at a full stop that closes a word and is followed by white
# space or the comment's end; "e.g.", "i.e.", an ellipsis and the dot product's
# "u . v" do not end one.
SENTENCE_END = re.compile(r"(?<!\s)(?<!\be\.g)(?<!\bi\.e)(?<!\.)\.(?!\.)(?=\s|$)")
COMMENT = re.compile(r"/\*(.*?)\*/|//([^\n]*)", re.S)
BLANK_LINE = re.compile(r"\n[ \t]*\n")


def public_headers():
    headers = sorted(REPO.glob("src/*.h"))
    return headers + [REPO / "cmake" / "glint_version.h.in"]


def installed_name(header):
    return header.name.removesuffix(".in")


def first_sentence(text):
    match = SENTENCE_END.search(text)
    return text[: match.end()] if match else text


def statements(source):
    """(kind, text) pieces of a header: comments, GLINT_API declarations, and
    anything else (which separates a declaration from the comments before)."""
    position = 0
    while position < len(source):
        comment = COMMENT.match(source, position)
        if comment:
            yield "comment", comment.group(1) if comment.group(1) is not None else comment.group(2)
            position = comment.end()
            continue
        if source[position].isspace():
            if BLANK_LINE.match(source, position):
                yield "blank", ""
            position += 1
            continue
        if source.startswith("GLINT_API", position):
            end = source.index(";", position) + 1
            yield "declaration", source[position:end]
            position = end
            continue
        end = source.find("\n", position)
        end = len(source) if end < 0 else end
        yield "other", source[position:end]
        position = end


def declared_name(signature):
    before_parameters = re.split(r"[(\[;]", signature)[0]
    names = re.findall(r"[A-Za-z_][A-Za-z0-9_]*", before_parameters)
    return names[-1]


def signature_of(declaration):
    """The declaration on one line, without the export macro, preprocessor
    lines and attributes."""
    text = "\n".join(line for line in declaration.splitlines() if not line.lstrip().startswith("#"))
    text = re.sub(r"__attribute__\(\((?:[^()]|\([^()]*\))*\)\)", "", text)
    text = re.sub(r"\s+", " ", text).strip()
    text = text.replace(" ;", ";")
    text = re.sub(r"^GLINT_API (extern )?", "", text)
    return text.replace("( ", "(").replace(" )", ")")


def paragraph_text(raw):
    """The first paragraph of a comment (paragraphs are separated by an empty
    comment line) as one line of words."""
    paragraph = re.split(r"\n\s*\*?\s*\n", raw.strip("\n"))[0]
    lines = [re.sub(r"^\s*\*?\s?", "", line) for line in paragraph.splitlines()]
    return " ".join(line.strip() for line in lines).strip()


def read_header(header):
    """The header's title and its (name, signature, summary) entries, and the
    declarations that have no comment."""
    pieces = list(statements(header.read_text(encoding="utf-8")))
    title = first_sentence(paragraph_text(pieces[0][1])) if pieces and pieces[0][0] == "comment" else ""
    entries, problems = [], []
    comment = None  # the comment that the next declaration takes
    for kind, text in pieces[1:]:
        if kind == "comment":
            comment = text
        elif kind == "declaration":
            signature = signature_of(text)
            if comment is None:
                problems.append(f"src/{installed_name(header)}: {signature}: no comment above it")
            summary = first_sentence(paragraph_text(comment)) if comment else ""
            entries.append((declared_name(signature), signature, summary))
        else:  # a blank line or anything else ends the comment's reach
            comment = None
    return title, entries, problems


def cheatsheet():
    sections, problems, declared = [], [], set()
    for header in public_headers():
        title, entries, header_problems = read_header(header)
        problems += header_problems
        if not entries:
            continue
        lines = [f"## `<glint/{installed_name(header)}>`", "", title, ""]
        for name, signature, summary in entries:
            declared.add(name)
            lines.append(f"- `{signature}` {summary}".rstrip())
        sections.append("\n".join(lines))
    exported = [
        line.strip()
        for line in EXPORTED_SYMBOLS.read_text(encoding="utf-8").splitlines()
        if line.strip() and not line.startswith("#")
    ]
    problems += [f"{name}: exported, but declared in no public header" for name in exported if name not in declared]
    document = "\n".join(
        [
            "# glint API",
            "",
            "Every exported function and global, by header, one line each: its",
            "declaration and the first sentence of its comment, where the rest of",
            "the comment says more. `#include <glint/glint.h>` brings them all.",
            "Generated by `tools/make_api_cheatsheet.py` from the headers: do not",
            "edit by hand.",
            "",
            "\n\n".join(sections),
            "",
        ]
    )
    return document, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="only compare with the existing output")
    parser.add_argument("--output", type=pathlib.Path, default=DEFAULT_OUTPUT, help="Markdown file to write")
    args = parser.parse_args()
    document, problems = cheatsheet()
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    if args.check:
        current = args.output.read_text(encoding="utf-8") if args.output.exists() else ""
        if current != document:
            print(f"{args.output} is stale: run tools/make_api_cheatsheet.py", file=sys.stderr)
            return 1
        return 0
    args.output.write_text(document, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
