#!/usr/bin/env python3
"""Draws the pictures of docs/examples/: each example's own screenshot.

Every program of examples/ (each examples/*.c but the shared example_host.c)
is run from the build tree with `--screenshot NAME.png`, which draws one frame
and saves it. The examples need a display: `./run.sh pictures` builds them and
runs this script under Xvfb.

    tools/make_example_pictures.py --examples build/examples
                                   rewrite docs/examples/*.png
    tools/make_example_pictures.py --examples build/examples --check --work DIR
                                   draw into DIR and fail if a committed picture differs

Mesa's software renderer draws the same pixels at every run, and in the
sanitizer build too, so the check compares pixels, not the PNG bytes: it
allows a difference of at most 2 per channel, and larger ones in at most
1 pixel in 2,000 (anti-aliased edges where another processor's code path
rounds otherwise).
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile

from image_files import png_pixels

REPO = pathlib.Path(__file__).resolve().parent.parent
PICTURES = REPO / "docs" / "examples"
CHANNEL_TOLERANCE = 2
OUTLIER_SHARE = 1 / 2000


def example_names():
    return sorted(path.stem for path in (REPO / "examples").glob("*.c") if path.stem != "example_host")


def draw(examples, name, output):
    """Runs one example to write output; an error message, or None."""
    try:
        run = subprocess.run([str(examples / name), "--screenshot", str(output)], cwd=output.parent,
                             capture_output=True, text=True, timeout=300)
    except OSError as error:
        return f"{name}: {error}"
    except subprocess.TimeoutExpired:
        return f"{name}: no screenshot within 300 s"
    if run.returncode != 0 or not output.exists():
        return f"{name}: exit status {run.returncode}, no screenshot\n{run.stderr}"
    return None


def difference(committed, drawn):
    """Why two pictures differ beyond the tolerance, or None."""
    try:
        old, new = png_pixels(committed.read_bytes()), png_pixels(drawn.read_bytes())
    except (OSError, ValueError) as error:
        return str(error)
    if old[:3] != new[:3]:
        return f"size or channels {old[:3]} are now {new[:3]}"
    width, height, channels, old_rows = old
    outliers = 0
    for old_row, new_row in zip(old_rows, new[3]):
        if old_row == new_row:
            continue
        for x in range(width):
            pixel = slice(x * channels, (x + 1) * channels)
            if any(abs(a - b) > CHANNEL_TOLERANCE for a, b in zip(old_row[pixel], new_row[pixel])):
                outliers += 1
    if outliers > OUTLIER_SHARE * width * height:
        return f"{outliers} of {width * height} pixels differ"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--examples", type=pathlib.Path, required=True, help="folder of the built examples")
    parser.add_argument("--check", action="store_true", help="only compare with the committed pictures")
    parser.add_argument("--work", type=pathlib.Path, help="folder to draw into (default: a temporary one)")
    args = parser.parse_args()
    work = args.work or pathlib.Path(tempfile.mkdtemp(prefix="glint_pictures_"))
    work.mkdir(parents=True, exist_ok=True)
    examples = args.examples.resolve()
    problems = []
    for name in example_names():
        drawn = work / f"{name}.png"
        drawn.unlink(missing_ok=True)
        problem = draw(examples, name, drawn)
        if problem is None and args.check:
            why = difference(PICTURES / f"{name}.png", drawn)
            problem = why and f"docs/examples/{name}.png is stale ({why}): run ./run.sh pictures"
        elif problem is None:
            PICTURES.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(drawn, PICTURES / f"{name}.png")
        if problem:
            problems.append(problem)
    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
