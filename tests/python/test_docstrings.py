# SPDX-License-Identifier: GPL-3.0-or-later
"""The examples in the module's docstrings, which show the rules that decide every number, run
and give what they show."""
import doctest
import importlib.util
import os
import subprocess

import numpy as np
import pytest

import imbrica

FUNCTIONS = sorted(name for name in dir(imbrica)
                   if not name.startswith("_") and callable(getattr(imbrica, name)) and
                   ">>>" in (getattr(imbrica, name).__doc__ or ""))


def test_the_rules_are_shown_where_they_apply():
    assert {"mosaic", "approximation", "new_vexel", "covered", "measures", "sweep",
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


# (subcommand, option or None for the command's own line, what its help says): each option of
# imbrica-cli states the rule it follows, as the module's docstrings do.
HELP_RULES = [
    ("render", "--block-height", "the grid never covers the last row and column"),
    ("render", "--shift-y", "0 to block height - 1"),
    ("render", "--threshold", "one equal to it is not"),
    ("render", "--row", "a half-width: an even width W holds CENTRE-W+1..CENTRE+W-1"),
    ("render", "--aggregate", "average and median round down"),
    ("render", "--view", "not upper minus lower"),
    ("render", "--all-shifts", "lower and upper become intersections over the shifts"),
    ("stats", None, "boundary: upper - lower, which counts blocks the border view leaves white"),
    ("sweep", "--all-shifts", "pixels outside every block are black"),
    ("table", "--decision", "never snapped"),
    ("bins", None, "which is not sorted"),
]


@pytest.mark.parametrize("command, option, rule", HELP_RULES)
def test_the_command_line_help_states_the_rules(command, option, rule):
    text = subprocess.run([os.environ["IMBRICA_CLI"], command, "--help"], check=True,
                          capture_output=True, text=True).stdout
    # CLI11 puts a long option's help on the line after it.
    lines = text.splitlines()
    if option is None:
        said = lines[0]
    else:
        at = next(i for i, line in enumerate(lines) if line.lstrip().startswith(option + " "))
        said = " ".join(lines[at:at + 2])
    assert rule in said
    assert "How Imbrica Computes" in lines[-1] and "rules.md" in lines[-1]
