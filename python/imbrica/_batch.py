# SPDX-License-Identifier: GPL-3.0-or-later
"""What imbrica-cli batch decides before and after the work, for the Dask runner: the inputs,
the output names, the options as the command's arguments, the manifest and the reports. The
inputs, the frames of a clip, the output names and the manifest come from the batch's own code
(imbrica._batch_rules), so that both write the same files byte for byte."""

import os
import shutil
import sysconfig

from imbrica import _batch_rules as _rules

# The extensions a folder walk takes, lower case, without the dot.
PICTURE_EXTENSIONS = frozenset(_rules.picture_extensions())
# The output formats of each command, its default first ("" for stats, which writes none).
EXTENSIONS = {do: tuple(_rules.output_formats(do)) or ("",)
              for do in ("table", "render", "stats", "sweep")}
MANIFEST = ".imbrica-batch.json"
# The prefixes of the private folders of the runner's tasks and of its try of the options.
FRAMES_SCRATCH = os.fsdecode(_rules.FRAMES_SCRATCH_PREFIX)
PROBE_SCRATCH = os.fsdecode(_rules.PROBE_SCRATCH_PREFIX)


def cli_path():
    """imbrica-cli: $IMBRICA_CLI, else the one built beside this module, else the one a pip
    install put beside this interpreter, else on PATH."""
    given = os.environ.get("IMBRICA_CLI")
    if given:
        return given
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    built = os.path.join(os.path.dirname(here), "bin", "imbrica-cli")
    if os.access(built, os.X_OK):
        return built
    installed = os.path.join(sysconfig.get_path("scripts"), "imbrica-cli")
    if os.access(installed, os.X_OK):
        return installed
    return shutil.which("imbrica-cli") or "imbrica-cli"


def usable_cores():
    """The cores this process may use (its affinity mask, a control group's CPU quota), which
    os.cpu_count() does not heed."""
    return _rules.usable_cores()


def is_picture_name(name):
    return _rules.is_picture_name(os.fsencode(name))


def gather_inputs(names, skip_folder):
    """[(given, absolute path)]: files as given, folders walked for pictures (the output folder
    left out), each picture once, sorted by absolute path."""
    found = _rules.gather_inputs([os.fsencode(name) for name in names],
                                 os.fsencode(skip_folder or ""))
    return [(os.fsdecode(given), os.fsdecode(path)) for given, path in found]


def common_folder(paths):
    return os.fsdecode(_rules.common_folder([os.fsencode(p) for p in paths]))


def output_name(path, common, clip_frame, frame, extension):
    """The output's name below the output folder: stem.ext, or stem/frame-NNNNNN.ext for a
    frame of a clip."""
    return os.fsdecode(_rules.output_name(os.fsencode(path), os.fsencode(common), clip_frame,
                                          frame, extension))


def journal_path(manifest_path):
    """Where the journal of the manifest at manifest_path is kept."""
    return os.fsdecode(_rules.journal_path(os.fsencode(manifest_path)))


def output_over_input(outputs, inputs):
    """The refusal naming the input of the first output that is the same file as an input (hard
    and symbolic links count), or ""."""
    return os.fsdecode(_rules.output_over_input([os.fsencode(o) for o in outputs],
                                                [os.fsencode(i) for i in inputs]))


# The picture the command's options are tried on before any work.
PROBE_PICTURE = _rules.probe_picture()


def command_args(command, given, output, extension, options, clip_frame):
    """The command's arguments for one picture, as imbrica-cli batch gives them: output is the
    output's name without its extension; clip_frame the frame of a clip, or None."""
    return [os.fsdecode(arg) for arg in _rules.command_args(
        command, extension, [os.fsencode(o) for o in options], os.fsencode(given),
        os.fsencode(output), clip_frame)]


def options_key(command, extension, options):
    """What the manifest records the outputs were made with."""
    return os.fsdecode(_rules.options_key(command, extension, [os.fsencode(o) for o in options]))


def option_name(keyword):
    """The command's option for a keyword option: --name-with-dashes."""
    return "--" + keyword.replace("_", "-")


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
            args.append(option_name(name))
        elif isinstance(value, list):
            for item in value:
                args += [option_name(name), str(item)]
        elif isinstance(value, tuple):
            args += [option_name(name), ":".join(str(v) for v in value)]
        else:
            args += [option_name(name), str(value)]
    return args


def parse_frames(text):
    """(first, end or None, step) of "A:B[:STEP]" or "A:"; ValueError as the batch words it."""
    return _rules.parse_frames(str(text))


def select_frames(frames, count):
    """The frames of a clip of count frames that (first, end or None, step) selects."""
    first, end, step = frames
    return _rules.select_frames(first, end, step, count)


def clip_frame_count(path, limit=None):
    """The frames of a clip that --frames selects from, counted no further than limit (None: to
    the end); None for a still picture or a file the loader cannot open."""
    return _rules.clip_frame_count(os.fsencode(path), limit)


def write_clip_pictures(path, frames, picture_paths, stored_orientation, threads):
    """Frames (above 0, ascending) of the clip at path as PPM pictures at picture_paths, each
    loaded by a command into the frame it makes of the clip's frame; whether each was
    written."""
    return _rules.write_clip_pictures(os.fsencode(path), list(frames),
                                      [os.fsencode(p) for p in picture_paths],
                                      stored_orientation, threads)


def load_manifest(path, options_key):
    """{(input, frame): entry} of a manifest (and its journal) made with the same options,
    else {}. An entry's "written" is the output's (size, mtime_ns, ctime_ns) once written."""
    entries = {}
    for input_path, frame, size, mtime, output, stats, written in _rules.load_manifest(
            os.fsencode(path), os.fsencode(options_key)):
        entries[(os.fsdecode(input_path), frame)] = {
            "size": size, "mtime_ns": mtime, "output": os.fsdecode(output), "stats": stats,
            "written": tuple(written)}
    return entries


def _entry_args(key, entry):
    input_path, frame = key
    return (os.fsencode(input_path), frame, entry["size"], entry["mtime_ns"],
            os.fsencode(entry["output"]), list(entry["stats"]), tuple(entry["written"]))


def save_manifest(path, options_key, entries):
    """Writes the manifest through a replacing file and removes its journal."""
    if not _rules.save_manifest(os.fsencode(path), os.fsencode(options_key),
                                [_entry_args(key, entry) for key, entry in entries.items()]):
        raise OSError("cannot write the manifest %s" % path)


def append_journal(path, options_key, key, entry):
    """Records one finished picture in the journal of the manifest at path; False when that
    fails (the next save_manifest records it then)."""
    return _rules.append_journal(os.fsencode(path), os.fsencode(options_key),
                                 _entry_args(key, entry))


def output_state(path):
    """(size, mtime_ns, ctime_ns) of the regular file at path; zeros for anything else."""
    return tuple(_rules.output_state(os.fsencode(path)))


def prepare_output(out_dir, name):
    """Makes the folders of name below out_dir; None, else why the output cannot be written
    inside out_dir (a symbolic link on the way, a file where a folder should be)."""
    error = _rules.prepare_output(os.fsencode(out_dir), os.fsencode(name))
    return None if error is None else _text(error)


def remove_stale_scratch():
    """Removes the private folders that killed runs left in the temporary folder."""
    return _rules.remove_stale_scratch()


class Scratch:
    """A private folder in the temporary folder, locked while in use, so that a run that finds
    it unlocked knows its owner was killed and may remove it."""

    def __init__(self, prefix):
        self._scratch = _rules.Scratch(os.fsencode(prefix))
        self.path = os.fsdecode(self._scratch.path)

    def __enter__(self):
        return self.path

    def __exit__(self, *_):
        self._scratch.remove()


def write_replacing(path, text):
    """Writes the whole text (str or bytes) through a replacing file: whole or not at all."""
    data = text if isinstance(text, bytes) else os.fsencode(text)
    if not _rules.write_replacing(os.fsencode(path), data):
        raise OSError("cannot write %s" % path)


def _text(data):
    return data.decode("utf-8", "surrogateescape")


def one_line(text):
    """A command's error output as one line: the program's prefix and the usage hint dropped."""
    return _text(_rules.one_line(os.fsencode(text)))


def failure_message(status, errors):
    """What failures.tsv says of a command that ended with status (negative: the signal that
    ended it) and wrote errors."""
    return _text(_rules.failure_message(os.fsencode(errors), max(0, -status), max(0, status)))


def progress_line(finished, total, picture, done, message):
    """imbrica-cli batch's line on standard error for a finished picture, with its line end."""
    return _text(_rules.progress_line(finished, total, os.fsencode(picture), done,
                                      os.fsencode(message)))


def progress_end(done, skipped, failed):
    """imbrica-cli batch's last line on standard error."""
    return _text(_rules.progress_end(done, skipped, failed))


def failures_text(failures):
    """failures.tsv of [(input, frame, message)]."""
    return _rules.failures_text([(os.fsencode(given), frame, os.fsencode(message))
                                 for given, frame, message in failures])


def stats_text(pictures):
    """stats.csv of [(input, frame, [(name, value)])] in their order."""
    return _rules.stats_text([(os.fsencode(given), frame, list(stats))
                              for given, frame, stats in pictures])
