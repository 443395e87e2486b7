// SPDX-License-Identifier: GPL-3.0-or-later
// The extension that every check of a file name's type reads: the output picture's format, the
// table's format and the batch's folder walk.
#include <gtest/gtest.h>

#include "frame/FileExtension.h"

namespace imbrica {
namespace {

struct ExtensionCase {
    const char* name;
    const char* extension;
};

class FileExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FileExtensionTest, IsTheLastPartsTextAfterItsLastDotInLowerCase) {
    EXPECT_EQ(LowerCaseExtension(GetParam().name), GetParam().extension) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileExtensionTest,
    ::testing::Values(ExtensionCase{"out.png", "png"}, ExtensionCase{"OUT.PNG", "png"},
                      ExtensionCase{"t.Arff", "arff"}, ExtensionCase{"t.csv.tab", "tab"},
                      ExtensionCase{"/x.y/b.CsV", "csv"}, ExtensionCase{"dir.png/name", ""},
                      ExtensionCase{"name", ""}, ExtensionCase{"name.", ""},
                      ExtensionCase{"a/.png", "png"}, ExtensionCase{"", ""},
                      // Only ASCII letters change case; other bytes stay as they are.
                      ExtensionCase{"f.\xc3\x89PNG", "\xc3\x89png"}));

}  // namespace
}  // namespace imbrica
