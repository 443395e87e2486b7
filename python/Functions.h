// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <pybind11/pybind11.h>

namespace imbrica::python {

// attributes
void RegisterFrameFunctions(pybind11::module_& m);
// load, frames, info, crop, double
void RegisterClipFunctions(pybind11::module_& m);
// mosaic, approximation, new_vexel, kmeans_bins, measures (and its other name stats), sweep,
// histogram
void RegisterVexelFunctions(pybind11::module_& m);
// table, table_frame, write_table
void RegisterTableFunctions(pybind11::module_& m);
// _batch_rules: imbrica-cli batch's plan and reports (batch/), for imbrica.distributed
void RegisterBatchFunctions(pybind11::module_& m);

}  // namespace imbrica::python
