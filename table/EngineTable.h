// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "frame/Progress.h"
#include "frame/Status.h"
#include "vexel/ValueRange.h"

namespace imbrica {

class CVexelEngine;

// Writes the decision table of the picked rows over the engine's width x height pixels, with
// the progress window's status texts and steps, in the format the name's extension says (.csv,
// .arff, else the text table).
Status WriteDecisionTable(const CVexelEngine& engine, const std::string& fileName,
                          const AttributeSelection& selection, IProgress& progress);

}  // namespace imbrica
