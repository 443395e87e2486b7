# SPDX-License-Identifier: GPL-3.0-or-later
"""The Dask runner when things go wrong around it: a script without a main guard, an output
folder a worker cannot see, a scheduler that stops mid-run or has no workers, and file names
that are not text; failures.tsv read back by csv and pandas."""
import contextlib
import csv
import logging
import os
import re
import stat
import subprocess
import sys
import time

import pytest

distributed_dask = pytest.importorskip("dask.distributed")
pandas = pytest.importorskip("pandas")
from imbrica import distributed  # noqa: E402

CLI = os.environ["IMBRICA_CLI"]
ROWS = {3: (100, 60), 9: (128, 100)}


def ppm(width, height, seed):
    pixels = bytes((x * 37 + y * 11 + seed * c * 53) % 256
                   for y in range(height) for x in range(width) for c in range(1, 4))
    return b"P6\n%d %d\n255\n" % (width, height) + pixels


def unescaped(field):
    """A field of failures.tsv back to the name it stands for."""
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m[1], m[1]), field)


def test_a_script_without_a_main_guard_runs_on_its_own_cluster(tmp_path):
    (tmp_path / "in").mkdir()
    for seed in range(3):
        (tmp_path / "in" / ("p%d.ppm" % seed)).write_bytes(ppm(5, 4, seed))
    script = tmp_path / "script.py"
    script.write_text("from imbrica import distributed\n"
                      "report = distributed.run(['in'], do='table', out_dir='out', rows=%r)\n"
                      "print(report.done, report.skipped, len(report.failed))\n" % ROWS)
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(
        os.path.abspath(p) for p in sys.path if p))
    run = subprocess.run([sys.executable, str(script)], cwd=tmp_path, env=environment,
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr[-2000:]
    assert run.stdout.split() == ["3", "0", "0"]
    assert sorted(os.listdir(tmp_path / "out")) == [".imbrica-batch.json", "failures.tsv",
                                                    "p0.tab", "p1.tab", "p2.tab"]


def test_a_worker_that_cannot_see_the_output_folder_fails_its_pictures(tmp_path):
    picture = tmp_path / "a.ppm"
    picture.write_bytes(ppm(5, 4, 1))
    missing = tmp_path / "not-here"
    work = [(0, ["table", "--", str(picture), str(missing / "a.tab")], "a.tab", None)]
    results = distributed._make_pictures(work, str(missing), str(tmp_path), 1)
    assert len(results) == 1
    index, status, _, errors = results[0]
    assert (index, status) == (0, 1)
    assert "the output folder %s cannot be seen from the Dask worker" % missing in errors
    assert not missing.exists()


def test_a_relative_output_folder_is_the_callers(tmp_path, monkeypatch):
    (tmp_path / "in").mkdir()
    (tmp_path / "in" / "a.ppm").write_bytes(ppm(5, 4, 1))
    (tmp_path / "elsewhere").mkdir()
    cluster = distributed_dask.LocalCluster(n_workers=1, threads_per_worker=1, processes=True,
                                            dashboard_address=":0", silence_logs=logging.ERROR)
    with cluster, distributed_dask.Client(cluster) as client:
        monkeypatch.chdir(tmp_path / "elsewhere")
        report = distributed.run([str(tmp_path / "in")], do="table", out_dir="rel",
                                 client=client, rows=ROWS)
    assert (report.done, len(report.failed)) == (1, 0)
    assert (tmp_path / "elsewhere" / "rel" / "a.tab").is_file()


def test_a_scheduler_without_workers_times_out_with_a_message(tmp_path):
    (tmp_path / "a.ppm").write_bytes(ppm(5, 4, 1))
    cluster = distributed_dask.LocalCluster(n_workers=0, processes=False, dashboard_address=":0",
                                            silence_logs=logging.ERROR)
    with cluster, distributed_dask.Client(cluster) as client:
        with pytest.raises(TimeoutError, match="no Dask worker joined the scheduler"):
            distributed.run([str(tmp_path / "a.ppm")], do="table", out_dir=str(tmp_path / "o"),
                            client=client, worker_timeout=0.5, rows=ROWS)


@contextlib.contextmanager
def processes_cluster(tmp_path, before_p1, *worker_options):
    """A scheduler and one worker of one thread, in processes of their own: the scheduler's
    file. The worker's command on p1.ppm first runs the shell's before_p1 (%(scheduler)d: the
    scheduler's process)."""
    address_file = tmp_path / "scheduler.json"
    processes = [subprocess.Popen(
        [sys.executable, "-m", "distributed.cli.dask_scheduler", "--port", "0",
         "--dashboard-address", ":0", "--scheduler-file", str(address_file)],
        stderr=subprocess.DEVNULL)]
    wrapper = tmp_path / "imbrica-cli"
    wrapper.write_text('#!/bin/sh\ncase "$*" in *p1.ppm*) %s;; esac\nexec "%s" "$@"\n'
                       % (before_p1 % {"scheduler": processes[0].pid}, CLI))
    wrapper.chmod(wrapper.stat().st_mode | stat.S_IXUSR)
    try:
        for _ in range(600):
            if address_file.exists():
                break
            time.sleep(0.05)
        processes.append(subprocess.Popen(
            [sys.executable, "-m", "distributed.cli.dask_worker", "--nthreads", "1",
             "--no-dashboard", *worker_options, "--scheduler-file", str(address_file)],
            env=dict(os.environ, IMBRICA_CLI=str(wrapper)), stderr=subprocess.DEVNULL))
        yield address_file
    finally:
        for process in processes:
            process.kill()
            process.wait()


@pytest.fixture
def doomed_scheduler(tmp_path):
    """The worker's command on p1.ppm stops the scheduler and then waits for its end."""
    with processes_cluster(tmp_path, "kill -9 %(scheduler)d; sleep 3") as address_file:
        yield address_file


@pytest.fixture
def doomed_worker(tmp_path):
    """The worker (without a nanny to start another) is killed by its command on p1.ppm."""
    with processes_cluster(tmp_path, "kill -9 $PPID; sleep 3", "--no-nanny") as address_file:
        yield address_file


def four_pictures(tmp_path):
    (tmp_path / "in").mkdir()
    for seed in range(4):
        (tmp_path / "in" / ("p%d.ppm" % seed)).write_bytes(ppm(5, 4, seed))


def test_a_lost_scheduler_is_named_with_the_pictures_not_done(tmp_path, doomed_scheduler):
    four_pictures(tmp_path)
    client = distributed_dask.Client(scheduler_file=str(doomed_scheduler), timeout=30)
    try:
        client.wait_for_workers(1, timeout=60)
        with pytest.warns(RuntimeWarning, match="the Dask scheduler was lost: .* not done"):
            report = distributed.run([str(tmp_path / "in")], do="table",
                                     out_dir=str(tmp_path / "out"), client=client, rows=ROWS)
    finally:
        # A client whose scheduler is gone may take its time to close; that is no finding.
        with contextlib.suppress(TimeoutError):
            client.close(timeout=5)
    # p0 done or lost, p1 lost in the middle, p2 and p3 never started: none failed otherwise.
    lost = [given for given, _, message in report.failed
            if message == distributed.SCHEDULER_LOST]
    assert len(lost) == len(report.failed)
    assert {str(tmp_path / "in" / ("p%d.ppm" % i)) for i in (1, 2, 3)} <= set(lost)
    assert report.done + len(report.failed) == 4
    rows = (tmp_path / "out" / "failures.tsv").read_text().splitlines()[1:]
    assert sorted(row.split("\t")[0] for row in rows) == sorted(lost)


def test_a_cluster_left_without_workers_mid_run_gives_up_on_what_is_left(tmp_path,
                                                                         doomed_worker):
    four_pictures(tmp_path)
    with distributed_dask.Client(scheduler_file=str(doomed_worker), timeout=30) as client:
        client.wait_for_workers(1, timeout=60)
        with pytest.warns(RuntimeWarning, match="no Dask worker for 1 s: [1-4] pictures not done"):
            report = distributed.run([str(tmp_path / "in")], do="table",
                                     out_dir=str(tmp_path / "out"), client=client,
                                     worker_timeout=1, rows=ROWS)
    # p1's worker died in the middle of it; nothing came after it to run the rest.
    assert {message for _, _, message in report.failed} == {"not done: no Dask worker for 1 s"}
    assert str(tmp_path / "in" / "p1.ppm") in [given for given, _, _ in report.failed]
    assert report.done + len(report.failed) == 4
    rows = (tmp_path / "out" / "failures.tsv").read_text().splitlines()[1:]
    assert len(rows) == len(report.failed)


def test_names_that_are_not_text_survive_to_the_reports(tmp_path):
    folder = os.path.join(os.fsencode(tmp_path), b"in")
    os.mkdir(folder)
    names = [b"caf\xe9.ppm", b"tab\there.ppm", b"line\nbreak.ppm", b"back\\slash.ppm"]
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(ppm(5, 4, 1))
    for name in names:
        with open(os.path.join(folder, b"broken-" + name), "wb") as f:
            f.write(b"not a picture")
    cluster = distributed_dask.LocalCluster(n_workers=1, threads_per_worker=1, processes=False,
                                            dashboard_address=":0", silence_logs=logging.ERROR)
    with cluster, distributed_dask.Client(cluster) as client:
        report = distributed.run([os.fsdecode(folder)], do="stats", out_dir=str(tmp_path / "o"),
                                 client=client, source=3)
    broken = sorted(os.path.join(folder, b"broken-" + name) for name in names)
    assert sorted(os.fsencode(given) for given, _, _ in report.failed) == broken
    assert sorted(os.fsencode(given) for given in report.stats["input"]) == sorted(
        os.path.join(folder, name) for name in names)

    # failures.tsv: one row per failure for csv and for pandas, every name recoverable.
    path = tmp_path / "o" / "failures.tsv"
    with open(path, newline="", encoding="utf-8", errors="surrogateescape") as f:
        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    assert rows[0] == ["input", "frame", "message"]
    assert sorted(os.fsencode(unescaped(row[0])) for row in rows[1:]) == broken
    assert all(len(row) == 3 for row in rows)
    table = pandas.read_csv(path, sep="\t", quoting=csv.QUOTE_NONE, dtype=str,
                            keep_default_na=False, encoding_errors="surrogateescape")
    assert list(table.columns) == ["input", "frame", "message"]
    assert sorted(os.fsencode(unescaped(name)) for name in table["input"]) == broken
