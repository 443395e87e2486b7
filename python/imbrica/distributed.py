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
import re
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
        threads = max(1, _batch.usable_cores() // max(1, host_threads.get(host, 1)))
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
        if walk is not None and walk[1] > 0:
            by_clip.setdefault(walk[0], []).append((index, walk[1], walk[2]))
    pictures = {}
    for path, items in by_clip.items():
        paths = [os.path.join(scratch, "%d.ppm" % index) for index, _, _ in items]
        stored = "--stored-orientation" in items[0][2][3]
        written = _batch.write_clip_pictures(path, [frame for _, frame, _ in items], paths,
                                             stored, threads)
        pictures.update((index, picture) for (index, _, _), picture, done
                        in zip(items, paths, written) if done)
    return pictures


def _probe(cli, command, options, extension, keywords=()):
    """The options on a tiny picture: a usage error shows before any work, as ValueError; an
    option the command does not take as TypeError naming the keyword of run() it came from."""
    with _batch.Scratch(_batch.PROBE_SCRATCH) as scratch:
        picture = os.path.join(scratch, "probe.ppm")
        with open(picture, "wb") as file:
            file.write(_batch.PROBE_PICTURE)
        args = _batch.command_args(command, picture, os.path.join(scratch, "probe-output"),
                                   extension, options, None)
        run = subprocess.run([cli, *args], capture_output=True, text=True)
        if run.returncode == 2:
            message = _batch.one_line(run.stderr)
            unknown = re.search(r"(--[\w-]+) is not an option here", message)
            keyword = unknown and _keyword_of(unknown.group(1), keywords)
            if keyword:
                raise TypeError("run() got an unexpected keyword argument %r: imbrica-cli %s "
                                "has no %s" % (keyword, command, unknown.group(1)))
            raise ValueError(message)


def _keyword_of(option, keywords):
    """The keyword of run() that gave the command's option, or None."""
    for keyword in keywords:
        if option == _batch.option_name(keyword) or (
                keyword in ("block", "shift") and option.startswith("--%s-" % keyword)):
            return keyword
    return None


def _plan(inputs, do, out_dir, frames, options):
    """The batch's pictures: dicts of given, path, frame, clip, output, size, mtime_ns."""
    if isinstance(inputs, (str, bytes, os.PathLike)):
        inputs = [inputs]
    found = _batch.gather_inputs([os.fspath(i) for i in inputs], out_dir)
    if not found:
        raise ValueError("batch: no picture among the inputs")
    common = _batch.common_folder([path for _, path in found])
    given_frame = int(options.get("frame", 0) or 0)
    extension = options["__extension"]
    pictures, owners = [], {}
    for given, path in found:
        selected, clip = [given_frame], False
        if frames is not None:
            count = _batch.clip_frame_count(path, frames[1])
            if count is not None:
                selected = _batch.select_frames(frames, count)
                clip = True
        try:
            info = os.stat(path)
            size, mtime = info.st_size, info.st_mtime_ns
        except OSError:
            size, mtime = 0, 0
        for frame in selected:
            output = ""
            if do != "stats":
                output = _batch.output_name(path, common, clip, frame, extension)
                if owners.setdefault(output, given) != given:
                    raise ValueError("batch: %s and %s would both write %s"
                                     % (owners[output], given, output))
            pictures.append({"given": given, "path": path, "frame": frame, "clip": clip,
                             "output": output, "size": size, "mtime_ns": mtime})
    return pictures


def _up_to_date(picture, manifest, do, out_dir):
    entry = manifest.get((picture["path"], picture["frame"]))
    if (not entry or entry["size"] != picture["size"] or
            entry["mtime_ns"] != picture["mtime_ns"] or entry["output"] != picture["output"]):
        return False
    if do == "stats":
        return bool(entry["stats"])
    # The output as it was written: not appended to, replaced or changed since.
    now = _batch.output_state(os.path.join(out_dir, picture["output"]))
    return now[0] > 0 and now == entry["written"]


def _tasks(pending, pictures):
    """Groups of picture indices: one still each, a clip's frames FRAMES_PER_TASK at a time."""
    groups = []
    for index in pending:
        picture = pictures[index]
        last = groups[-1] if groups else None
        if (picture["clip"] and last and len(last) < FRAMES_PER_TASK and
                pictures[last[-1]]["clip"] and pictures[last[-1]]["path"] == picture["path"]):
            last.append(index)
        else:
            groups.append([index])
    return groups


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
    lost"), with a RuntimeWarning.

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
    if do not in _batch.EXTENSIONS:
        raise ValueError("--do: %s not in {table,render,stats,sweep}" % do)
    if not out_dir:
        raise ValueError("batch: --out-dir is required")
    # The caller's folder: a worker's own working folder is nothing to the caller.
    out_dir = os.fsdecode(os.path.abspath(os.fspath(out_dir)))
    extension = options.pop("ext", None) or (options.pop("format", None) if do == "render"
                                             else None)
    extension = extension or _batch.EXTENSIONS[do][0]
    if extension not in _batch.EXTENSIONS[do]:
        raise ValueError("--ext: %s is not an output format of %s" % (extension, do))
    if frames is not None and options.get("frame"):
        raise ValueError("batch: --frames and --frame exclude each other")
    if frames is not None and not isinstance(frames, tuple):
        frames = _batch.parse_frames(frames)
    cli = _batch.cli_path()
    command_options = _batch.command_options(options)
    _probe(cli, do, command_options, extension, options)
    pictures = _plan(inputs, do, out_dir, frames, dict(options, __extension=extension))
    # Every planned output and report against every input, before any work.
    outputs = [os.path.join(out_dir, p["output"]) for p in pictures if p["output"]]
    outputs += [os.path.join(out_dir, name) for name in ("failures.tsv", "stats.csv",
                                                         _batch.MANIFEST)]
    outputs.append(_batch.journal_path(os.path.join(out_dir, _batch.MANIFEST)))
    refusal = _batch.output_over_input(outputs, list(dict.fromkeys(p["given"] for p in pictures)))
    if refusal:
        raise ValueError("batch: " + refusal)

    os.makedirs(out_dir, exist_ok=True)
    _batch.remove_stale_scratch()
    manifest_path = os.path.join(out_dir, _batch.MANIFEST)
    options_key = _batch.options_key(do, extension, command_options)
    manifest = {} if force else _batch.load_manifest(manifest_path, options_key)
    # An earlier run's journal goes into the manifest, which now names these options.
    _batch.save_manifest(manifest_path, options_key, manifest)
    pending = [i for i, p in enumerate(pictures) if not _up_to_date(p, manifest, do, out_dir)]
    skipped = len(pictures) - len(pending)
    outcomes = [None] * len(pictures)  # (done, message, stats)
    counts = {"done": 0, "failed": 0}

    def tell(index):
        done = outcomes[index][0]
        counts["done" if done else "failed"] += 1
        if progress:
            picture = pictures[index]
            name = ("%s frame %d" % (picture["given"], picture["frame"]) if picture["clip"]
                    else picture["given"])
            sys.stderr.write(_batch.progress_line(counts["done"] + counts["failed"], len(pending),
                                                  name, done, outcomes[index][1]))
            sys.stderr.flush()
        if callback is not None:
            callback(counts["done"], skipped, counts["failed"], len(pictures))

    def finish(index, status, output, errors):
        finish_picture(index, status, output, errors)
        tell(index)

    def finish_picture(index, status, output, errors):
        picture = pictures[index]
        if status == 0:
            stats = [tuple(line.split(" ", 1)) for line in output.split("\n") if " " in line]
            outcomes[index] = (True, "", stats)
            written = (_batch.output_state(os.path.join(out_dir, picture["output"]))
                       if picture["output"] else (0, 0, 0))
            key = (picture["path"], picture["frame"])
            manifest[key] = {"size": picture["size"], "mtime_ns": picture["mtime_ns"],
                             "output": picture["output"], "stats": stats, "written": written}
            # On record at once: a run killed from here on still knows the picture is done.
            _batch.append_journal(manifest_path, options_key, key, manifest[key])
        else:
            outcomes[index] = (False, _batch.failure_message(status, errors), [])

    if pending:
        _run_tasks(client, pictures, pending, do, out_dir, extension, command_options, finish,
                   lambda: _batch.save_manifest(manifest_path, options_key, manifest),
                   worker_timeout)
    _batch.save_manifest(manifest_path, options_key, manifest)

    failed = [(pictures[i]["given"], pictures[i]["frame"], outcomes[i][1])
              for i in pending if not outcomes[i][0]]
    if progress:
        sys.stderr.write(_batch.progress_end(len(pending) - len(failed), skipped, len(failed)))
        sys.stderr.flush()
    _batch.write_replacing(os.path.join(out_dir, "failures.tsv"), _batch.failures_text(failed))
    stats = _write_stats(out_dir, pictures, outcomes, manifest) if do == "stats" else None
    return Report(len(pending) - len(failed), skipped, failed, stats)


def _run_tasks(client, pictures, pending, do, out_dir, extension, options, finish, save,
               worker_timeout):
    from dask.distributed import Client, LocalCluster

    own = None
    if client is None:
        # Threads of this process: each picture is a process of its own anyway, and no
        # process is spawned that would import the caller's script again.
        cluster = LocalCluster(n_workers=_batch.usable_cores(), threads_per_worker=1,
                               processes=False, dashboard_address=":0")
        own = (cluster, Client(cluster))
        client = own[1]
    try:
        _wait_for_a_worker(client, worker_timeout)
        # A worker of one thread on each core: one thread for each picture.
        host_threads = 1 if own else _host_threads(client)
        cwd = os.getcwd()
        futures = {}
        for group in _tasks(pending, pictures):
            work = []
            for index in group:
                p = pictures[index]
                output = ""
                if p["output"]:
                    output = (out_dir + "/" + p["output"])[:-len(extension) - 1]
                walk = None
                if p["clip"]:
                    walk = (p["path"], p["frame"], (do, output, extension, options))
                args = _batch.command_args(do, p["given"], output, extension, options,
                                           p["frame"] if p["clip"] else None)
                work.append((index, args, p["output"], walk))
            future = client.submit(_make_pictures, work, out_dir, cwd, host_threads, pure=False,
                                   retries=RETRIES)
            futures[future] = group
        _gather(client, futures, pictures, finish, save, worker_timeout)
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


def _gather(client, futures, pictures, finish, save, worker_timeout):
    """Takes each task's results as it finishes; a task lost with the scheduler, or left when
    no worker has been there for worker_timeout seconds, fails its pictures with a message."""
    from dask.distributed import wait

    waiting = set(futures)
    last_save = time.monotonic()
    alone_since = None
    lost = []
    while waiting:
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
                    results = future.result()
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
        if done and time.monotonic() - last_save > 0.25:
            save()
            last_save = time.monotonic()
        if not done and waiting and _workers(client) == 0:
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
        names = ["%s frame %d" % (pictures[i]["given"], pictures[i]["frame"])
                 if pictures[i]["clip"] else pictures[i]["given"] for i in sorted(lost)]
        warnings.warn("the Dask scheduler was lost: %d pictures not done (%s)"
                      % (len(lost), ", ".join(names)), RuntimeWarning)


def _write_stats(out_dir, pictures, outcomes, manifest):
    import pandas

    lines = []
    for index, picture in enumerate(pictures):
        outcome = outcomes[index]
        if outcome is not None:
            if not outcome[0]:
                continue
            stats = outcome[2]
        else:
            entry = manifest.get((picture["path"], picture["frame"]))
            if entry is None:
                continue
            stats = entry["stats"]
        lines.append((picture["given"], picture["frame"], stats))
    path = os.path.join(out_dir, "stats.csv")
    _batch.write_replacing(path, _batch.stats_text(lines))
    # A name that is not UTF-8 stays as its bytes, as os.fsdecode gives them.
    return pandas.read_csv(path, dtype={"input": str}, encoding_errors="surrogateescape")
