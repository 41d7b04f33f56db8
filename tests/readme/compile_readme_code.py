#!/usr/bin/env python3
"""Compiles every C block of the README against the build tree, as a reader
who copies it would.

A fenced block marked ```c is either a program (it defines main), which must
compile and link against libglint alone, or a fragment: whole functions,
compiled as a file of their own, or bare statements, compiled as the body of
a function. Every block includes only <glint/...> headers and the C standard
library's (a program that needs SDL or OpenGL declarations of its own is not
the program the README promises). The README must hold at least one program.

    compile_readme_code.py README.md CC INCLUDE_DIR LIBGLINT WORK_DIR
"""

import pathlib
import re
import subprocess
import sys

FENCE = re.compile(r"^```c\n(.*?)^```$", re.S | re.M)
INCLUDE = re.compile(r"^\s*#\s*include\s*[<\"]([^>\"]+)[>\"]", re.M)
MAIN = re.compile(r"^int main\(", re.M)
# A function definition starts at the left margin: a return type and a name,
# the parameters, and no semicolon.
DEFINITION = re.compile(r"^[A-Za-z_][\w *]*\b\w+\([^;]*\)\s*(/\*.*\*/)?\s*$", re.M)
STANDARD_HEADERS = {
    "assert.h", "ctype.h", "errno.h", "float.h", "inttypes.h", "limits.h", "math.h", "stdarg.h", "stdbool.h",
    "stddef.h", "stdint.h", "stdio.h", "stdlib.h", "string.h", "time.h",
}
FLAGS = ["-std=c99", "-Wall", "-Wextra", "-Werror"]


def foreign_includes(code):
    return [h for h in INCLUDE.findall(code) if not h.startswith("glint/") and h not in STANDARD_HEADERS]


def as_file(code):
    """The block as a file to compile, and whether it is a program."""
    if MAIN.search(code):
        return code, True
    if DEFINITION.search(code):
        return code, False
    includes = "".join(line + "\n" for line in code.splitlines() if INCLUDE.match(line))
    body = "".join("    " + line + "\n" for line in code.splitlines() if not INCLUDE.match(line))
    return "#include <glint/glint.h>\n" + includes + "\nint readme_fragment(void)\n{\n" + body + "    return 0;\n}\n", False


def main():
    readme, cc, include_dir, library, work = sys.argv[1:6]
    text = pathlib.Path(readme).read_text(encoding="utf-8")
    work_dir = pathlib.Path(work)
    work_dir.mkdir(parents=True, exist_ok=True)
    failures, programs = [], 0
    for number, match in enumerate(FENCE.finditer(text), start=1):
        line = text.count("\n", 0, match.start()) + 2
        code = match.group(1)
        name = f"README.md:{line} (C block {number})"
        foreign = foreign_includes(code)
        if foreign:
            failures.append(f"{name}: includes {', '.join(foreign)}")
            continue
        source, is_program = as_file(code)
        path = work_dir / f"block{number}.c"
        path.write_text(source, encoding="utf-8")
        if is_program:
            programs += 1
            command = [cc, *FLAGS, f"-I{include_dir}", str(path), library, "-lm", "-o", str(path.with_suffix(""))]
        else:
            command = [cc, *FLAGS, f"-I{include_dir}", "-c", str(path), "-o", str(path.with_suffix(".o"))]
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            failures.append(f"{name}: {'link' if is_program else 'compile'} failed\n{result.stderr}")
        else:
            print(f"{name}: {'program links' if is_program else 'fragment compiles'}")
    if programs == 0:
        failures.append("README.md holds no C program (a ```c block with main)")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
