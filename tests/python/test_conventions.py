# SPDX-License-Identifier: GPL-3.0-or-later
"""The module follows Python's conventions: paths of any kind, errors that name the argument,
and a table whose decision is the new vexel's."""
import os
import pathlib
import pickle
import subprocess

import numpy as np
import pytest

import imbrica

CLI = os.environ["IMBRICA_CLI"]
DATA = os.environ["IMBRICA_TEST_DATA"]
SAMPLE = os.environ["IMBRICA_SAMPLE_PICTURE"]
SMALL = os.path.join(DATA, "png_5x3.png")


@pytest.fixture(scope="module")
def photo():
    return imbrica.attributes(imbrica.load(SAMPLE))


PATH_KINDS = [str, os.fsencode, pathlib.Path, pathlib.PurePosixPath]


class FsPath:
    """os.PathLike of the user's own, giving bytes."""

    def __init__(self, path):
        self.path = os.fsencode(path)

    def __fspath__(self):
        return self.path


@pytest.mark.parametrize("kind", PATH_KINDS + [FsPath], ids=lambda k: k.__name__)
def test_every_kind_of_path_reads_and_writes_the_same_file(tmp_path, kind):
    frame = imbrica.load(SMALL)
    np.testing.assert_array_equal(imbrica.load(kind(SMALL)), frame)
    assert imbrica.info(kind(SMALL)) == imbrica.info(SMALL)
    assert [i for i, _ in imbrica.frames(kind(SMALL))] == [0]
    attrs = imbrica.attributes(frame)
    imbrica.write_table(kind(str(tmp_path / "t.csv")), attrs, {3: (100, 40)})
    imbrica.write_table(str(tmp_path / "u.csv"), attrs, {3: (100, 40)})
    assert (tmp_path / "t.csv").read_bytes() == (tmp_path / "u.csv").read_bytes()


def test_a_name_that_is_not_utf8_reaches_its_file(tmp_path):
    name = os.fsdecode(b"caf\xe9.png")  # a surrogate-escaped str, as os.listdir gives it
    (tmp_path / name).write_bytes(open(SMALL, "rb").read())
    np.testing.assert_array_equal(imbrica.load(tmp_path / name), imbrica.load(SMALL))


PLANE = np.zeros((300, 400), np.uint8)
ATTRS = np.zeros((9, 3, 4), np.uint8)

# (call, exception, the whole message): wrong types name the argument and the type wanted, and
# never show the picture's values.
TYPE_ERRORS = [
    (lambda: imbrica.approximation(PLANE, threshold=PLANE), TypeError,
     "threshold must be an integer, got ndarray"),
    (lambda: imbrica.approximation(PLANE, threshold=1.5), TypeError,
     "threshold must be an integer, got float"),
    (lambda: imbrica.mosaic(PLANE, block=PLANE), TypeError,
     "block must be a pair of integers, got ndarray of shape (300, 400)"),
    (lambda: imbrica.mosaic(PLANE, block=(2, "2")), TypeError,
     "block must be a pair of integers, got (2, '2')"),
    (lambda: imbrica.mosaic(PLANE, aggregate=3), TypeError, "aggregate must be a str, got int"),
    (lambda: imbrica.approximation(PLANE, all_shifts="yes"), TypeError,
     "all_shifts must be True or False, got str"),
    (lambda: imbrica.new_vexel(ATTRS, {3: PLANE}), TypeError,
     "row 3 (centre, width) must be a pair of integers, got ndarray of shape (300, 400)"),
    (lambda: imbrica.load(3), TypeError, "path must be str, bytes or os.PathLike, got int"),
    (lambda: imbrica.frames(SMALL, step=PLANE), TypeError, "step must be an integer, got ndarray"),
    (lambda: imbrica.approximation(PLANE, threshold=2**70), ValueError,
     "threshold is out of range, got 1180591620717411303424"),
    (lambda: imbrica.mosaic(PLANE, blok=(2, 2)), TypeError,
     "mosaic(): got an unexpected keyword argument 'blok'"),
    (lambda: imbrica.stats(PLANE, treshold=100), TypeError,
     "measures(): got an unexpected keyword argument 'treshold'"),
    (lambda: imbrica.approximation(), TypeError,
     "approximation(): missing a required argument: 'plane'"),
    (lambda: imbrica.crop(PLANE, 0, 0, 1, 1, 5), TypeError, "crop(): too many positional arguments"),
]


@pytest.mark.parametrize("call, error, message", TYPE_ERRORS)
def test_wrong_arguments_are_named_with_the_type_they_need(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == message


def test_numpy_integers_and_bools_are_taken_as_python_ones():
    plane = np.arange(48, dtype=np.uint8).reshape(6, 8)
    np.testing.assert_array_equal(
        imbrica.approximation(plane, threshold=np.int64(20), block=np.array([2, 2]),
                              all_shifts=np.bool_(True)),
        imbrica.approximation(plane, threshold=20, block=(2, 2), all_shifts=True))


def test_functions_travel_by_name_as_dask_sends_them():
    for function in (imbrica.measures, imbrica.stats, imbrica.load, imbrica.new_vexel):
        assert pickle.loads(pickle.dumps(function)) is function


def test_stats_is_the_documented_other_name_of_measures():
    assert imbrica.stats is imbrica.measures
    assert "stats is another name" in imbrica.measures.__doc__
    assert "handle" not in imbrica.measures.__doc__.split("\n")[0]


# Rows whose snapped ranges differ from the unsnapped ones on the photo.
NEW_VEXEL_CASES = [
    ({3: (100, 40), 9: (150, 60)}, dict(bins=16, snap="upper")),
    ({2: (60, 30)}, dict(bins=8, snap="lower")),
    ({3: (100, 40)}, dict(bins=4, snap="upper", kmeans=True)),
    ({1: (30, 20), 3: (90, 50)}, dict(bins=5, snap="lower", kmeans=True)),
]


@pytest.mark.parametrize("rows, options", NEW_VEXEL_CASES)
def test_the_new_vexel_decision_is_the_new_vexel_image(photo, rows, options):
    image = imbrica.new_vexel(photo, rows, **options)
    table = imbrica.table(photo, rows, decision="new-vexel", **options)
    np.testing.assert_array_equal(table[:, -1], (image == 0).ravel())
    # The values are those of the default table; only the decision differs.
    ranges = imbrica.table(photo, rows)
    np.testing.assert_array_equal(table[:, :-1], ranges[:, :-1])
    assert (table[:, -1] != ranges[:, -1]).any()
    counts = imbrica.measures(photo[2], attrs=photo, rows=rows, **options)
    assert (counts["inside"], counts["outside"]) == (table[:, -1].sum(),
                                                      (table[:, -1] == 0).sum())


def test_the_command_line_writes_the_new_vexel_decision_the_module_writes(photo, tmp_path):
    rows, options = NEW_VEXEL_CASES[2]
    imbrica.write_table(tmp_path / "module.arff", photo, rows, decision="new-vexel", **options)
    subprocess.run([CLI, "table", SAMPLE, str(tmp_path / "cli.arff"), "--row", "3:100:40",
                    "--decision", "new-vexel", "--bins", "4", "--snap", "upper", "--kmeans"],
                   check=True, capture_output=True)
    assert (tmp_path / "cli.arff").read_bytes() == (tmp_path / "module.arff").read_bytes()


@pytest.mark.parametrize("options", [["--snap", "upper"], ["--bins", "3"], ["--kmeans"]])
def test_new_vexel_options_without_its_decision_are_usage_errors(tmp_path, options):
    run = subprocess.run([CLI, "table", SMALL, str(tmp_path / "t.tab"), "--row", "3:100:40",
                          *options], capture_output=True, text=True)
    assert run.returncode == 2
    assert "needs --decision new-vexel" in run.stderr
    assert not (tmp_path / "t.tab").exists()
    with pytest.raises(ValueError, match='needs decision="new-vexel"'):
        imbrica.table(ATTRS, {3: (1, 1)}, **{options[0][2:]: options[1] if len(options) > 1
                                             else True})


def test_table_frame_names_its_columns_after_the_slots():
    pandas = pytest.importorskip("pandas")
    attrs = imbrica.attributes(imbrica.load(SMALL))
    rows = {9: (128, 100), 3: (100, 40)}
    frame = imbrica.table_frame(attrs, rows, xy=True)
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == ["x", "y", "intensity", "value", "decision"]
    height, width = attrs.shape[1:]
    assert list(frame.x) == list(range(width)) * height
    assert list(frame.y) == [y for y in range(height) for _ in range(width)]
    np.testing.assert_array_equal(frame.iloc[:, 2:].to_numpy(), imbrica.table(attrs, rows))
    assert list(imbrica.table_frame(attrs, rows).columns) == ["intensity", "value",
                                                              "decision"]


@pytest.mark.parametrize("value", [0, 100, 255])
def test_a_flat_plane_gives_every_kmeans_bin_its_one_value(value):
    assert imbrica.kmeans_bins(np.full((4, 5), value, np.uint8), bins=3) == [(value, value)] * 3


# (command line arguments, the option it names, the module's call): a value out of its range, or
# a name none of the choices, is refused in the same words by both, the command line putting
# its option before them.
SAME_REFUSALS = [
    (["stats", SMALL, "--source", "3", "--block-height", "0"], "--block-height",
     lambda: imbrica.mosaic(PLANE, block=(0, 2))),
    (["stats", SMALL, "--source", "3", "--block-height", "4", "--shift-y", "4"], "--shift-y",
     lambda: imbrica.mosaic(PLANE, block=(4, 2), shift=(4, 0))),
    (["stats", SMALL, "--source", "3", "--threshold", "256"], "--threshold",
     lambda: imbrica.approximation(PLANE, threshold=256)),
    (["stats", SMALL, "--source", "3", "--row", "3:256:4"], "--row",
     lambda: imbrica.new_vexel(ATTRS, {3: (256, 4)})),
    (["stats", SMALL, "--source", "3", "--row", "10:1:1"], "--row",
     lambda: imbrica.new_vexel(ATTRS, {10: (1, 1)})),
    (["stats", SMALL, "--source", "3", "--bins", "33"], "--bins",
     lambda: imbrica.new_vexel(ATTRS, bins=33)),
    (["stats", SMALL, "--source", "3", "--snap", "both"], "--snap",
     lambda: imbrica.new_vexel(ATTRS, snap="both")),
    (["render", SMALL, "-", "--format", "pgm", "--aggregate", "mean"], "--aggregate",
     lambda: imbrica.mosaic(PLANE, aggregate="mean")),
    (["table", SMALL, "-", "--format", "csv", "--decision", "both"], "--decision",
     lambda: imbrica.table(ATTRS, decision="both")),
    (["info", SMALL, "--frame", "-1"], "--frame", lambda: imbrica.load(SMALL, frame=-1)),
]


@pytest.mark.parametrize("args, option, call", SAME_REFUSALS,
                         ids=["block", "shift", "threshold", "centre", "row", "bins", "snap",
                              "aggregate", "decision", "frame"])
def test_both_front_ends_refuse_a_value_in_the_same_words(args, option, call):
    with pytest.raises(ValueError) as refused:
        call()
    run = subprocess.run([CLI, *args], capture_output=True, text=True)
    assert run.returncode == 2
    assert run.stderr.splitlines()[0] == option + ": " + str(refused.value)
