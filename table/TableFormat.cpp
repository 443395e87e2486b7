// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableFormat.h"

#include <algorithm>
#include <cctype>

namespace imbrica {

namespace {

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() &&
           std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

TableFormat TableFormatOfName(const std::string& fileName) {
    if (EndsWithNoCase(fileName, ".csv")) {
        return TableFormat::Csv;
    }
    if (EndsWithNoCase(fileName, ".arff")) {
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
    for (TableFormat f : {TableFormat::Text, TableFormat::Csv, TableFormat::Arff}) {
        if (name == TableFormatName(f)) {
            format = f;
            return true;
        }
    }
    return false;
}

}  // namespace imbrica
