# SPDX-License-Identifier: GPL-3.0-or-later
"""A batch over a Dask cluster: the pictures of imbrica-cli batch, each made by the command on
whichever worker Dask picks, the same files, manifest, skipping and reports as the batch.

    from imbrica import distributed
    report = distributed.run(["corpus/"], do="table", out_dir="out", rows={3: (100, 60)})

out_dir must be a folder every worker reaches (local, or a shared filesystem); a relative one
is taken from the caller's working folder. client is a dask.distributed.Client; None makes a
LocalCluster for the call whose workers are threads of this process (each task's work is done
by a process of its own anyway), so a script needs no `if __name__ == "__main__":` guard. Each
task runs imbrica-cli on one picture (or a few frames of a clip), which writes its output
through its own replacing file, so a worker that dies mid-task leaves no partial file and Dask
runs the task again elsewhere."""

import asyncio
import os
import subprocess
import sys
import time
import warnings
from concurrent.futures import CancelledError

from imbrica import _batch

FRAMES_PER_TASK = 8
RETRIES = 2
# How long run() waits for a worker, when the cluster has none, before it gives up.
WORKER_TIMEOUT = 60.0
# How often run() looks at the cluster while it waits for results.
_POLL_SECONDS = 1.0
SCHEDULER_LOST = "not done: the Dask scheduler was lost"


class Report:
    """done, skipped: counts; failed: [(input, frame, message)]; stats: a pandas DataFrame
    with the columns of stats.csv for do="stats", else None."""

    def __init__(self, done, skipped, failed, stats=None):
        self.done, self.skipped, self.failed, self.stats = done, skipped, failed, stats

    def __repr__(self):
        return "Report(done=%d, skipped=%d, failed=%d)" % (self.done, self.skipped,
                                                          len(self.failed))


_cleaned_scratch = False


def _worker_address():
    from dask.distributed import get_worker

    try:
        return get_worker().address
    except ValueError:  # not on a worker
        return ""


def _make_pictures(work, out_dir, cwd, host_threads):
    """One task's work on a worker: [(index, exit status, output, errors)]. host_threads:
    {host: worker threads there}, or the threads of each picture's computation."""
    global _cleaned_scratch

    address = _worker_address()
    if not os.path.isdir(out_dir):
        # Never made here: a folder of this worker's own would hide the outputs from the
        # caller.
        error = ("imbrica-cli: the output folder %s cannot be seen from the Dask worker %s"
                 % (out_dir, address or "here"))
        return [(index, 1, "", error) for index, *_ in work]
    if isinstance(host_threads, int):
        threads = host_threads
    else:
        host = address.split("://")[-1].rsplit(":", 1)[0]
        threads = _batch.threads_per_picture(host_threads.get(host, 1))
    if not _cleaned_scratch:
        _cleaned_scratch = True
        _batch.remove_stale_scratch()
    cli = _batch.cli_path()
    environment = dict(os.environ, IMBRICA_THREADS=str(threads))
    folder = cwd if os.path.isdir(cwd) else None
    results = []
    with _batch.Scratch(_batch.FRAMES_SCRATCH) as scratch:
        pictures = _clip_pictures(work, scratch, threads)
        for index, args, output_name, walk in work:
            if index in pictures:
                # The frame as a picture of its own: the command's arguments for a still.
                do, output, extension, options = walk[2]
                args = _batch.command_args(do, pictures[index], output, extension, options,
                                           None)
            error = _batch.prepare_output(out_dir, output_name) if output_name else None
            if error:
                results.append((index, 1, "", "imbrica-cli: " + error))
                continue
            run = subprocess.run([cli, *args], cwd=folder, env=environment, capture_output=True)
            results.append((index, run.returncode, run.stdout.decode("utf-8", "surrogateescape"),
                            run.stderr.decode("utf-8", "surrogateescape")))
            if index in pictures:
                os.remove(pictures[index])
    return results


def _clip_pictures(work, scratch, threads):
    """{index: picture path} of the task's clip frames that the batch's walk wrote: each clip
    decoded once, walking forward, as imbrica-cli batch does; a frame it cannot give is left to
    the command on the clip."""
    by_clip = {}
    for index, _, _, walk in work:
        if walk is not None:
            by_clip.setdefault(walk[0], []).append((index, walk[1], walk[2][3]))
    pictures = {}
    for path, items in by_clip.items():
        pictures.update(_batch.write_clip_run(path, [(index, frame) for index, frame, _ in items],
                                              scratch, items[0][2], threads))
    return pictures


def _keyword_of(option, keywords):
    """The keyword of run() that gave the command's option, or None."""
    for keyword in keywords:
        if option == _batch.option_name(keyword) or (
                keyword in ("block", "shift") and option.startswith("--%s-" % keyword)):
            return keyword
    return None


def _frames_text(frames):
    """A frames= tuple (first, end or None, step) as the --frames text it stands for."""
    if frames is None or isinstance(frames, (str, bytes)):
        return os.fsdecode(frames) if frames is not None else None
    first, end, step = frames
    return "%d:%s:%d" % (first, "" if end is None else end, step)


def _plan(inputs, do, out_dir, frames, force, options):
    """The batch's plan, made by imbrica-cli batch's own code; ValueError for a usage error
    (TypeError for a keyword the command has no option for), OSError when the output folder
    or its manifest cannot be written."""
    if isinstance(inputs, (str, bytes, os.PathLike)):
        inputs = [inputs]
    extension = options.pop("ext", None) or (options.pop("format", None) if do == "render"
                                             else None)
    plan = _batch.Plan(do, out_dir, extension or "", _batch.command_options(options),
                       [os.fspath(i) for i in inputs], _frames_text(frames), force)
    if plan.status == _batch.PlanStatus.USAGE_ERROR:
        keyword = plan.unknown_option and _keyword_of(plan.unknown_option, options)
        if keyword:
            raise TypeError("run() got an unexpected keyword argument %r: imbrica-cli %s "
                            "has no %s" % (keyword, do, plan.unknown_option))
        raise ValueError(plan.message)
    if plan.status == _batch.PlanStatus.FAILED:
        raise OSError(plan.message)
    return plan


def _host_threads(client):
    """{host: worker threads there}: each picture's computation takes its share of the cores
    of the host it runs on."""
    per_host = {}
    for info in client.scheduler_info().get("workers", {}).values():
        host = info.get("host", "")
        per_host[host] = per_host.get(host, 0) + int(info.get("nthreads", 1))
    return per_host


def run(inputs, do="table", out_dir=None, client=None, frames=None, force=False,
        worker_timeout=WORKER_TIMEOUT, progress=False, callback=None, **options):
    """Runs do ("table", "render", "stats" or "sweep") over inputs (files and folders, each a
    str, bytes or os.PathLike, or one of them alone) into out_dir;
    options as the module's functions take them (rows=..., bins=..., block=(h, w), ...), plus
    ext= (tab, csv, arff) for tables or format= (png, ppm, pgm) for pictures. frames: "A:B",
    "A:B:STEP", "A:" or a (first, end, step) tuple: each clip as one picture per frame.
    worker_timeout: the seconds to wait for a worker while the cluster has none; then
    TimeoutError before any work, or the pictures left listed as failed. A lost scheduler
    leaves the pictures it had not done listed as failed ("not done: the Dask scheduler was
    lost"), with a RuntimeWarning. A picture done with a warning of its command (an empty
    K-means bin, the damage of a picture taken with accept_damaged=True) gives a RuntimeWarning
    "INPUT: WARNING".

    progress=True writes imbrica-cli batch --progress=lines's lines to sys.stderr: "[3/10]
    INPUT" (or "INPUT frame N") as each picture to make finishes, "[4/10] INPUT failed:
    MESSAGE", and "N done, M skipped, K failed" at the end. callback, when given, is called as
    callback(done, skipped, failed, total) each time a picture finishes, in the caller's
    thread; total counts every picture, the skipped ones too, so the counts reach it at the
    end.

    Returns a Report, whose failed lists (input, frame, message), the message as failures.tsv
    and imbrica-cli batch give it; raises ValueError for options the
    command refuses and for an output that would be one of the inputs (a hard or symbolic
    link to it counts), and TypeError for a keyword the command has no option for."""
    # The caller's folder: a worker's own working folder is nothing to the caller.
    out_dir = os.fsdecode(os.path.abspath(os.fspath(out_dir))) if out_dir else ""
    plan = _plan(inputs, do, out_dir, frames, force, options)
    pending = plan.pending
    counts = {"done": 0, "failed": 0}

    def finish(index, status, output, errors):
        done, message, said = plan.finish(index, status, output, errors)
        counts["done" if done else "failed"] += 1
        if progress:
            sys.stderr.write(_batch.progress_line(counts["done"] + counts["failed"], len(pending),
                                                  plan.name(index), done, message))
            sys.stderr.flush()
        for warning in said:
            # What the command warned of stays with the picture it was done for.
            warnings.warn("%s: %s" % (plan.name(index), warning), RuntimeWarning, stacklevel=2)
        if callback is not None:
            callback(counts["done"], plan.skipped, counts["failed"], plan.total)

    if pending:
        _run_tasks(client, plan, out_dir, finish, worker_timeout)
    plan.write_reports()
    failed = plan.failures()
    if progress:
        sys.stderr.write(_batch.progress_end(len(pending) - len(failed), plan.skipped,
                                             len(failed)))
        sys.stderr.flush()
    stats = _read_stats(out_dir) if do == "stats" else None
    return Report(len(pending) - len(failed), plan.skipped, failed, stats)


def _run_tasks(client, plan, out_dir, finish, worker_timeout):
    from dask.distributed import Client, LocalCluster

    own = None
    if client is None:
        # Threads of this process: each picture is a process of its own anyway, and no
        # process is spawned that would import the caller's script again.
        cluster = LocalCluster(n_workers=plan.jobs, threads_per_worker=1, processes=False,
                               dashboard_address=":0")
        own = (cluster, Client(cluster))
        client = own[1]
    try:
        _wait_for_a_worker(client, worker_timeout)
        # A worker of one thread on each core: the batch's own split.
        host_threads = plan.threads if own else _host_threads(client)
        cwd = os.getcwd()
        futures = {}
        for run in plan.runs(FRAMES_PER_TASK):
            work = [plan.work(index) for index in run]
            future = client.submit(_make_pictures, work, out_dir, cwd, host_threads, pure=False,
                                   retries=RETRIES)
            futures[future] = run
        _gather(client, futures, plan.name, finish, worker_timeout)
    finally:
        if own:
            own[1].close()
            own[0].close()


def _wait_for_a_worker(client, timeout):
    try:
        client.wait_for_workers(1, timeout=timeout)
    except TimeoutError:
        raise TimeoutError("no Dask worker joined the scheduler at %s within %g s"
                           % (client.scheduler.address, timeout)) from None


def _connected(client):
    return client.status in ("running", "newly-created")


def _workers(client):
    try:
        return len(client.scheduler_info().get("workers", {}))
    except Exception:  # the scheduler is not reachable
        return 0


def _gather(client, futures, name, finish, worker_timeout):
    """Takes each task's results as it finishes; a task lost with the scheduler, or left when
    no worker has been there for worker_timeout seconds, fails its pictures with a message."""
    from dask.distributed import wait

    waiting = set(futures)
    alone_since = None
    lost = []
    while waiting:
        finished = False
        try:
            done, waiting = wait(list(waiting), timeout=_POLL_SECONDS,
                                 return_when="FIRST_COMPLETED")
        except TimeoutError:
            done = set()
        except (CancelledError, asyncio.CancelledError):
            # Tasks cancelled, the scheduler's with it gone: each is taken as it stands.
            done = {future for future in waiting if future.done()}
            waiting -= done
        if not _connected(client):
            # Reconnecting or closed: the tasks the scheduler held are gone with it.
            done, waiting = done | waiting, set()
        for future in done:
            if future.status in ("lost", "pending") and _connected(client):
                # Its result was held by a worker that has died since: the scheduler computes
                # it again, so it is waited for again.
                waiting.add(future)
                continue
            group = futures[future]
            results, error, unreachable = None, None, False
            if future.status == "finished":
                try:
                    # Not waited for longer: a result whose only copy was on a worker that
                    # has died since is made again only when a worker is there to make it.
                    results = future.result(timeout=_POLL_SECONDS)
                except (TimeoutError, asyncio.TimeoutError):
                    if _connected(client):
                        waiting.add(future)
                        continue
                    unreachable = True
                except OSError:  # the connection closed as the result was fetched
                    unreachable = True
                except Exception as fetch:
                    error = fetch
            elif future.status == "error":
                error = future.exception()
            if results is not None:
                for result in results:
                    finish(*result)
            elif unreachable or future.status == "cancelled" or not _connected(client):
                lost += group
                for index in group:
                    finish(index, 1, "", SCHEDULER_LOST)
            else:  # the task's worker died too often, or it raised
                for index in group:
                    finish(index, 1, "", "the task failed: %s: %s"
                           % (type(error).__name__, error))
            future.release()
            finished = True
        if not finished and waiting and _workers(client) == 0:
            alone_since = alone_since or time.monotonic()
            if time.monotonic() - alone_since > worker_timeout:
                for future in waiting:
                    for index in futures[future]:
                        finish(index, 1, "", "not done: no Dask worker for %g s" % worker_timeout)
                    future.release()
                warnings.warn("no Dask worker for %g s: %d pictures not done"
                              % (worker_timeout, sum(len(futures[f]) for f in waiting)),
                              RuntimeWarning)
                waiting = set()
        else:
            alone_since = None
    if lost:
        names = [name(index) for index in sorted(lost)]
        warnings.warn("the Dask scheduler was lost: %d pictures not done (%s)"
                      % (len(lost), ", ".join(names)), RuntimeWarning)


def _read_stats(out_dir):
    import pandas

    # A name that is not UTF-8 stays as its bytes, as os.fsdecode gives them.
    return pandas.read_csv(os.path.join(out_dir, _batch.STATS), dtype={"input": str},
                           encoding_errors="surrogateescape")
