# SPDX-License-Identifier: GPL-3.0-or-later
"""What imbrica-cli batch decides before and after the work, for the Dask runner: the inputs,
the output names, the options as the command's arguments, the manifest and the reports. Every
rule here is the batch's own, so that both write the same files byte for byte."""

import json
import os
import shutil
import subprocess

# The still pictures the loader decodes and the clips the open chooser offers.
PICTURE_EXTENSIONS = {"jpg", "jpeg", "bmp", "png", "ppm", "pgm", "tif", "tiff", "webp", "gif",
                      "avi", "qt", "mov", "mpg", "mpeg", "m1v"}
CLIP_EXTENSIONS = {"avi", "qt", "mov", "mpg", "mpeg", "m1v"}
EXTENSIONS = {"table": ("tab", "csv", "arff"), "render": ("png", "ppm", "pgm"), "stats": ("",)}
MANIFEST = ".imbrica-batch.json"


def cli_path():
    """imbrica-cli: $IMBRICA_CLI, else the one built beside this module, else on PATH."""
    given = os.environ.get("IMBRICA_CLI")
    if given:
        return given
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    built = os.path.join(os.path.dirname(here), "bin", "imbrica-cli")
    if os.access(built, os.X_OK):
        return built
    return shutil.which("imbrica-cli") or "imbrica-cli"


def is_picture_name(name):
    extension = os.path.splitext(name)[1]
    return len(extension) >= 2 and extension[1:].lower() in PICTURE_EXTENSIONS


def _below(path, folder):
    if not folder:
        return False
    relative = os.path.relpath(path, folder)
    return relative.split(os.sep)[0] != ".."


def gather_inputs(names, skip_folder):
    """[(given, absolute path)]: files as given, folders walked for pictures (the output folder
    left out), each picture once, sorted by absolute path."""
    skip = os.path.abspath(skip_folder) if skip_folder else ""
    seen, inputs = set(), []

    def add(given):
        path = os.path.abspath(given)
        if path not in seen:
            seen.add(path)
            inputs.append((given, path))

    for name in names:
        if not os.path.isdir(name):
            add(name)
            continue
        found = []
        for folder, subfolders, files in os.walk(name):
            subfolders[:] = [s for s in subfolders
                             if not _below(os.path.abspath(os.path.join(folder, s)), skip)]
            for file in files:
                path = os.path.join(folder, file)
                absolute = os.path.abspath(path)
                if (os.path.isfile(path) and is_picture_name(path) and
                        not _below(absolute, skip)):
                    found.append(path)
        for path in sorted(found, key=_sort_key):
            add(path)
    inputs.sort(key=lambda item: _sort_key(item[1]))
    return inputs


def _sort_key(text):
    return text.encode("utf-8", "surrogateescape")


def common_folder(paths):
    return os.path.commonpath([os.path.dirname(p) for p in paths]) if paths else "/"


def output_stem(path, common):
    return os.path.splitext(os.path.relpath(path, common))[0]


def frame_name(frame, extension):
    return "frame-%06d.%s" % (frame, extension)


def _option(name):
    return "--" + name.replace("_", "-")


def command_options(options):
    """The command's arguments for the module's keyword options, in the order given: rows as
    {slot: (centre, width)} or [(slot, centre, width)], block=(height, width),
    shift=(y, x), True for a flag, a list for a repeated option."""
    args = []
    for name, value in options.items():
        if value is None or value is False:
            continue
        if name == "rows":
            items = value.items() if isinstance(value, dict) else value
            for item in items:
                slot, rest = (item[0], item[1]) if isinstance(value, dict) else (item[0],
                                                                                  item[1:])
                args += ["--row", ":".join(str(v) for v in (slot, *rest))]
        elif name in ("block", "shift") and isinstance(value, (tuple, list)):
            first, second = ("height", "width") if name == "block" else ("y", "x")
            args += ["--%s-%s" % (name, first), str(value[0]),
                     "--%s-%s" % (name, second), str(value[1])]
        elif name == "double" and not isinstance(value, bool):
            args += ["--double"] * int(value)
        elif value is True:
            args.append(_option(name))
        elif isinstance(value, list):
            for item in value:
                args += [_option(name), str(item)]
        elif isinstance(value, tuple):
            args += [_option(name), ":".join(str(v) for v in value)]
        else:
            args += [_option(name), str(value)]
    return args


def parse_frames(text):
    """(first, end or None, step) of "A:B[:STEP]" or "A:"; ValueError as the batch words it."""
    message = ("--frames: expected A:B or A:B:STEP (B above A, STEP at least 1) or A:, got "
               "\"%s\"" % text)
    parts = str(text).split(":")
    digits = all(part.isascii() and part.isdigit() for part in parts if part != "")
    if not digits or len(parts) not in (2, 3) or parts[0] == "" or (
            len(parts) == 3 and parts[2] == ""):
        raise ValueError(message)
    first = int(parts[0])
    end = int(parts[1]) if parts[1] != "" else None
    step = int(parts[2]) if len(parts) == 3 else 1
    if step < 1 or (end is not None and end <= first):
        raise ValueError(message)
    return first, end, step


def clip_frame_count(cli, path):
    """The frame count of a clip, None for a still or a file the loader cannot open."""
    def info(*extra):
        run = subprocess.run([cli, "info", path, *extra], capture_output=True, text=True)
        words = run.stdout.split()
        return run.returncode, words
    status, words = info()
    if status != 0:
        return None
    if len(words) >= 4 and words[2] == "frames":
        return int(words[3])
    if os.path.splitext(path)[1][1:].lower() not in CLIP_EXTENSIONS:
        return None
    status, words = info("--count-frames")
    return int(words[3]) if status == 0 and len(words) >= 4 else None


def json_string(text):
    out = ['"']
    for c in text:
        if c in '"\\':
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif c == "\r":
            out.append("\\r")
        elif ord(c) < 0x20:
            out.append("\\u%04x" % ord(c))
        else:
            out.append(c)
    return "".join(out) + '"'


def load_manifest(path, options_key):
    """{(input, frame): entry} of a manifest made with the same options, else {}."""
    try:
        with open(path, "rb") as file:
            data = json.loads(file.read().decode("utf-8", "surrogateescape"))
        if data.get("options") != options_key:
            return {}
        entries = {}
        for item in data.get("pictures", []):
            stats = [tuple(line.split(" ", 1)) for line in item.get("stats", "").split("\n")
                     if " " in line]
            entries[(item["input"], int(item["frame"]))] = {
                "size": int(item["size"]), "mtime_ns": int(item["mtime_ns"]),
                "output": item.get("output", ""), "stats": stats}
        return entries
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        return {}


def save_manifest(path, options_key, entries):
    lines = []
    for (input_path, frame), entry in sorted(entries.items(),
                                             key=lambda kv: (_sort_key(kv[0][0]), kv[0][1])):
        stats = "".join("%s %s\n" % item for item in entry["stats"])
        lines.append('    {"input": %s, "frame": %d, "size": %d, "mtime_ns": %d, "output": %s%s}'
                     % (json_string(input_path), frame, entry["size"], entry["mtime_ns"],
                        json_string(entry["output"]),
                        ', "stats": ' + json_string(stats) if entry["stats"] else ""))
    text = ('{\n  "options": %s,\n  "pictures": [\n' % json_string(options_key) +
            "".join(line + (",\n" if i + 1 < len(lines) else "\n")
                    for i, line in enumerate(lines)) + "  ]\n}\n")
    write_replacing(path, text)


def write_replacing(path, text):
    """Writes the whole text under a temporary name beside path, then renames it over path."""
    temporary = "%s.%d.part" % (path, os.getpid())
    try:
        with open(temporary, "wb") as file:
            file.write(text.encode("utf-8", "surrogateescape"))
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.remove(temporary)
        except OSError:
            pass
        raise


def one_line(text):
    """A command's error output as one line: the program's prefix and the usage hint dropped."""
    prefix = "imbrica-cli: "
    parts = []
    for part in text.split("\n"):
        if part.startswith(prefix):
            part = part[len(prefix):]
        if part and part != "Run with --help for more information.":
            parts.append(part)
    return " ".join(parts).replace("\t", " ")


def csv_field(text):
    if not any(c in text for c in ',"\r\n'):
        return text
    return '"' + text.replace('"', '""') + '"'
