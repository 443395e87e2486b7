# SPDX-License-Identifier: GPL-3.0-or-later
"""The batch runner of the module decides as imbrica-cli batch does: a folder walk takes the
same files, and the extensions the module names are the ones the command's walk takes."""
import os
import re
import subprocess
import sys

import pytest

from imbrica import _batch, _batch_rules

CLI = os.environ["IMBRICA_CLI"]

# Names the walk must leave: formats the window's chooser does not list, tables, names without
# an extension, hidden names that are all extension.
OTHERS = ["clip.m2ts", "clip.3gp", "photo.jfif", "photo.jxl", "song.mp3", "notes.txt",
          "table.tab", "noext", "dot.", ".jpg", "a.jpg.bak"]

# Extensions the window's "All supported files" lists that a batch once left out.
ONCE_LEFT_OUT = {"jpe", "pbm", "pnm", "pam", "mp4", "m4v", "ts", "mkv", "webm", "heic", "heif",
                 "avif"}


def test_a_folder_walk_takes_what_the_command_takes(tmp_path):
    folder = tmp_path / "in"
    (folder / "sub").mkdir(parents=True)
    names = OTHERS + ["p.%s" % e for e in _batch.PICTURE_EXTENSIONS]
    names += ["sub/Q.%s" % e.upper() for e in _batch.PICTURE_EXTENSIONS]
    for name in names:
        (folder / name).write_bytes(b"not a picture")
    out = tmp_path / "out"

    run = subprocess.run([CLI, "batch", "--do", "stats", "--out-dir", str(out),
                          "--source", "3", "--progress=lines", str(folder)], capture_output=True, text=True)
    assert run.returncode == 1, run.stderr  # every file taken fails to load
    taken = [line.split("\t")[0]
             for line in (out / "failures.tsv").read_text().splitlines()[1:]]

    walked = [given for given, _ in _batch.gather_inputs([str(folder)], str(out))]
    assert walked == taken
    extensions = {os.path.splitext(name)[1][1:].lower() for name in taken}
    assert extensions == set(_batch.PICTURE_EXTENSIONS)
    assert ONCE_LEFT_OUT <= extensions
    assert len(taken) == 2 * len(_batch.PICTURE_EXTENSIONS)


def test_the_manual_and_readme_list_the_extensions_the_walk_takes():
    root = os.path.join(os.path.dirname(__file__), "..", "..")
    expected = list(_batch_rules.picture_extensions())
    for doc in ("packaging/imbrica-cli.1.in", "README.md"):
        with open(os.path.join(root, doc), encoding="utf-8") as f:
            text = f.read()
        start = text.index('"All supported files" filter')
        listed = re.findall(r"\.([a-z0-9]+)\b", text[start:text.index(")", start)])
        assert listed == expected, doc


def test_the_runner_counts_the_cores_the_affinity_mask_allows():
    """A LocalCluster's workers and each picture's threads follow the mask (taskset), which
    os.cpu_count() does not heed."""
    allowed = sorted(os.sched_getaffinity(0))
    code = ("import os; os.sched_setaffinity(0, {%d}); from imbrica import _batch; "
            "print(_batch.usable_cores(), os.cpu_count())" % allowed[0])
    run = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True)
    assert run.stdout.split()[0] == "1"


# Every rule that takes a path refuses one with a NUL, which the system would cut short there.
def plan(**paths):
    given = dict(out_dir=b"out", inputs=[b"in.jpg"], program=CLI.encode())
    given.update(paths)
    return _batch_rules.plan("table", given["out_dir"], "", [], given["inputs"], None, False,
                             given["program"])


NUL_PATH_RULES = {
    "gather_inputs": lambda: _batch_rules.gather_inputs([b"in\x00.jpg"], b""),
    "plan inputs": lambda: plan(inputs=[b"in\x00.jpg"]),
    "plan out_dir": lambda: plan(out_dir=b"out\x00"),
    "plan program": lambda: plan(program=b"imbrica\x00-cli"),
    "write_clip_run": lambda: _batch_rules.write_clip_run(
        b"in.avi", [(0, 1)], b"frames\x00", [], 1),
    "prepare_output": lambda: _batch_rules.prepare_output(b"out", b"a\x00.tab"),
    "command_args": lambda: _batch_rules.command_args("table", "tab", [], b"in.jpg",
                                                      b"out\x00.tab", None),
}


@pytest.mark.parametrize("rule", sorted(NUL_PATH_RULES))
def test_a_path_with_a_nul_is_a_value_error(tmp_path, monkeypatch, rule):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError, match="must not contain a NUL character"):
        NUL_PATH_RULES[rule]()
    assert os.listdir(tmp_path) == []


# The same mistakes given to imbrica-cli batch --do table and to the Dask runner: the batch's
# arguments, and the runner's keywords beside inputs={picture} and out_dir={out}.
SAME_MISTAKES = {
    "no output folder": (["{picture}"], {"out_dir": None}),
    "not a table format": (["--out-dir", "{out}", "--ext", "xls", "{picture}"], {"ext": "xls"}),
    "frames and a frame": (["--out-dir", "{out}", "--frames", "1:3", "--frame", "0", "{picture}"],
                           {"frames": "1:3", "frame": 0}),
    "frames backwards": (["--out-dir", "{out}", "--frames", "3:1", "{picture}"],
                         {"frames": "3:1"}),
    "frames as a tuple backwards": (["--out-dir", "{out}", "--frames", "3:1:1", "{picture}"],
                                    {"frames": (3, 1, 1)}),
    "no picture": (["--out-dir", "{out}", "{empty}"], {"inputs": "{empty}"}),
}


@pytest.mark.parametrize("mistake", sorted(SAME_MISTAKES))
def test_the_runner_refuses_what_the_batch_refuses_in_its_words(tmp_path, mistake):
    pytest.importorskip("dask.distributed")
    from imbrica import distributed

    (tmp_path / "empty").mkdir()
    (tmp_path / "a.ppm").write_bytes(b"P6\n2 2\n255\n" + bytes(12))
    places = {"out": str(tmp_path / "out"), "empty": str(tmp_path / "empty"),
              "picture": str(tmp_path / "a.ppm")}
    args, keywords = SAME_MISTAKES[mistake]
    batch = subprocess.run([CLI, "batch", "--do", "table", *(a.format(**places) for a in args)],
                           capture_output=True, text=True)
    assert batch.returncode == 2, batch.stderr
    keywords = dict({"inputs": "{picture}", "out_dir": "{out}"}, **keywords)
    inputs = keywords.pop("inputs").format(**places)
    if keywords["out_dir"] is not None:
        keywords["out_dir"] = keywords["out_dir"].format(**places)
    with pytest.raises(ValueError) as refused:
        distributed.run([inputs], do="table", **keywords)
    assert str(refused.value) == batch.stderr.splitlines()[0]
    assert not os.path.exists(places["out"])
