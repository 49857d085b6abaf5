#pragma once
// A bill folder for the link tests: gikai/gian.htm with the budget workbook yosan/r05.htm beside
// it, and the job of that document.

#include "job/BillJob.h"
#include "support/TempDir.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

namespace tarvelo::test {

class BillFolderTest : public ::testing::Test {
protected:
    TempDir dir;
    TestHost host;
    BillJob job{host};

    void SetUp() override
    {
        dir.write("gikai/gian.htm", "");
        dir.write("gikai/yosan/r05.htm", "");
        job.document.folder = dir.path("gikai/");
        job.document.name = "gian";
    }
};

} // namespace tarvelo::test
