# SPDX-License-Identifier: GPL-3.0-or-later
"""Masks: the black pixels of the approximations and the new vexel, and the pixels the block
grid covers, against the images and against the grid's rule worked out here."""
import os

import numpy as np
import pytest

import imbrica

SAMPLE = os.environ["IMBRICA_SAMPLE_PICTURE"]


@pytest.fixture(scope="module")
def attrs():
    return imbrica.attributes(imbrica.load(SAMPLE))


def grid_by_rule(height, width, block, shift):
    """Block tops shift_y, shift_y + H, ... below height - H, lefts likewise: the last row and
    column are never inside a block."""
    mask = np.zeros((height, width), bool)
    (bh, bw), (sy, sx) = block, shift
    for top in range(sy, height - bh, bh):
        for left in range(sx, width - bw, bw):
            mask[top:top + bh, left:left + bw] = True
    return mask


GRIDS = [((5, 6), (2, 2), (0, 0)), ((5, 6), (2, 2), (1, 1)), ((4, 4), (2, 2), (0, 0)),
         ((2, 7), (2, 1), (0, 0)), ((9, 10), (3, 4), (2, 1)), ((1, 1), (1, 1), (0, 0)),
         ((17, 5), (16, 1), (0, 0)), ((0, 3), (1, 1), (0, 0))]


@pytest.mark.parametrize("shape, block, shift", GRIDS)
def test_covered_is_the_grid(shape, block, shift):
    np.testing.assert_array_equal(imbrica.covered(shape, block, shift),
                                  grid_by_rule(*shape, block, shift))
    union = np.zeros(shape, bool)
    for sy in range(block[0]):
        for sx in range(block[1]):
            union |= grid_by_rule(*shape, block, (sy, sx))
    np.testing.assert_array_equal(imbrica.covered(shape, block, shift, all_shifts=True), union)
    # An RGB image's shape gives its plane's mask.
    np.testing.assert_array_equal(imbrica.covered(shape + (3,), block, shift),
                                  imbrica.covered(shape, block, shift))


@pytest.mark.parametrize("shape, error", [((3,), TypeError), ("4x4", TypeError),
                                          ((-1, 4), ValueError), ((2**31, 2), ValueError)])
def test_covered_refuses_a_shape_that_is_no_image(shape, error):
    with pytest.raises(error, match="shape"):
        imbrica.covered(shape)


APPROXIMATIONS = [(kind, block, shift, all_shifts)
                  for kind in ("upper", "lower", "border")
                  for block, shift, all_shifts in [((2, 2), (0, 0), False), ((4, 3), (3, 1), False),
                                                   ((3, 5), (0, 0), True)]]


@pytest.mark.parametrize("kind, block, shift, all_shifts", APPROXIMATIONS)
def test_an_approximation_mask_is_its_black_pixels_inside_the_grid(attrs, kind, block, shift,
                                                                   all_shifts):
    # Black outside the blocks too, where the one-shift image holds the plane itself.
    plane = attrs[2].copy()
    plane[-1, :] = 0
    plane[:, :shift[1]] = 0
    image = imbrica.approximation(plane, kind, 100, block, shift, all_shifts)
    mask = imbrica.approximation(plane, kind, 100, block, shift, all_shifts, mask=True)
    grid = imbrica.covered(plane.shape, block, shift, all_shifts)
    assert mask.dtype == bool and mask.shape == plane.shape
    np.testing.assert_array_equal(mask, (image == 0) & grid)
    assert ((image == 0) & ~grid).any()  # what counting zeros would have taken in
    if kind != "border":
        assert int(mask.sum()) == imbrica.measures(plane, 100, block, shift, all_shifts)[kind]


@pytest.mark.parametrize("options", [dict(), dict(bins=8, snap="upper", kmeans=True),
                                     dict(bins=16, snap="lower")])
def test_a_new_vexel_mask_is_its_black_pixels(attrs, options):
    rows = {3: (100, 40), 8: (90, 80)}
    image = imbrica.new_vexel(attrs, rows, **options)
    mask = imbrica.new_vexel(attrs, rows, mask=True, **options)
    assert mask.dtype == bool
    np.testing.assert_array_equal(mask, image == 0)
    assert int(mask.sum()) == imbrica.measures(attrs[2], attrs=attrs, rows=rows,
                                               **options)["inside"]


def test_an_entropy_image_has_no_mask(attrs):
    with pytest.raises(ValueError, match="mask needs entropy=False"):
        imbrica.new_vexel(attrs, {3: (100, 40)}, entropy=True, mask=True)
