# SPDX-License-Identifier: GPL-3.0-or-later
"""The imbrica module against imbrica-cli: every function gives the bytes the command line
writes for the same input and options, and bad arguments raise the documented errors."""
import csv
import errno
import io
import mmap
import os
import shutil
import subprocess
import sys
import tempfile
import threading

import numpy as np
import pytest

import imbrica

CLI = os.environ["IMBRICA_CLI"]
DATA = os.environ["IMBRICA_TEST_DATA"]
SAMPLE = os.environ["IMBRICA_SAMPLE_PICTURE"]

# A real photo (ties, greys, whole hues) and small fixtures with odd sizes.
PICTURES = [SAMPLE, os.path.join(DATA, "png_5x3.png"),
            os.path.join(DATA, "jpeg_baseline_red_over_blue_32x32.jpg")]


def run_cli(*args, cwd=None):
    return subprocess.run([CLI, *args], check=True, capture_output=True, cwd=cwd).stdout


def read_netpbm(data):
    """(H, W) for P5, (H, W, 3) for P6, from the bytes imbrica-cli writes."""
    magic, size, maxval, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    assert maxval == b"255"
    shape = (height, width) if magic == b"P5" else (height, width, 3)
    return np.frombuffer(pixels, np.uint8).reshape(shape)


def render(picture, tmp_path, *options, colour=False):
    out = tmp_path / ("out.ppm" if colour else "out.pgm")
    run_cli("render", picture, str(out), *options)
    return read_netpbm(out.read_bytes())


@pytest.fixture(scope="module", params=PICTURES, ids=os.path.basename)
def picture(request):
    frame = imbrica.load(request.param)
    return request.param, frame, imbrica.attributes(frame)


def test_load_and_attributes_match_the_cli(picture, tmp_path):
    path, frame, attrs = picture
    assert frame.dtype == np.uint8 and frame.flags.c_contiguous
    np.testing.assert_array_equal(frame, render(path, tmp_path, "--view", "rgb", colour=True))
    assert attrs.shape == (9,) + frame.shape[:2]
    for slot in range(1, 10):
        np.testing.assert_array_equal(
            attrs[slot - 1], render(path, tmp_path, "--view", "attribute", "--source", str(slot)))


BLOCK = ["--block-height", "3", "--block-width", "2", "--shift-y", "1", "--shift-x", "1"]
NEW_VEXEL_ROWS = {3: (127, 32), 1: (60, 40), 8: (200, 10)}
ROW_OPTIONS = ["--row", "3:127:32", "--row", "1:60:40", "--row", "8:200:10"]

# (case, module call, imbrica-cli render options, colour output)
RENDER_CASES = [
    ("rgb mosaic average", lambda f, a: imbrica.mosaic(f, (3, 2), (1, 1)),
     ["--view", "mosaic", "--source", "rgb", *BLOCK], True),
    ("rgb mosaic median", lambda f, a: imbrica.mosaic(f, (3, 2), (1, 1), "median"),
     ["--view", "mosaic", "--source", "rgb", "--aggregate", "median", *BLOCK], True),
    ("plane mosaic min", lambda f, a: imbrica.mosaic(a[5], block=(4, 5), aggregate="min"),
     ["--view", "mosaic", "--source", "6", "--block-height", "4", "--block-width", "5",
      "--aggregate", "min"], False),
    ("plane mosaic max", lambda f, a: imbrica.mosaic(a[0], shift=(1, 0), aggregate="max"),
     ["--view", "mosaic", "--source", "1", "--shift-y", "1", "--aggregate", "max"], False),
    ("upper", lambda f, a: imbrica.approximation(a[2], "upper", 100, (3, 2), (1, 1)),
     ["--view", "upper", "--source", "3", "--threshold", "100", *BLOCK], False),
    ("lower", lambda f, a: imbrica.approximation(a[8], "lower", 140, (3, 2), (1, 1)),
     ["--view", "lower", "--source", "9", "--threshold", "140", *BLOCK], False),
    ("border", lambda f, a: imbrica.approximation(a[2], "border", block=(3, 2), shift=(1, 1)),
     ["--view", "border", "--source", "3", *BLOCK], False),
    ("upper all shifts",
     lambda f, a: imbrica.approximation(a[2], threshold=90, block=(4, 3), all_shifts=True),
     ["--view", "upper", "--source", "3", "--threshold", "90", "--block-height", "4",
      "--block-width", "3", "--all-shifts"], False),
    ("border all shifts",
     lambda f, a: imbrica.approximation(a[5], "border", block=(3, 3), all_shifts=True),
     ["--view", "border", "--source", "6", "--block-height", "3", "--block-width", "3",
      "--all-shifts"], False),
    ("new vexel decision", lambda f, a: imbrica.new_vexel(a, NEW_VEXEL_ROWS),
     ["--view", "new-vexel", *ROW_OPTIONS], False),
    ("new vexel upper bins", lambda f, a: imbrica.new_vexel(a, NEW_VEXEL_ROWS, 7, "upper"),
     ["--view", "new-vexel", *ROW_OPTIONS, "--bins", "7", "--snap", "upper"], False),
    ("new vexel lower kmeans entropy",
     lambda f, a: imbrica.new_vexel(a, {3: (127, 32)}, 2, "lower", kmeans=True, entropy=True),
     ["--view", "new-vexel", "--row", "3:127:32", "--bins", "2", "--snap", "lower", "--kmeans",
      "--entropy"], False),
    ("new vexel no rows", lambda f, a: imbrica.new_vexel(a),
     ["--view", "new-vexel"], False),
]


@pytest.mark.parametrize("case, call, options, colour", RENDER_CASES,
                         ids=[c[0] for c in RENDER_CASES])
def test_pictures_match_the_cli(picture, tmp_path, case, call, options, colour):
    path, frame, attrs = picture
    result = call(frame, attrs)
    assert result.dtype == np.uint8
    np.testing.assert_array_equal(result, render(path, tmp_path, *options, colour=colour))


def test_kmeans_bins_match_the_cli(picture):
    path, _, attrs = picture
    printed = run_cli("bins", path, "--row", "2", "--bins", "4").decode().splitlines()
    expected = [None if rest == "empty" else tuple(map(int, rest.split()))
                for _, rest in (line.split(" ", 1) for line in printed)]
    assert imbrica.kmeans_bins(attrs[1], bins=4) == expected


def test_stats_and_histogram_match_the_cli(picture):
    path, _, attrs = picture
    printed = run_cli("stats", path, "--source", "3", "--block-height", "3", "--all-shifts",
                      "--threshold", "110").decode().split()
    expected = dict(zip(printed[::2], printed[1::2]))
    stats = imbrica.stats(attrs[2], threshold=110, block=(3, 2), all_shifts=True)
    assert {k: (f"{v:.6f}" if isinstance(v, float) else str(v)) for k, v in stats.items()} \
        == expected
    counts = [int(line.split()[1]) for line in run_cli("histogram", path, "--source", "7")
              .decode().splitlines()]
    np.testing.assert_array_equal(imbrica.histogram(attrs[6]), counts)


def block_counts(plane, threshold, block, shift):
    """The measures of one shift counted from the blocks' minima and maxima: block tops run
    from the shift by the block height while below height - block height, lefts likewise, and
    a whole block is in the upper approximation when its minimum is dark, in the lower one when
    its maximum is."""
    (bh, bw), (sy, sx) = block, shift
    bands = len(range(sy, plane.shape[0] - bh, bh))
    columns = len(range(sx, plane.shape[1] - bw, bw))
    blocks = plane[sy:sy + bands * bh, sx:sx + columns * bw].reshape(bands, bh, columns, bw)
    size = bh * bw
    return dict(pixels=blocks.size, dark=int((blocks < threshold).sum()),
                lower=int((blocks.max(axis=(1, 3)) < threshold).sum()) * size,
                upper=int((blocks.min(axis=(1, 3)) < threshold).sum()) * size)


@pytest.mark.parametrize("shape, block, shift, threshold", [
    ((9, 13), (2, 2), (0, 0), 128),
    ((23, 31), (3, 4), (2, 1), 90),
    ((30, 16), (5, 1), (4, 0), 160),
])
def test_measures_are_the_counts_of_the_block_extremes(shape, block, shift, threshold):
    # Random patches of 6 x 6 with some noise, so that whole blocks fall on either side.
    rng = np.random.default_rng(29)
    patches = np.kron(rng.integers(0, 256, (shape[0] // 6 + 1, shape[1] // 6 + 1)),
                      np.ones((6, 6)))
    noise = rng.integers(-30, 31, shape)
    plane = np.clip(patches[:shape[0], :shape[1]] + noise, 0, 255).astype(np.uint8)
    expected = block_counts(plane, threshold, block, shift)
    assert 0 < expected["lower"] < expected["dark"] < expected["upper"] < expected["pixels"]
    measures = imbrica.measures(plane, threshold, block, shift)
    assert {k: measures[k] for k in expected} == expected
    assert measures["boundary"] == expected["upper"] - expected["lower"]
    assert measures["accuracy"] == pytest.approx(expected["lower"] / expected["upper"])


@pytest.mark.parametrize("block, shift, all_shifts", [((3, 2), (2, 1), False), ((4, 5), (0, 0), True)])
def test_sweep_matches_the_cli(picture, block, shift, all_shifts):
    path, _, attrs = picture
    options = ["--block-height", str(block[0]), "--block-width", str(block[1]),
               "--shift-y", str(shift[0]), "--shift-x", str(shift[1])]
    printed = run_cli("sweep", path, "--source", "3", *options,
                      *(["--all-shifts"] if all_shifts else [])).decode().splitlines()
    sweep = imbrica.sweep(attrs[2], block=block, shift=shift, all_shifts=all_shifts)
    assert ",".join(sweep) == printed[0]
    assert all(len(column) == 256 for column in sweep.values())
    rows = [",".join(f"{v:.6f}" if isinstance(v, float) else str(v)
                     for v in (sweep[k][t].item() for k in sweep)) for t in range(256)]
    assert rows == printed[1:]
    stats = imbrica.stats(attrs[2], threshold=97, block=block, shift=shift, all_shifts=all_shifts)
    assert {k: sweep[k][97].item() for k in stats} == stats


@pytest.mark.parametrize("rows, options", [
    ({3: (127, 32)}, ["--row", "3:127:32"]),
    ({2: (20, 10), 9: (100, 60)}, ["--row", "2:20:10", "--row", "9:100:60", "--bins", "8",
                                   "--snap", "upper"]),
    ({1: (90, 40)}, ["--row", "1:90:40", "--bins", "4", "--kmeans", "--snap", "lower"]),
])
def test_measures_with_rows_match_the_cli(picture, rows, options):
    path, _, attrs = picture
    printed = run_cli("stats", path, "--source", "5", "--shift-x", "1", *options) \
        .decode().split()
    expected = dict(zip(printed[::2], printed[1::2]))
    snap = options[options.index("--snap") + 1] if "--snap" in options else "decision"
    bins = int(options[options.index("--bins") + 1]) if "--bins" in options else 1
    measures = imbrica.measures(attrs[4], shift=(0, 1), attrs=attrs, rows=rows, bins=bins,
                                snap=snap, kmeans="--kmeans" in options)
    assert list(measures) == list(expected)
    assert {k: (f"{v:.6f}" if isinstance(v, float) else str(v)) for k, v in measures.items()} \
        == expected
    assert measures["inside"] + measures["outside"] == attrs.shape[1] * attrs.shape[2]
    with pytest.raises(TypeError):
        imbrica.measures(attrs[4], rows=rows)


def test_tables_match_the_cli(picture, tmp_path):
    path, frame, attrs = picture
    rows = {3: (127, 32), 2: (20, 10), 9: (100, 100)}
    expected = run_cli("table", path, "-", "--format", "tab", "--row", "3:127:32",
                       "--row", "2:20:10", "--row", "9:100:100")
    imbrica.write_table(str(tmp_path / "module.tab"), attrs, rows)
    assert (tmp_path / "module.tab").read_bytes() == expected

    lines = expected.split(b"\r\n")
    assert lines[0] == b"4 %d" % (frame.shape[0] * frame.shape[1])
    table = imbrica.table(attrs, rows)
    assert table.shape == (frame.shape[0] * frame.shape[1], 4)
    parsed = np.array([line.split() for line in lines[1:-1]], dtype=np.uint8)
    np.testing.assert_array_equal(table, parsed)


def read_arff(text):
    """A small ARFF reader: the attribute names, and the data lines as lists of ints."""
    header, data = text.split("@DATA\n")
    lines = header.split("\n")
    assert lines[0] == "@RELATION imbrica"
    names = [line.split()[1] for line in lines if line.startswith("@ATTRIBUTE")]
    assert lines[-3] == "@ATTRIBUTE decision {0,1}"
    assert all(line.endswith(" NUMERIC") for line in lines if line.startswith("@ATTRIBUTE")
               and not line.startswith("@ATTRIBUTE decision"))
    assert data.endswith("\n") and "\r" not in data
    return names, [list(map(int, line.split(","))) for line in data.splitlines()]


def test_csv_and_arff_hold_the_text_table_values(picture, tmp_path):
    path, _, attrs = picture
    rows = {9: (100, 100), 1: (40, 30), 6: (128, 64)}
    options = ["--row", "9:100:100", "--row", "1:40:30", "--row", "6:128:64"]
    text = run_cli("table", path, "-", "--format", "tab", *options).split(b"\r\n")[1:-1]
    expected = [list(map(int, line.split())) for line in text]
    names = ["hsi-hue", "lightness", "value", "decision"]
    for extension in ["csv", "arff"]:
        cli_file = tmp_path / ("cli." + extension)
        run_cli("table", path, str(cli_file), *options)
        module_file = tmp_path / ("module." + extension.upper())  # the case does not matter
        imbrica.write_table(str(module_file), attrs, rows)
        assert module_file.read_bytes() == cli_file.read_bytes()
        content = cli_file.read_bytes().decode("ascii")
        if extension == "csv":
            assert content.endswith("\r\n") and content.count("\n") == content.count("\r\n")
            records = list(csv.reader(io.StringIO(content, newline="")))
            assert records[0] == names
            assert [list(map(int, r)) for r in records[1:]] == expected
        else:
            assert read_arff(content) == (names, expected)
    np.testing.assert_array_equal(imbrica.table(attrs, rows), np.array(expected, np.uint8))


def test_inputs_that_are_views_give_the_same_bytes(picture):
    _, frame, attrs = picture
    plane = np.asfortranarray(attrs[2])  # not C-contiguous: copied once
    np.testing.assert_array_equal(imbrica.mosaic(plane), imbrica.mosaic(attrs[2]))
    flipped = frame[::-1, ::-1]
    np.testing.assert_array_equal(imbrica.attributes(flipped),
                                  imbrica.attributes(np.ascontiguousarray(flipped)))


def test_attributes_write_into_the_out_array_they_return(picture):
    _, frame, attrs = picture
    out = np.full(attrs.shape, 0xA5, np.uint8)
    assert imbrica.attributes(frame, out=out) is out
    np.testing.assert_array_equal(out, attrs)
    # Written again whole by a call on another frame of the same size.
    flipped = np.ascontiguousarray(frame[::-1])
    imbrica.attributes(flipped, out=out)
    np.testing.assert_array_equal(out, attrs[:, ::-1])


def test_threads_compute_at_once_with_the_same_results(picture):
    _, frame, attrs = picture
    expected = [imbrica.approximation(attrs[k], all_shifts=True, block=(3, 3)) for k in range(9)]
    results = [None] * 9

    def work(k):
        results[k] = imbrica.approximation(attrs[k], all_shifts=True, block=(3, 3))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(9)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got, want in zip(results, expected):
        np.testing.assert_array_equal(got, want)


def test_planes_of_freed_results_are_reused_without_touching_live_ones(picture):
    """A freed result's plane is computed into again by the next call of its size: every call
    gives its bytes again, and the arrays still alive keep theirs."""
    _, frame, attrs = picture
    rows = {1: (60, 40), 3: (127, 32)}
    calls = [
        lambda: imbrica.mosaic(frame, (3, 2), (1, 0), aggregate="median"),
        lambda: imbrica.mosaic(attrs[2], (2, 3), (1, 2)),
        lambda: imbrica.approximation(attrs[2], "border", all_shifts=True, block=(3, 3)),
        lambda: imbrica.approximation(attrs[4], "lower", 90, (4, 2), (3, 1)),
        lambda: imbrica.new_vexel(attrs, rows, entropy=True),
        lambda: imbrica.new_vexel(attrs, rows, 4, "upper"),
        lambda: imbrica.attributes(frame),
    ]
    alive = [call() for call in calls]
    wanted = [a.copy() for a in alive]
    for _ in range(3):
        for call, want in zip(calls, wanted):
            np.testing.assert_array_equal(call(), want)
    for got, want in zip(alive, wanted):
        np.testing.assert_array_equal(got, want)


PLANE = np.zeros((4, 6), np.uint8)
ATTRS = np.zeros((9, 4, 6), np.uint8)
FRAME = np.zeros((4, 6, 3), np.uint8)
READ_ONLY = np.zeros((9, 4, 6), np.uint8)
READ_ONLY.flags.writeable = False
# A frame and nine planes over the same bytes.
SHARED = np.zeros(9 * 4 * 6, np.uint8)

# (call, exception, words of the message)
ERROR_CASES = [
    (lambda: imbrica.mosaic(PLANE.astype(np.float64)), TypeError, "uint8"),
    (lambda: imbrica.mosaic([[1, 2], [3, 4]]), TypeError, "numpy array"),
    (lambda: imbrica.mosaic(np.zeros((4, 6, 2), np.uint8)), TypeError, "(H, W) or (H, W, 3)"),
    (lambda: imbrica.attributes(PLANE), TypeError, "(H, W, 3)"),
    (lambda: imbrica.attributes(FRAME, out=ATTRS.astype(np.int16)), TypeError, "uint8"),
    (lambda: imbrica.attributes(FRAME, out=ATTRS.tolist()), TypeError, "numpy array"),
    (lambda: imbrica.attributes(FRAME, out=ATTRS[:, :3]), ValueError, "shape (9, 4, 6)"),
    (lambda: imbrica.attributes(FRAME, out=np.zeros((9, 4, 12), np.uint8)[:, :, ::2]),
     ValueError, "C-contiguous"),
    (lambda: imbrica.attributes(FRAME, out=READ_ONLY), ValueError, "read-only"),
    (lambda: imbrica.attributes(SHARED[:72].reshape(4, 6, 3), out=SHARED.reshape(9, 4, 6)),
     ValueError, "share memory"),
    (lambda: imbrica.new_vexel(PLANE), TypeError, "(9, H, W)"),
    (lambda: imbrica.mosaic(PLANE, block=(0, 2)), ValueError, "block height must be 1 to 16, got 0"),
    (lambda: imbrica.mosaic(PLANE, block=(2, 17)), ValueError, "block width must be 1 to 16, got 17"),
    (lambda: imbrica.mosaic(PLANE, shift=(2, 0)), ValueError, "shift y must be 0 to 1, got 2"),
    (lambda: imbrica.mosaic(PLANE, aggregate="mean"), ValueError, "aggregate must be one of"),
    (lambda: imbrica.approximation(PLANE, threshold=256), ValueError,
     "threshold must be 0 to 255, got 256"),
    (lambda: imbrica.approximation(PLANE, kind="inner"), ValueError, "kind must be one of"),
    (lambda: imbrica.new_vexel(ATTRS, {10: (1, 1)}), ValueError, "row must be 1 to 9, got 10"),
    (lambda: imbrica.new_vexel(ATTRS, {3: (1, 129)}), ValueError,
     "row 3 width must be 0 to 128, got 129"),
    (lambda: imbrica.new_vexel(ATTRS, {3: (256, 1)}), ValueError,
     "row 3 centre must be 0 to 255, got 256"),
    (lambda: imbrica.new_vexel(ATTRS, bins=33), ValueError, "bins must be 1 to 32, got 33"),
    (lambda: imbrica.new_vexel(ATTRS, snap="both"), ValueError, "snap must be one of"),
    (lambda: imbrica.kmeans_bins(PLANE, bins=0), ValueError, "bins must be 1 to 32, got 0"),
    (lambda: imbrica.load("/nonexistent/picture.png"), OSError, "/nonexistent/picture.png"),
    (lambda: imbrica.write_table("/nonexistent/folder/t.tab", ATTRS, {1: (0, 1)}),
     FileNotFoundError, "Cannot open file!"),
]


@pytest.mark.parametrize("call, error, words", ERROR_CASES)
def test_bad_arguments_raise_the_documented_errors(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


def test_a_frame_of_two_to_the_31_pixels_is_refused_before_it_is_read():
    # 2^31 pixels over an anonymous mapping whose pages are never touched: a 32-bit pixel count
    # would wrap, so the module refuses the frame instead of reading or converting any of it.
    try:
        pages = mmap.mmap(-1, 3 * 2**31)
    except (OSError, ValueError, OverflowError) as error:
        pytest.skip(f"no address space for a 6 GiB mapping: {error}")
    frame = np.frombuffer(pages, np.uint8).reshape(2**15, 2**16, 3)
    with pytest.raises(TypeError, match=r"more than 2\^31 - 1 pixels"):
        imbrica.attributes(frame)


# A K-means bin left empty under the new vexel is a warning, once per bin, and the result
# stands, as on the command line: the one pixel (202) starts in the last of 3 bins and fills no
# other. (kmeans_bins gives None for such a bin.)
ONE_PIXEL = np.full((9, 1, 1), 202, np.uint8)
EMPTY_BIN_CALLS = [
    (lambda: imbrica.new_vexel(ONE_PIXEL, {3: (202, 10)}, bins=3, snap="upper",
                               kmeans=True).tolist(), [[0]]),
    (lambda: {k: v for k, v in imbrica.measures(ONE_PIXEL[2], attrs=ONE_PIXEL, rows={3: (202, 10)},
                                                bins=3, kmeans=True).items()
              if k in ("inside", "outside")}, {"inside": 1, "outside": 0}),
]


@pytest.mark.parametrize("call, expected", EMPTY_BIN_CALLS, ids=["new_vexel", "measures"])
def test_an_empty_kmeans_bin_is_a_runtime_warning(call, expected):
    with pytest.warns(RuntimeWarning) as caught:
        result = call()
    assert [str(w.message) for w in caught] == ["Empty cluster in KMeans(..)!"] * 2
    assert result == expected


# The system would take a path only as far as its first NUL and so reach another file: "data"
# for "data\x00.csv".
NUL_PATH_CALLS = {
    "load": lambda path: imbrica.load(path),
    "write_table": lambda path: imbrica.write_table(path, ATTRS, {1: (0, 1)}),
}


@pytest.mark.parametrize("as_bytes", [False, True], ids=["str", "bytes"])
@pytest.mark.parametrize("function", sorted(NUL_PATH_CALLS))
def test_a_path_with_a_nul_is_a_value_error(tmp_path, monkeypatch, function, as_bytes):
    monkeypatch.chdir(tmp_path)
    picture = open(os.path.join(DATA, "png_5x3.png"), "rb").read()
    (tmp_path / "data").write_bytes(picture)  # what the cut name would reach
    path = "data\x00.csv"
    with pytest.raises(ValueError, match="path must not contain a NUL character"):
        NUL_PATH_CALLS[function](path.encode() if as_bytes else path)
    assert sorted(os.listdir(tmp_path)) == ["data"]
    assert (tmp_path / "data").read_bytes() == picture


def test_a_file_that_is_no_picture_is_an_os_error(tmp_path):
    text = tmp_path / "notes.txt"
    text.write_text("no picture here\n")
    with pytest.raises(OSError) as raised:
        imbrica.load(str(text))
    assert raised.value.filename == str(text)


@pytest.mark.parametrize("alias", ["same name", "hard link", "symbolic link", "relative name"])
def test_a_table_over_a_loaded_picture_is_refused(tmp_path, monkeypatch, alias):
    photo = tmp_path / "photo.png"
    photo.write_bytes(open(os.path.join(DATA, "png_5x3.png"), "rb").read())
    original = photo.read_bytes()
    attrs = imbrica.attributes(imbrica.load(str(photo)))
    target = tmp_path / "alias.tab"
    if alias == "hard link":
        os.link(photo, target)
    elif alias == "symbolic link":
        os.symlink(photo, target)
    else:
        target = photo
    name = str(target)
    if alias == "relative name":
        monkeypatch.chdir(tmp_path)  # the file loaded under an absolute name is still found
        name = "photo.png"
    with pytest.raises(shutil.SameFileError, match="The output is the input file: .*photo.png"):
        imbrica.write_table(name, attrs, {3: (100, 40)})
    assert photo.read_bytes() == original
    # A table beside the picture is written as ever.
    imbrica.write_table(str(tmp_path / "t.tab"), attrs, {3: (100, 40)})
    assert (tmp_path / "t.tab").read_bytes().startswith(b"2 15\r\n")


def test_every_function_is_documented():
    for name in ["load", "attributes", "mosaic", "approximation", "new_vexel", "kmeans_bins",
                 "table", "write_table", "stats", "measures", "histogram"]:
        assert len(getattr(imbrica, name).__doc__) > 100, name


def cut_photo(folder):
    """The sample photograph cut to its first 30000 bytes: its lower rows are missing."""
    path = os.path.join(str(folder), "cut.jpg")
    with open(SAMPLE, "rb") as whole, open(path, "wb") as cut:
        cut.write(whole.read()[:30000])
    return path


def test_a_damaged_picture_is_a_damaged_picture_error(tmp_path):
    path = cut_photo(tmp_path)
    with pytest.raises(imbrica.DamagedPictureError) as raised:
        imbrica.load(path)
    assert isinstance(raised.value, OSError)
    assert raised.value.filename == path and raised.value.errno is None
    assert str(raised.value).startswith("The picture in %s is damaged: " % path)
    assert str(raised.value) == raised.value.strerror


def test_accept_damaged_loads_what_was_decoded_with_a_warning(tmp_path):
    path = cut_photo(tmp_path)
    with pytest.warns(RuntimeWarning) as caught:
        frame = imbrica.load(path, accept_damaged=True)
    assert [str(w.message) for w in caught if "damaged" in str(w.message)] == [
        str(w.message) for w in caught]
    assert len(caught) == 1 and str(caught[0].message).startswith("The picture in " + path)
    assert frame.shape == imbrica.load(SAMPLE).shape


def _fifo(folder):
    path = os.path.join(str(folder), "pipe.jpg")
    os.mkfifo(path)
    return path


def _text(folder):
    path = os.path.join(str(folder), "notes.jpg")
    with open(path, "w") as notes:
        notes.write("no picture here\n")
    return path


# A path that cannot be loaded, the exception it raises (exactly that class), its errno (EIO
# where no errno describes it) and the reason under "Couldn't load the file!".
BAD_PATHS = [
    (lambda d: os.path.join(str(d), "missing.jpg"), FileNotFoundError, errno.ENOENT,
     "No such file or directory"),
    (lambda d: str(d), IsADirectoryError, errno.EISDIR, "Is a directory"),
    (_fifo, OSError, errno.EIO, "a FIFO, not a regular file"),
    (_text, OSError, errno.EIO, "not a picture or video that can be decoded"),
]


@pytest.mark.parametrize("arrange, error, number, reason", BAD_PATHS)
def test_a_path_that_cannot_be_loaded_says_why(tmp_path, arrange, error, number, reason):
    path = arrange(tmp_path)
    with pytest.raises(OSError) as raised:
        imbrica.load(path)
    assert type(raised.value) is error
    assert raised.value.errno == number
    assert raised.value.filename == path
    assert "Couldn't load the file!\n" + reason in str(raised.value)


def _run_as_nobody_if_root(code, *args):
    """Runs code in a fresh interpreter; as nobody when the tests run as root, who reads any
    file whatever its mode."""
    command = [sys.executable, "-c", code, *args]
    if os.geteuid() == 0:
        if shutil.which("setpriv") is None:
            pytest.skip("running as root without setpriv to drop to nobody")
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
    return subprocess.run(command, capture_output=True, text=True)


LOAD_AND_NAME_THE_ERROR = """
import errno, sys, imbrica
try:
    imbrica.load(sys.argv[1])
except OSError as e:
    print(type(e).__name__, errno.errorcode.get(e.errno), e.filename == sys.argv[1])
"""


def test_an_unreadable_file_is_a_permission_error():
    folder = tempfile.mkdtemp()
    try:
        os.chmod(folder, 0o755)
        path = os.path.join(folder, "locked.png")
        shutil.copy(os.path.join(DATA, "png_5x3.png"), path)
        os.chmod(path, 0)
        run = _run_as_nobody_if_root(LOAD_AND_NAME_THE_ERROR, path)
        assert run.stdout == "PermissionError EACCES True\n", run.stderr
    finally:
        shutil.rmtree(folder)


LOAD_UNDER_A_CAP = """
import resource, sys, imbrica

def virtual_bytes():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024

# A little more address space than the interpreter holds: far less than the picture needs.
cap = virtual_bytes() + 48 * 2**20
resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
try:
    imbrica.load(sys.argv[1])
    print("loaded")
except MemoryError as e:
    print("MemoryError", e)
"""


def test_a_picture_past_the_memory_limit_is_a_memory_error():
    picture = os.path.join(DATA, "red_top_row_4001x2999.png")
    run = subprocess.run([sys.executable, "-c", LOAD_UNDER_A_CAP, picture], capture_output=True,
                         text=True)
    assert run.stdout.startswith("MemoryError This picture needs about "), run.stdout + run.stderr


ARRAY_IN_A_GROUP = """
import os, sys
folder, limit_file, usage_file = sys.argv[2:5]
with open(os.path.join(folder, "cgroup.procs"), "w") as procs:
    procs.write("0")
import imbrica
frame = imbrica.load(sys.argv[1])
attrs = imbrica.attributes(frame) if sys.argv[5] == "table" else None
# 48 MB more than the group holds now: far less than the array asked for.
with open(os.path.join(folder, usage_file)) as usage:
    limit = int(usage.read()) + 48 * 2**20
with open(os.path.join(folder, limit_file), "w") as cap:
    cap.write(str(limit))
try:
    if attrs is None:
        imbrica.attributes(frame)
    else:
        imbrica.table(attrs, {k: (128, 64) for k in range(1, 10)})
    print("made")
except MemoryError as e:
    print("MemoryError", e)
"""


def _memory_group():
    """A child of the test's memory cgroup, v1 or else v2: (its folder, its limit file, its
    usage file), or (None, why none could be made, None)."""
    reasons = []
    with open("/proc/self/cgroup") as groups:
        lines = [line.rstrip("\n").split(":", 2) for line in groups]
    candidates = [("/sys/fs/cgroup/memory" + path, "memory.limit_in_bytes",
                   "memory.usage_in_bytes")
                  for _, controllers, path in lines if "memory" in controllers.split(",")]
    candidates += [("/sys/fs/cgroup" + path, "memory.max", "memory.current")
                   for number, controllers, path in lines if number == "0" and not controllers]
    for parent, limit_file, usage_file in candidates:
        folder = os.path.join(parent, "imbrica-pytest-%d" % os.getpid())
        try:
            os.mkdir(folder)
        except OSError as e:
            reasons.append("cannot make %s: %s" % (folder, e.strerror))
            continue
        if os.path.exists(os.path.join(folder, limit_file)):
            return folder, limit_file, usage_file
        reasons.append("%s has no %s" % (folder, limit_file))
        os.rmdir(folder)
    return None, "; ".join(reasons) or "the process has no memory control group", None


@pytest.mark.parametrize("call, subject", [("attributes", "The attribute images need"),
                                           ("table", "The table needs")])
def test_arrays_past_a_memory_group_limit_are_a_memory_error(call, subject):
    """Under a memory cgroup the kernel hands out a large array and kills the process as it is
    written; the module weighs its own arrays against the group's limit first."""
    folder, limit_file, usage_file = _memory_group()
    if folder is None:
        pytest.skip("no memory control group can be made here: " + limit_file)
    try:
        # A 12-megapixel frame (36 MB): its nine planes are 108 MB, its table of nine rows
        # 120 MB.
        picture = os.path.join(DATA, "red_top_row_4001x2999.png")
        run = subprocess.run([sys.executable, "-c", ARRAY_IN_A_GROUP, picture, folder,
                              limit_file, usage_file, call], capture_output=True, text=True)
        assert run.returncode == 0, "ended by the kernel: %d %s" % (run.returncode, run.stderr)
        assert run.stdout.startswith("MemoryError %s about " % subject), (
            run.stdout + run.stderr)
    finally:
        for _ in range(100):  # the group goes once the kernel has let go of the process
            try:
                os.rmdir(folder)
                break
            except OSError:
                threading.Event().wait(0.02)


def test_a_damaged_frame_of_a_clip_is_refused_alone(damaged_clip):
    clip = damaged_clip
    assert imbrica.load(clip, frame=1).shape == (48, 64, 3)
    with pytest.raises(imbrica.DamagedPictureError):
        imbrica.load(clip, frame=2)
    with pytest.warns(RuntimeWarning, match="is damaged: parts of it were concealed"):
        assert imbrica.load(clip, frame=2, accept_damaged=True).shape == (48, 64, 3)
