// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// The file formats of a decision table:
//   Text  "K+1 N", then "v1 v2 ... vK d" per pixel, CR LF: the rough-set tools' own format
//   Csv   RFC 4180: a header of the column names ("hsi-hue", ..., "decision"), then
//         "v1,v2,...,vK,d" per pixel, CR LF
//   Arff  "@RELATION imbrica", one "@ATTRIBUTE name NUMERIC" per picked row,
//         "@ATTRIBUTE decision {0,1}", "@DATA", then "v1,...,vK,d" per pixel, LF
enum class TableFormat { Text, Csv, Arff };

// The format a file name's extension stands for, case ignored: .csv and .arff; every other
// name (.tab, .trn, .tst, .txt or none) is the text table.
TableFormat TableFormatOfName(const std::string& fileName);

// "tab", "csv", "arff": the command line's names; TableFormatFromName reads them back and
// gives false for any other name.
const char* TableFormatName(TableFormat format);
bool TableFormatFromName(const std::string& name, TableFormat& format);

}  // namespace imbrica
