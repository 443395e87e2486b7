// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableFormat.h"

#include "frame/FileExtension.h"

namespace imbrica {

// Maps table formats to and from file extensions and command-line names. An unknown extension
// falls back to the text table, while an unknown name is refused.
TableFormat TableFormatOfName(const std::string& fileName) {
    const std::string extension = LowerCaseExtension(fileName);
    if (extension == "csv") {
        return TableFormat::Csv;
    }
    if (extension == "arff") {
        return TableFormat::Arff;
    }
    return TableFormat::Text;
}

const char* TableFormatName(TableFormat format) {
    switch (format) {
        case TableFormat::Csv:
            return "csv";
        case TableFormat::Arff:
            return "arff";
        case TableFormat::Text:
            break;
    }
    return "tab";
}

bool TableFormatFromName(const std::string& name, TableFormat& format) {
    // Comparing with TableFormatName keeps the two directions in step. The match is exact, so
    // "CSV" gives false, and format is then left unchanged.
    for (TableFormat f : {TableFormat::Text, TableFormat::Csv, TableFormat::Arff}) {
        if (name == TableFormatName(f)) {
            format = f;
            return true;
        }
    }
    return false;
}

}  // namespace imbrica
