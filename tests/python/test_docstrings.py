# SPDX-License-Identifier: GPL-3.0-or-later
"""The examples in the module's docstrings, which show the rules that decide every number, run
and give what they show."""
import doctest
import importlib.util
import os

import numpy as np
import pytest

import imbrica

FUNCTIONS = sorted(name for name in dir(imbrica)
                   if not name.startswith("_") and callable(getattr(imbrica, name)) and
                   ">>>" in (getattr(imbrica, name).__doc__ or ""))


def test_the_rules_are_shown_where_they_apply():
    assert {"mosaic", "approximation", "new_vexel", "covered", "measures",
            "table"} <= set(FUNCTIONS)


@pytest.mark.parametrize("name", FUNCTIONS)
def test_docstring_examples_give_what_they_show(name):
    doc = getattr(imbrica, name).__doc__
    if "import pandas" in doc and importlib.util.find_spec("pandas") is None:
        pytest.skip("the example needs pandas, which is not installed")
    test = doctest.DocTestParser().get_doctest(doc, {"imbrica": imbrica, "np": np}, name,
                                               None, 0)
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    output = []
    runner.run(test, out=output.append)
    assert runner.failures == 0, "".join(output)


RULES_PAGE = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "rules.md")


def test_the_rules_page_examples_give_what_they_show():
    failed, attempted = doctest.testfile(RULES_PAGE, module_relative=False,
                                         globs={"imbrica": imbrica, "np": np},
                                         optionflags=doctest.ELLIPSIS, report=True)
    assert attempted > 0 and failed == 0
