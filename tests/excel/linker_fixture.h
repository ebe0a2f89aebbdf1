// The common set-up of the Excel linker tests against the Excel double: a
// temporary folder holding the chosen workbook and the exhibits, scripted
// answers for the choosers, and a linker wired to both.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "excel/excel_linker.h"
#include "ui/scripted_prompts.h"
#include "tests/support/temp_folder.h"
#include "tests/excel/fake_excel.h"

namespace parvello::testing {

class ExcelLinkerTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::shared_ptr<FakeExcelState> excel = std::make_shared<FakeExcelState>();
  ScriptedPrompts prompts;
  ExcelAutoLinker linker{prompts, fake_excel_factory(excel)};

  // Chooses a workbook of that name in the folder (created empty when
  // missing); the working copy is then open.
  std::string choose(const std::string& name = "Book.xlsx") {
    if (!std::filesystem::exists(folder.file(name))) folder.touch(name);
    prompts.open_file_answers.push_back(folder.file(name));
    auto chosen = linker.select_excel_file();
    EXPECT_TRUE(chosen.has_value());
    return folder.file(name);
  }

  // A workbook chosen, the folder as exhibit folder, and column `column`.
  void ready(long column = 1) {
    choose();
    linker.set_target_folder(folder.str());
    linker.set_mode("exhibit");
    linker.select_column(column);
  }
};

// Captures what the linker traces while `run` runs.
template <typename Run>
std::string traced(Run run) {
  ::testing::internal::CaptureStdout();
  run();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace parvello::testing
