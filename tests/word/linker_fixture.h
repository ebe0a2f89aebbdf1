// The common set-up of the Word linker tests: a temporary folder, the Word
// double, scripted answers for the choosers and a linker wired to both.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/scripted_prompts.h"
#include "tests/support/temp_folder.h"
#include "tests/word/fake_word.h"
#include "word/word_linker.h"

namespace parvello::testing {

class LinkerTest : public ::testing::Test {
 protected:
  TempFolder folder;
  FakeWord word;
  ScriptedPrompts prompts;
  WordAutoLinkerCOM linker{prompts, word.factory()};

  // Writes a fake document into the folder and chooses it through the
  // document chooser; the working copy is then open as linker.doc().
  std::string choose_document(const std::vector<std::string>& lines, const std::string& name = "Brief.docx") {
    std::string path = folder.file(name);
    FakeWord::write_file(path, lines);
    prompts.open_file_answers.push_back(path);
    auto chosen = linker.select_word_document();
    EXPECT_TRUE(chosen.has_value()) << (prompts.messages.empty() ? "" : prompts.messages.back().text);
    return path;
  }

  // The state behind linker.doc().
  std::shared_ptr<FakeDocumentState> working_document() const {
    return linker.working_copy_path() ? word.document_at(*linker.working_copy_path()) : nullptr;
  }
};

}  // namespace parvello::testing
