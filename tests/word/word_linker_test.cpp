// The Word instance and the working copy: start-up with Word's features off,
// settings written back, document and folder choice, clean-up.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/word/linker_fixture.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

// Drives the linker through the life of a Word instance: starting it, remembering and switching
// off its settings, choosing a document and a folder, and releasing it again. The fake Word keeps
// its settings as named booleans and has switches that make single steps fail; answers for the
// choosers are queued in the prompts before the call that asks for them. Starting Word records the
// old settings, and restoring writes back what was recorded, so a test that changes a starting
// value does so before initialize_word. This list gives the order in which the settings are
// remembered.
const std::vector<std::string> kRememberedOrder = {
    "CheckGrammarAsYouType", "CheckSpellingAsYouType", "SuggestSpellingCorrections",
    "AutoFormatAsYouTypeApplyHeadings", "AutoFormatAsYouTypeApplyBulletedLists",
    "AutoFormatAsYouTypeApplyNumberedLists", "ScreenUpdating", "EnableEvents"};

// Drops the values and keeps the order, so that the sequence of names can be compared on its own.
std::vector<std::string> names_of(const std::vector<std::pair<std::string, bool>>& settings) {
  std::vector<std::string> names;
  for (const auto& [name, value] : settings) names.push_back(name);
  return names;
}

using WordStartUp = LinkerTest;

TEST_F(WordStartUp, RemembersSettingsInOrderTurnsThemOffAndWritesThemBack) {
  // Two settings start off, to tell restoring the earlier value apart from simply switching
  // everything on.
  word.settings["CheckGrammarAsYouType"] = false;
  word.settings["EnableEvents"] = false;

  ASSERT_TRUE(linker.initialize_word());
  EXPECT_EQ(names_of(linker.original_word_settings()), kRememberedOrder);
  for (const auto& [name, value] : linker.original_word_settings()) {
    // The remembered value is the one from before start-up: false for the two settings changed
    // above, true for the other six.
    EXPECT_EQ(value, name != "CheckGrammarAsYouType" && name != "EnableEvents") << name;
    EXPECT_FALSE(word.settings[name]) << name;
  }
  // Visible and DisplayAlerts are switched off as well, but they are not in the remembered list
  // and so are not part of what is restored.
  EXPECT_FALSE(word.settings["Visible"]);
  EXPECT_FALSE(word.settings["DisplayAlerts"]);

  linker.restore_word_settings();
  for (const std::string& name : kRememberedOrder) {
    EXPECT_EQ(word.settings[name], name != "CheckGrammarAsYouType" && name != "EnableEvents") << name;
  }
  // The blank document that makes Word keep the options is closed again.
  EXPECT_TRUE(word.open_documents().empty());
  // Restoring does not empty the list; it still holds its eight entries.
  EXPECT_EQ(linker.original_word_settings().size(), kRememberedOrder.size());
}

TEST_F(WordStartUp, UnreadableSettingIsTurnedOffAnywayAndNotRestored) {
  // Reading these two fails while writing them works, so the linker can switch them off without
  // knowing what they were.
  word.switches.unreadable_settings = {"CheckSpellingAsYouType", "ScreenUpdating"};
  linker.initialize_word();

  auto names = names_of(linker.original_word_settings());
  EXPECT_EQ(std::count(names.begin(), names.end(), "CheckSpellingAsYouType"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ScreenUpdating"), 0);
  EXPECT_FALSE(word.settings["CheckSpellingAsYouType"]);
  EXPECT_FALSE(word.settings["ScreenUpdating"]);

  linker.restore_word_settings();
  // With no remembered value there is nothing to write back, so the two stay off, while a readable
  // setting comes on again.
  EXPECT_FALSE(word.settings["CheckSpellingAsYouType"]);
  EXPECT_FALSE(word.settings["ScreenUpdating"]);
  EXPECT_TRUE(word.settings["CheckGrammarAsYouType"]);
}

// A setting Word refuses ends its own group of settings; the other groups
// still go through.
TEST_F(WordStartUp, RefusedSettingEndsOnlyItsGroup) {
  struct Case {
    std::string refused;
    std::vector<std::string> left_on;
  };
  // The rows show three groups: the first three names of kRememberedOrder, the three AutoFormat
  // names, and the last two. A refusal leaves on the refused setting and those after it in its
  // group. Refusing the bulleted lists keeps the numbered lists on too, but the headings, written
  // earlier, are already off.
  const std::vector<Case> cases = {
      {"ScreenUpdating", {"ScreenUpdating", "EnableEvents"}},
      {"EnableEvents", {"EnableEvents"}},
      {"CheckGrammarAsYouType", {"CheckGrammarAsYouType", "CheckSpellingAsYouType", "SuggestSpellingCorrections"}},
      {"AutoFormatAsYouTypeApplyBulletedLists",
       {"AutoFormatAsYouTypeApplyBulletedLists", "AutoFormatAsYouTypeApplyNumberedLists"}},
  };
  for (const Case& c : cases) {
    // A new fake Word for each row, so that settings switched off in one row do not count in the
    // next.
    FakeWord fresh;
    fresh.switches.unwritable_settings = {c.refused};
    WordAutoLinkerCOM other(prompts, fresh.factory());
    // A refused setting does not make start-up fail; initialize_word still returns true.
    EXPECT_TRUE(other.initialize_word()) << c.refused;
    for (const std::string& name : kRememberedOrder) {
      bool expected_on = std::count(c.left_on.begin(), c.left_on.end(), name) > 0;
      EXPECT_EQ(fresh.settings[name], expected_on) << c.refused << ": " << name;
    }
  }
}

TEST_F(WordStartUp, FailuresGiveTheStartUpMessage) {
  struct Case {
    const char* what;
    void (*arrange)(FakeWord::Switches&);
    std::string error;
  };
  // Start-up tries twice to create Word, so two failures use up both attempts. In the other two
  // rows Word is created and a later step fails.
  const std::vector<Case> cases = {
      {"both creation attempts", [](FakeWord::Switches& s) { s.creation_failures = 2; }, "Word is not installed"},
      {"Visible", [](FakeWord::Switches& s) { s.fail_visible = true; }, "Visible cannot be set"},
      {"Documents.Count", [](FakeWord::Switches& s) { s.fail_documents_count = true; },
       "Documents are not available"},
  };
  for (const Case& c : cases) {
    FakeWord fresh;
    c.arrange(fresh.switches);
    WordAutoLinkerCOM other(prompts, fresh.factory());
    try {
      other.initialize_word();
      // Records the missing exception without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const std::runtime_error& e) {
      // The message is a fixed opening, the reason of the step that failed, and the same advice in
      // every row.
      EXPECT_EQ(std::string(e.what()),
                "Could not initialize Microsoft Word: " + c.error +
                    "\n\nPlease ensure:\n1. Word is installed\n2. Word is not currently busy\n"
                    "3. You have proper permissions\n4. Try closing all Word instances and restarting")
          << c.what;
    }
    // The linker must not keep a half-started Word. Whether the fake one was told to quit depends
    // on the row: creations stays 0 when both attempts fail, and then there is nothing to quit.
    EXPECT_EQ(other.word_app(), nullptr) << c.what;
    // An instance that did start is not left running.
    EXPECT_EQ(fresh.quit, fresh.creations > 0) << c.what;
  }
}

TEST_F(WordStartUp, SecondCreationAttemptAndRunningInstanceAreReused) {
  // One failure is absorbed by the second attempt; the second initialize_word call then finds Word
  // running and creates nothing, so creations ends at 1.
  word.switches.creation_failures = 1;
  EXPECT_TRUE(linker.initialize_word());
  EXPECT_TRUE(linker.initialize_word());
  EXPECT_EQ(word.creations, 1);
}

TEST_F(WordStartUp, RestorationWithNothingRememberedTouchesNothing) {
  linker.restore_word_settings();  // Word not running
  // With all eight settings unreadable the remembered list is empty, although Word itself starts.
  word.switches.unreadable_settings.insert(kRememberedOrder.begin(), kRememberedOrder.end());
  linker.initialize_word();
  // Start-up makes calls of its own; they are dropped so that only those of the restoration are
  // counted.
  word.calls.clear();
  linker.restore_word_settings();
  // With an empty list not even the blank document is added.
  EXPECT_TRUE(word.calls.empty());
}

TEST_F(WordStartUp, RestorationGoesOnPastRefusedSettingsAndBlankDocument) {
  linker.initialize_word();
  // Set after start-up, so the setting was switched off normally and only writing it back is
  // refused. It comes first in the remembered order, so the settings checked below are reached
  // only if the restoration carries on.
  word.switches.unwritable_settings = {"CheckGrammarAsYouType"};
  word.switches.fail_add_blank_document = true;
  linker.restore_word_settings();
  EXPECT_FALSE(word.settings["CheckGrammarAsYouType"]);
  EXPECT_TRUE(word.settings["EnableEvents"]);
  EXPECT_TRUE(word.settings["AutoFormatAsYouTypeApplyNumberedLists"]);
}

using DocumentChoice = LinkerTest;

// The working copy lies in a private temporary folder, never beside the
// chosen document, and goes with that folder at clean-up.
TEST_F(DocumentChoice, MakesAndOpensAWorkingCopyInAPrivateFolder) {
  std::string chosen = choose_document({"P See Ex. 5."});

  ASSERT_TRUE(linker.working_copy_path());
  const std::string copy = *linker.working_copy_path();
  EXPECT_EQ(fs::path(copy).filename(), "Brief_with_links.docx");
  // rfind with position 0 can match only at the start, so a result of 0 means the folder name
  // begins with this prefix.
  EXPECT_EQ(fs::path(copy).parent_path().filename().string().rfind("parvello-word-copy-", 0), 0u) << copy;
  EXPECT_TRUE(fs::exists(copy));
  // The mask leaves just the permission bits: the owner has full access, group and others have
  // none.
  EXPECT_EQ(fs::status(fs::path(copy).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.str()), fs::directory_iterator{}), 1) << "only the brief";
  EXPECT_EQ(linker.original_doc_path(), chosen);
  EXPECT_EQ(linker.doc_folder(), folder.str());
  EXPECT_EQ(linker.target_folder(), folder.str());

  // Two documents are open, in this order: the working copy for writing, then the chosen document
  // as read-only.
  auto open = word.open_documents();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0]->path, copy);
  EXPECT_FALSE(open[0]->read_only);
  EXPECT_EQ(open[1]->path, chosen);
  EXPECT_TRUE(open[1]->read_only);
  // The fake Word stores each paragraph as a line, so this text shows that the chosen file is
  // unchanged.
  EXPECT_EQ(read_file(chosen), "P See Ex. 5.\n");
  // The chooser was asked as the document chooser.
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(prompts.questions[0].title, "Select Word Document");
  ASSERT_EQ(prompts.questions[0].filters.size(), 2u);
  EXPECT_EQ(prompts.questions[0].filters[0].patterns, "*.docx *.doc");
  EXPECT_EQ(prompts.questions[0].filters[1].patterns, "*.*");
}

TEST_F(DocumentChoice, ReturnsThePathAsTheChooserGaveIt) {
  FakeWord::write_file(folder.file("Brief.docx"), {"P text"});
  // The extra "/./" makes the given spelling differ from the normalised one: the caller gets the
  // path back as typed, while the linker stores it without the detour.
  std::string as_given = folder.str() + "/./Brief.docx";
  prompts.open_file_answers.push_back(as_given);
  EXPECT_EQ(linker.select_word_document(), as_given);
  EXPECT_EQ(linker.original_doc_path(), folder.file("Brief.docx"));
}

TEST_F(DocumentChoice, WorkingCopyNameCountsUpWhileTaken) {
  struct Case {
    std::vector<std::string> existing;
    bool bates;
    std::string chosen;
    std::string expected;
  };
  // The first free name wins: with the plain name and _1 taken, the result is _2. The Bates suffix
  // is a different name, so the files taken in exhibit mode do not count against it. The extension
  // is kept as it is, .doc included, and a name without one gets just the suffix.
  const std::vector<Case> cases = {
      {{}, false, "Brief.docx", "Brief_with_links.docx"},
      {{"Brief_with_links.docx"}, false, "Brief.docx", "Brief_with_links_1.docx"},
      {{"Brief_with_links.docx", "Brief_with_links_1.docx"}, false, "Brief.docx", "Brief_with_links_2.docx"},
      {{"Brief_with_links.docx", "Brief_with_links_1.docx"}, true, "Brief.docx", "Brief_with_bates_links.docx"},
      {{}, false, "Old Brief.doc", "Old Brief_with_links.doc"},
      {{}, false, "README", "README_with_links"},
  };
  for (const Case& c : cases) {
    // A folder for each row, so that the files of one row do not push up the counter of the next.
    TempFolder place;
    for (const std::string& name : c.existing) place.touch(name);
    linker.set_link_mode(c.bates ? LinkMode::bates : LinkMode::exhibit, "");
    EXPECT_EQ(linker.working_copy_name_for(place.file(c.chosen)), place.file(c.expected)) << c.chosen;
  }
}

TEST_F(DocumentChoice, CancelLeavesWordRunningAndNothingChosen) {
  // No answer is queued, which stands for a cancelled chooser.
  EXPECT_EQ(linker.select_word_document(), std::nullopt);
  // Word is started before the chooser is asked, and cancelling does not shut it down.
  EXPECT_NE(linker.word_app(), nullptr);
  EXPECT_FALSE(word.quit);
  EXPECT_EQ(linker.doc(), nullptr);
  EXPECT_EQ(linker.original_doc_path(), std::nullopt);
}

TEST_F(DocumentChoice, MissingFileIsReportedAndNothingChanges) {
  std::string missing = folder.file("Gone.docx");
  prompts.open_file_answers.push_back(missing);
  EXPECT_EQ(linker.select_word_document(), std::nullopt);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Error");
  EXPECT_EQ(prompts.messages[0].text, "File does not exist: " + missing);
  EXPECT_EQ(linker.doc(), nullptr);
}

TEST_F(DocumentChoice, OpenFailureIsShownAndLeavesNoWorkingCopy) {
  FakeWord::write_file(folder.file("Brief.docx"), {"P text"});
  // The file exists and can be copied; only opening a document for writing fails, so the linker
  // already has a working copy to dispose of.
  word.switches.fail_open_for_writing = true;
  prompts.open_file_answers.push_back(folder.file("Brief.docx"));

  EXPECT_EQ(linker.select_word_document(), std::nullopt);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].title, "Error");
  // The message names the chosen file, not the working copy.
  EXPECT_EQ(prompts.messages[0].text, "Could not open document: Could not open " + folder.file("Brief.docx"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.str()), fs::directory_iterator{}), 1) << "only the brief";
  EXPECT_TRUE(word.open_documents().empty());
}

TEST_F(DocumentChoice, SecondChoiceClosesTheFirstAndRemovesItsWorkingCopy) {
  choose_document({"P first"}, "One.docx");
  // These handles are kept so that the closed flag can still be read once the documents have left
  // the open list.
  auto first_docs = word.open_documents();
  const std::string first_copy = *linker.working_copy_path();
  choose_document({"P second"}, "Two.docx");

  for (const auto& state : first_docs) EXPECT_TRUE(state->closed) << state->path;
  EXPECT_FALSE(fs::exists(first_copy));
  EXPECT_EQ(fs::path(*linker.working_copy_path()).filename(), "Two_with_links.docx");
  // Two is the second document's own pair, working copy and original; nothing of the first pair is
  // still open.
  EXPECT_EQ(word.open_documents().size(), 2u);
}

TEST_F(DocumentChoice, BatesModeBuildsTheMapFromTheDocumentFolder) {
  folder.touch("VORNA_000001.pdf");
  folder.touch("VORNA_000011.pdf");
  // The mode is set before the document is chosen, since that choice both builds the map from the
  // folder and names the working copy.
  linker.set_bates_mode(true, "VORNA_");
  choose_document({"P See VORNA_000012."});
  EXPECT_EQ(linker.bates_pdf_map().size(), 2u);
  EXPECT_EQ(fs::path(*linker.working_copy_path()).filename(), "Brief_with_bates_links.docx");
}

using FolderChoice = LinkerTest;

TEST_F(FolderChoice, TitleAndStartingPlaceFollowModeAndDocument) {
  // Asked before there is a document, so the chooser starts in "." rather than in a document
  // folder.
  EXPECT_EQ(linker.select_exhibit_folder(), std::nullopt);
  choose_document({"P text"});
  linker.set_link_mode(LinkMode::bates, "");
  EXPECT_EQ(linker.select_exhibit_folder(), std::nullopt);
  EXPECT_EQ(linker.target_folder(), folder.str());  // cancel changes nothing

  // The document chooser is recorded between the two folder choosers as question 1, which is why
  // the checks look at 0 and 2.
  ASSERT_EQ(prompts.questions.size(), 3u);
  EXPECT_EQ(prompts.questions[0].title, "Select Exhibit Folder");
  EXPECT_EQ(prompts.questions[0].initial_dir, ".");
  EXPECT_EQ(prompts.questions[2].title, "Select Bates PDF Folder");
  EXPECT_EQ(prompts.questions[2].initial_dir, folder.str());
}

TEST_F(FolderChoice, ChoiceSetsTheFolderAndRebuildsTheBatesMap) {
  folder.mkdir("Production");
  // Of the three files only the two PDFs with the prefix enter the map; notes.txt is left out.
  TempFolder production({"ABC_0001.pdf", "ABC_0009.pdf", "notes.txt"});
  // No document is open here, so the map can come only from the folder chosen next.
  linker.set_bates_mode(true, "ABC_");
  prompts.folder_answers.push_back(production.str());
  EXPECT_EQ(linker.select_exhibit_folder(), production.str());
  EXPECT_EQ(linker.target_folder(), production.str());
  EXPECT_EQ(linker.bates_pdf_map().size(), 2u);
}

using Settings = LinkerTest;

// A run's settings arrive as one value: mode and prefix, folder, page example
// and link style at once, the Bates map built from the folder they name.
TEST_F(Settings, OneValueSetsTheWholeRun) {
  folder.mkdir("Production");
  folder.touch("Production/VORNA_000010.pdf");
  choose_document({"P text"});

  LinkSettings bates;
  bates.mode = LinkMode::bates;
  // The blanks around the prefix are trimmed: " VORNA_ " is stored as "VORNA_".
  bates.bates_prefix = " VORNA_ ";
  bates.exhibit_folder = folder.file("Production");
  bates.hidden_links = true;
  EXPECT_TRUE(linker.configure(bates).ok());
  EXPECT_TRUE(linker.bates_mode());
  EXPECT_EQ(linker.bates_prefix(), "VORNA_");
  EXPECT_EQ(linker.target_folder(), folder.file("Production"));
  // The single PDF lies in Production, not beside the brief, so a count of 1 shows that the map
  // was built from the folder named in the settings.
  EXPECT_EQ(linker.bates_pdf_map().size(), 1u);
  EXPECT_TRUE(linker.use_black_hyperlinks());

  // Without a folder the chosen one stays.
  LinkSettings pages;
  pages.page_automation = true;
  pages.exemplary_citation = "Ex. 5 at p. 12";
  pages.exemplary_page_number = 12;
  EXPECT_TRUE(linker.configure(pages).ok());
  // The second value does not mention Bates mode or hidden links, and both are off again: apart
  // from an absent folder, these fields are replaced and not merged with the earlier run.
  EXPECT_FALSE(linker.bates_mode());
  EXPECT_EQ(linker.target_folder(), folder.file("Production"));
  // The example citation and its page number have been turned into a pattern for page references.
  EXPECT_TRUE(linker.page_pattern_regex());
  EXPECT_FALSE(linker.use_black_hyperlinks());
}

using CleanUp = LinkerTest;

TEST_F(CleanUp, RestoresClosesQuitsAndDeletesTheWorkingCopy) {
  std::string chosen = choose_document({"P See Ex. 5."});
  // The path and the chosen document's name are taken before clean-up, to check afterwards that
  // the copy is gone and the original is unchanged.
  std::string copy = *linker.working_copy_path();
  // Another document open in the same Word is closed too.
  linker.word_app()->documents().add();

  linker.cleanup();
  EXPECT_EQ(linker.word_app(), nullptr);
  EXPECT_EQ(linker.doc(), nullptr);
  EXPECT_EQ(linker.original_doc(), nullptr);
  EXPECT_TRUE(word.quit);
  EXPECT_TRUE(word.open_documents().empty());
  EXPECT_TRUE(word.settings["CheckGrammarAsYouType"]);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(read_file(chosen), "P See Ex. 5.\n");
  // What the window keeps between runs stays.
  EXPECT_EQ(linker.original_doc_path(), chosen);
  EXPECT_EQ(linker.target_folder(), folder.str());
  // The remembered settings stay in the linker even though they have been written back and Word
  // has quit.
  EXPECT_FALSE(linker.original_word_settings().empty());
}

TEST_F(CleanUp, WithNothingOpenOnlyTraces) {
  linker.cleanup();
  // Clean-up without a running Word must not start one just to close it, so no call reaches the
  // fake.
  EXPECT_TRUE(word.calls.empty());
  EXPECT_EQ(word.creations, 0);
}

TEST_F(CleanUp, FailuresToCloseAndQuitStillReleaseEverything) {
  choose_document({"P text"});
  std::string copy = *linker.working_copy_path();
  // Closing and quitting both fail; clean-up still drops its references and goes on to delete the
  // working copy, so one failure does not cut the later steps short.
  word.switches.fail_close = true;
  word.switches.fail_quit = true;
  linker.cleanup();
  EXPECT_EQ(linker.word_app(), nullptr);
  EXPECT_EQ(linker.doc(), nullptr);
  EXPECT_EQ(linker.original_doc(), nullptr);
  EXPECT_FALSE(fs::exists(copy));
}

}  // namespace
}  // namespace parvello::testing
