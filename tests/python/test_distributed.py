# SPDX-License-Identifier: GPL-3.0-or-later
"""The Dask runner against imbrica-cli batch on a corpus made here: the same files byte for
byte (outputs, manifest, failures.tsv, stats.csv), on a LocalCluster of two worker processes,
also when a worker dies in the middle of a picture."""
import logging
import os
import re
import stat
import subprocess

import pytest

distributed_dask = pytest.importorskip("dask.distributed")
from imbrica import distributed  # noqa: E402

CLI = os.environ["IMBRICA_CLI"]
ROWS = {3: (100, 60), 9: (128, 100)}
ROW_ARGS = ["--row", "3:100:60", "--row", "9:128:100"]


def ppm(width, height, seed):
    pixels = bytes((x * 37 + y * 11 + seed * c * 53) % 256
                   for y in range(height) for x in range(width) for c in range(1, 4))
    return b"P6\n%d %d\n255\n" % (width, height) + pixels


@pytest.fixture(scope="module")
def corpus(tmp_path_factory):
    """Stills in nested folders, a clip of six frames, a truncated JPEG."""
    root = tmp_path_factory.mktemp("work")
    (root / "corpus" / "a" / "deep").mkdir(parents=True)
    (root / "corpus" / "b").mkdir()
    (root / "corpus" / "a" / "one.ppm").write_bytes(ppm(7, 5, 1))
    (root / "corpus" / "a" / "deep" / "two.ppm").write_bytes(ppm(4, 9, 2))
    (root / "corpus" / "b" / "victim.ppm").write_bytes(ppm(6, 6, 3))
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=32x24:rate=25", "-frames:v", "6", "-q:v", "2",
                    str(root / "corpus" / "b" / "clip.mpg")], check=True)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=40x30", "-frames:v", "1", str(root / "whole.jpg")], check=True)
    whole = (root / "whole.jpg").read_bytes()
    (root / "corpus" / "a" / "cut.jpg").write_bytes(whole[:80])
    return root


@pytest.fixture(scope="module")
def client():
    cluster = distributed_dask.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                            dashboard_address=":0",
                                            silence_logs=logging.ERROR)
    with cluster, distributed_dask.Client(cluster) as client:
        yield client


def tree(folder):
    """{relative name: bytes} of every file below folder; the times at which the outputs were
    written, which the manifest records, as 0."""
    files = {}
    for where, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(where, name)
            files[os.path.relpath(path, folder)] = open(path, "rb").read()
    if distributed._batch.MANIFEST in files:
        files[distributed._batch.MANIFEST] = re.sub(
            rb'("output_[cm]time_ns": )\d+', rb"\g<1>0", files[distributed._batch.MANIFEST])
    return files


def cli_batch(corpus, out, *args):
    run = subprocess.run([CLI, "batch", "--out-dir", out, "--progress=lines", *args, "corpus"],
                         cwd=corpus, capture_output=True, text=True)
    assert run.returncode == 1, run.stderr  # the truncated picture fails
    return tree(corpus / out)


CASES = [
    ("table", {"rows": ROWS}, ROW_ARGS),
    ("table", {"rows": ROWS, "ext": "csv"}, ROW_ARGS + ["--ext", "csv"]),
    ("render", {"view": "upper", "source": 2, "threshold": 90, "block": (2, 3)},
     ["--view", "upper", "--source", "2", "--threshold", "90", "--block-height", "2",
      "--block-width", "3"]),
    ("stats", {"threshold": 90, "source": 3}, ["--threshold", "90", "--source", "3"]),
    ("sweep", {"source": 3, "block": (3, 2), "all_shifts": True},
     ["--source", "3", "--block-height", "3", "--block-width", "2", "--all-shifts"]),
]


@pytest.mark.parametrize("do,options,args", CASES, ids=lambda c: str(c)[:24])
def test_same_files_as_the_cli_batch(corpus, client, monkeypatch, do, options, args):
    monkeypatch.chdir(corpus)
    name = "%s-%d" % (do, abs(hash(str(options))))
    expected = cli_batch(corpus, "cli-" + name, "--do", do, "--frames", "1:6:2", *args)
    report = distributed.run(["corpus"], do=do, out_dir="dask-" + name, client=client,
                             frames="1:6:2", **options)
    assert tree(corpus / ("dask-" + name)) == expected
    # three stills and frames 1, 3, 5 of the clip; the truncated picture fails
    assert (report.done, report.skipped) == (6, 0)
    assert [(i, f) for i, f, _ in report.failed] == [("corpus/a/cut.jpg", 0)]
    assert report.failed[0][2] in expected["failures.tsv"].decode()
    if do == "stats":
        header = expected["stats.csv"].decode().split("\n")[0].split(",")
        assert list(report.stats.columns) == header and len(report.stats) == 6
        assert list(report.stats["frame"]) == [0, 0, 1, 3, 5, 0]
    else:
        assert report.stats is None

    again = distributed.run(["corpus"], do=do, out_dir="dask-" + name, client=client,
                            frames="1:6:2", **options)
    assert (again.done, again.skipped, len(again.failed)) == (0, 6, 1)
    assert tree(corpus / ("dask-" + name)) == expected


def test_a_worker_killed_mid_picture_loses_nothing(corpus, monkeypatch, tmp_path):
    # The first run of the command on victim.ppm kills the worker process that started it.
    marker = tmp_path / "killed"
    wrapper = tmp_path / "imbrica-cli"
    wrapper.write_text('#!/bin/sh\ncase "$*" in *victim.ppm*)\n'
                       '  if mkdir "%s" 2>/dev/null; then kill -9 $PPID; sleep 5; exit 3; fi;;\n'
                       'esac\nexec "%s" "$@"\n' % (marker, CLI))
    wrapper.chmod(wrapper.stat().st_mode | stat.S_IXUSR)
    monkeypatch.setenv("IMBRICA_CLI", str(wrapper))
    monkeypatch.chdir(corpus)
    expected = cli_batch(corpus, "cli-killed", "--do", "table", *ROW_ARGS)
    cluster = distributed_dask.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                            dashboard_address=":0", silence_logs=logging.CRITICAL)
    with cluster, distributed_dask.Client(cluster) as client:
        report = distributed.run(["corpus"], do="table", out_dir="dask-killed", client=client,
                                 rows=ROWS)
    assert marker.is_dir()
    assert tree(corpus / "dask-killed") == expected
    assert (report.done, report.skipped, len(report.failed)) == (4, 0, 1)


def test_usage_errors_come_before_any_work(corpus, client, tmp_path):
    with pytest.raises(ValueError, match="--row"):
        distributed.run([str(corpus / "corpus")], do="table", out_dir=str(tmp_path / "o"),
                        client=client, rows={12: (1, 2)})
    with pytest.raises(ValueError, match="not in"):
        distributed.run([str(corpus / "corpus")], do="mosaic", out_dir=str(tmp_path / "o"))
    # A keyword the command has no option for, named as Python names one; paths of any kind.
    with pytest.raises(TypeError, match=r"^run\(\) got an unexpected keyword argument "
                                        r"'treshold': imbrica-cli table has no --treshold$"):
        distributed.run(corpus / "corpus", do="table", out_dir=os.fsencode(tmp_path / "o"),
                        client=client, rows=ROWS, treshold=100)
    assert not (tmp_path / "o").exists()


def test_an_output_over_an_input_is_refused_before_any_work(tmp_path):
    photo = tmp_path / "photo.ppm"
    photo.write_bytes(ppm(4, 3, 1))
    original = photo.read_bytes()
    with pytest.raises(ValueError, match="batch: The output is the input file: .*photo.ppm"):
        distributed.run([str(photo)], do="render", out_dir=str(tmp_path), format="ppm",
                        force=True)
    assert photo.read_bytes() == original
    assert sorted(os.listdir(tmp_path)) == ["photo.ppm"]


def test_accept_damaged_reaches_every_picture(client, tmp_path):
    """A photograph cut short fails as damaged, as imbrica-cli batch lists it, unless
    accept_damaged=True, which the runner hands on to each picture's command, and which then
    warns of the damage taken."""
    (tmp_path / "in").mkdir()
    with open(os.environ["IMBRICA_SAMPLE_PICTURE"], "rb") as photo:
        (tmp_path / "in" / "cut.jpg").write_bytes(photo.read()[:30000])
    (tmp_path / "in" / "whole.ppm").write_bytes(ppm(7, 5, 1))
    refused = distributed.run([str(tmp_path / "in")], do="stats", out_dir=str(tmp_path / "no"),
                              client=client, source=3)
    assert refused.done == 1
    assert [(os.path.basename(i), f) for i, f, _ in refused.failed] == [("cut.jpg", 0)]
    assert "cut.jpg is damaged: " in refused.failed[0][2]
    with pytest.warns(RuntimeWarning) as said:
        taken = distributed.run([str(tmp_path / "in")], do="stats",
                                out_dir=str(tmp_path / "yes"), client=client, source=3,
                                accept_damaged=True)
    assert (taken.done, taken.failed) == (2, [])
    # The damage taken is a warning naming the picture, as imbrica-cli batch writes it.
    cut = str(tmp_path / "in" / "cut.jpg")
    assert [str(w.message) for w in said if "damaged" in str(w.message)] == [
        cut + ": The picture in " + cut + " is damaged: overread 5; EOI missing, emulating."]


def test_progress_lines_and_callback_follow_the_pictures(corpus, client, monkeypatch, capsys):
    monkeypatch.chdir(corpus)
    run = subprocess.run([CLI, "batch", "--out-dir", "cli-progress", "--progress=lines",
                          "--do", "table", "--frames", "1:6:2", *ROW_ARGS, "corpus"],
                         cwd=corpus, capture_output=True, text=True)
    expected = run.stderr.splitlines()
    calls = []
    report = distributed.run(["corpus"], do="table", out_dir="dask-progress", client=client,
                             frames="1:6:2", rows=ROWS, progress=True,
                             callback=lambda *counts: calls.append(counts))
    lines = capsys.readouterr().err.splitlines()
    # The same lines, in the order the pictures finished: numbered 1 to 7, the failure's reason
    # as the batch words it, and the same last line.
    assert [line.split("] ", 1)[0] for line in lines[:-1]] == ["[%d/7" % i for i in range(1, 8)]
    assert (sorted(line.split("] ", 1)[1] for line in lines[:-1]) ==
            sorted(line.split("] ", 1)[1] for line in expected[:-1]))
    assert lines[-1] == expected[-1] == "6 done, 0 skipped, 1 failed"
    assert "corpus/b/clip.mpg frame 3" in "\n".join(lines)
    # One call a picture, the counts growing to the total.
    assert len(calls) == 7 and calls[-1] == (6, 0, 1, 7)
    assert all(done + failed == i + 1 for i, (done, _, failed, _) in enumerate(calls))
    # The failures as (input, frame, message), as the batch's failures.tsv lists them.
    listed = (corpus / "cli-progress" / "failures.tsv").read_text().splitlines()[1:]
    assert report.failed == [(i, int(f), m) for i, f, m in (line.split("\t") for line in listed)]
    assert "damaged" in report.failed[0][2]

    again = distributed.run(["corpus"], do="table", out_dir="dask-progress", client=client,
                            frames="1:6:2", rows=ROWS, progress=True,
                            callback=lambda *counts: calls.append(counts))
    assert capsys.readouterr().err.splitlines()[-1] == "0 done, 6 skipped, 1 failed"
    assert calls[-1] == (0, 6, 1, 7) and again.skipped == 6
