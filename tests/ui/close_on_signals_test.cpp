// SIGINT, SIGTERM and SIGHUP close the window as the close button does: the
// clean-up runs and the working copy goes; a run at work is let finish first,
// its dialogs dismissed.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include "tests/support/temp_folder.h"
#include "tests/ui/app_fixture.h"
#include "tests/word/docx_brief.h"
#include "ui/close_on_signals.h"
#include "ui/handler_depth.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

// Enough turns of the event loop for a signal's byte to be read; none waits.
constexpr int kEventTurns = 50;

struct CloseOnSignalsTest : ::testing::Test {
  void SetUp() override {
    const std::string input = make_docx(folder.file("Brief.docx"), {{"paragraphs", nlohmann::json::array({"See Ex. 1."})}});
    t.prompts.open_file_answers.push_back(input);
    t.app.browse_document();
    ASSERT_TRUE(t.app.word_choice.document) << t.last_message();
    working_copy = t.app.word_choice.document->working_copy_path();
    ASSERT_TRUE(fs::exists(working_copy));
    t.app.show();
  }

  bool closed() const { return !fs::exists(working_copy) && !t.app.root->isVisible(); }

  void turn_event_loop() {
    for (int i = 0; i < kEventTurns && !closed(); ++i) QCoreApplication::processEvents();
  }

  TempFolder folder{{"Ex. 1.pdf"}};
  AppUnderTest t;
  std::string working_copy;
};

class EachSignal : public CloseOnSignalsTest, public ::testing::WithParamInterface<int> {};

TEST_P(EachSignal, ClosesTheWindowWithItsCleanUp) {
  CloseOnSignals closer([this] { t.app.root->close(); });
  std::raise(GetParam());
  turn_event_loop();
  EXPECT_TRUE(closed());
  EXPECT_TRUE(fs::exists(folder.file("Brief.docx")));
}

INSTANTIATE_TEST_SUITE_P(Signals, EachSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

TEST_F(CloseOnSignalsTest, ARunAtWorkFinishesWithItsDialogsDismissedBeforeTheWindowCloses) {
  CloseOnSignals closer([this] { t.app.root->close(); });
  int answer = -1;
  run_guarded("a run", [&] {
    std::raise(SIGTERM);
    turn_event_loop();
    EXPECT_FALSE(closed()) << "closed under a running handler";

    // A chooser the run opens now is answered "cancel" at once.
    QDialog chooser(t.app.root.get());
    chooser.setModal(true);
    int turns = 0;
    std::function<void()> give_up = [&] {
      if (!chooser.isVisible()) return;
      if (++turns < kEventTurns) {
        QTimer::singleShot(0, &chooser, give_up);
        return;
      }
      ADD_FAILURE() << "the chooser stayed open";
      chooser.done(QDialog::Accepted);
    };
    QTimer::singleShot(0, &chooser, give_up);
    answer = chooser.exec();
    EXPECT_FALSE(closed());
  });
  EXPECT_EQ(answer, QDialog::Rejected);
  EXPECT_TRUE(closed());
}

TEST_F(CloseOnSignalsTest, PutsTheEarlierHandlersBack) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  { CloseOnSignals closer([] {}); }
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_EQ(handlers_running(), 0);
}

}  // namespace
}  // namespace parvello::testing
