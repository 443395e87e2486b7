# SPDX-License-Identifier: GPL-3.0-or-later
"""imbrica-cli batch's own plan and reports (imbrica._batch_rules), for the Dask runner: the
module's keyword options as the command's arguments, and the names decoded, so that the runner
and the batch write the same files byte for byte."""

import os
import shutil
import sysconfig

from imbrica import _batch_rules as _rules

# The extensions a folder walk takes, lower case, without the dot.
PICTURE_EXTENSIONS = frozenset(_rules.picture_extensions())
MANIFEST = os.fsdecode(_rules.MANIFEST)
STATS = os.fsdecode(_rules.STATS)
# The prefix of the private folders of the runner's tasks.
FRAMES_SCRATCH = os.fsdecode(_rules.FRAMES_SCRATCH_PREFIX)
PlanStatus = _rules.PlanStatus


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


def threads_per_picture(jobs):
    """The threads of each picture's computation when jobs pictures run at once here."""
    return _rules.threads_per_picture(jobs)


def gather_inputs(names, skip_folder):
    """[(given, absolute path)]: files as given, folders walked for pictures (the output folder
    left out), each picture once, sorted by absolute path."""
    found = _rules.gather_inputs([os.fsencode(name) for name in names],
                                 os.fsencode(skip_folder or ""))
    return [(os.fsdecode(given), os.fsdecode(path)) for given, path in found]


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


def _text(data):
    return data.decode("utf-8", "surrogateescape")


class Plan:
    """The batch's plan as imbrica-cli batch makes it (its pictures, their outputs, what is up
    to date, the command's arguments, the thread split), then the record of what became of
    each picture and the reports. status, message and unknown_option say why it is not
    planned."""

    def __init__(self, command, out_dir, extension, options, inputs, frames, force):
        self._plan = _rules.plan(command, os.fsencode(out_dir), extension,
                                 [os.fsencode(o) for o in options],
                                 [os.fsencode(i) for i in inputs], frames, force,
                                 os.fsencode(cli_path()))
        self.status = self._plan.status
        self.message = _text(self._plan.message)
        self.unknown_option = _text(self._plan.unknown_option)
        self.pending = self._plan.pending
        self.skipped = self._plan.skipped
        self.total = self._plan.total
        self.jobs = self._plan.jobs
        self.threads = self._plan.threads

    def runs(self, limit):
        """The pending pictures in runs: a clip's consecutive frames, at most limit, every
        other picture alone."""
        return self._plan.runs(limit)

    def work(self, index):
        """(index, args, output name, walk) of a picture, for its task: walk is (clip, frame,
        (command, output base, extension, options)) for a clip's frame, else None."""
        index, args, output, walk = self._plan.work(index)
        if walk is not None:
            clip, frame, (command, base, extension, options) = walk
            walk = (os.fsdecode(clip), frame,
                    (command, os.fsdecode(base), extension, [os.fsdecode(o) for o in options]))
        return index, [os.fsdecode(a) for a in args], os.fsdecode(output), walk

    def name(self, index):
        """The picture as progress lines name it: INPUT, or INPUT frame N."""
        return os.fsdecode(self._plan.name(index))

    def finish(self, index, status, output, errors):
        """What the picture's command gave (status 0 done, above 0 its exit status, below 0 the
        signal that ended it), recorded; (done, the message of a failure, [the warnings of a
        done picture])."""
        done, message, warnings = self._plan.finish(index, status, os.fsencode(output),
                                                    os.fsencode(errors))
        return done, _text(message), [_text(warning) for warning in warnings]

    def failures(self):
        """[(input, frame, message)] of the failed pictures, as failures.tsv lists them."""
        return [(os.fsdecode(given), frame, _text(message))
                for given, frame, message in self._plan.failures()]

    def write_reports(self):
        """The manifest, failures.tsv and, for stats, stats.csv."""
        if not self._plan.write_reports():
            raise OSError(_text(self._plan.message))


def write_clip_run(path, run, folder, options, threads):
    """{index: picture path} of the frames above 0 of a run [(index, frame)] of the clip at
    path that the batch's walk wrote into folder, each loaded by a command into the frame it
    makes of the clip's frame."""
    return {index: os.fsdecode(picture) for index, picture in _rules.write_clip_run(
        os.fsencode(path), list(run), os.fsencode(folder), [os.fsencode(o) for o in options],
        threads)}


def command_args(command, given, output, extension, options, clip_frame):
    """The command's arguments for one picture, as imbrica-cli batch gives them: output is the
    output's name without its extension; clip_frame the frame of a clip, or None."""
    return [os.fsdecode(arg) for arg in _rules.command_args(
        command, extension, [os.fsencode(o) for o in options], os.fsencode(given),
        os.fsencode(output), clip_frame)]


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


def progress_line(finished, total, picture, done, message):
    """imbrica-cli batch's line on standard error for a finished picture, with its line end."""
    return _text(_rules.progress_line(finished, total, os.fsencode(picture), done,
                                      os.fsencode(message)))


def progress_end(done, skipped, failed):
    """imbrica-cli batch's last line on standard error."""
    return _text(_rules.progress_end(done, skipped, failed))
