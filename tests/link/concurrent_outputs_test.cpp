// Two processes writing the same outputs at once. Without leave to replace,
// each output is published so that it never replaces a file that appeared
// meanwhile: the later run fails with "… exists" and the earlier run's
// outputs stay whole. With leave to replace, a run holds a lock on its
// outputs while it writes them, and another run that wants any of them
// is refused ("another run is writing …"). The overlap is made certain by
// stopping one run inside its write until the other has run.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/link/run_fixture.h"
#include "tests/support/forwarding_env.h"
#include "tests/support/test_files.h"
#include "tests/word/pdf_fixture.h"

namespace fs = std::filesystem;

namespace parvello::testing {
namespace {

using ::testing::HasSubstr;

// One end of a pipe each way between a test and its child process.
class Handshake {
 public:
  Handshake() {
    if (::pipe(to_parent_) != 0 || ::pipe(to_child_) != 0) ADD_FAILURE() << "no pipes";
  }
  ~Handshake() {
    for (int fd : {to_parent_[0], to_parent_[1], to_child_[0], to_child_[1]}) ::close(fd);
  }
  void tell_parent() { write_byte(to_parent_[1]); }
  bool wait_for_child() { return read_byte(to_parent_[0]); }
  void tell_child() { write_byte(to_child_[1]); }
  bool wait_for_parent() { return read_byte(to_child_[0]); }

 private:
  static void write_byte(int fd) {
    const char byte = 1;
    if (::write(fd, &byte, 1) != 1) ::_exit(90);
  }
  static bool read_byte(int fd) {
    char byte = 0;
    return ::read(fd, &byte, 1) == 1;
  }
  int to_parent_[2] = {-1, -1};
  int to_child_[2] = {-1, -1};
};

// An output whose commit waits until the other process has run.
class PausedOutput : public OutputFile {
 public:
  PausedOutput(std::unique_ptr<OutputFile> inner, Handshake& handshake)
      : inner_(std::move(inner)), handshake_(handshake) {}
  const std::string& target() const override { return inner_->target(); }
  const std::string& temporary_path() const override { return inner_->temporary_path(); }
  Status append(std::string_view bytes) override { return inner_->append(bytes); }
  Status commit(Replace replace) override {
    handshake_.tell_parent();
    if (!handshake_.wait_for_parent()) return Status::failed("the test went away");
    return inner_->commit(replace);
  }

 private:
  std::unique_ptr<OutputFile> inner_;
  Handshake& handshake_;
};

// The disk, with the commit of one output paused.
class PausingEnv : public ForwardingEnv {
 public:
  PausingEnv(std::string pause_at, Handshake& handshake) : pause_at_(std::move(pause_at)), handshake_(handshake) {}
  Result<std::unique_ptr<OutputFile>> begin_output(const std::string& target) override {
    Result<std::unique_ptr<OutputFile>> file = ForwardingEnv::begin_output(target);
    if (!file.ok() || target != pause_at_) return file;
    return std::unique_ptr<OutputFile>(std::make_unique<PausedOutput>(std::move(file).value(), handshake_));
  }

 private:
  std::string pause_at_;
  Handshake& handshake_;
};

class ConcurrentOutputsTest : public RunTest {
 protected:
  void SetUp() override { folder.touch("Ex. 5.pdf"); }

  // One run of the brief `name` writing Linked.docx and Linked.pdf (whose
  // bytes carry `marker`) through `env`.
  RunResult run_brief(const std::string& name, const std::string& marker, Replace replace, Env& env) {
    auto opened = open_brief({"P See Ex. 5, says " + marker + "."}, env, name);
    if (!opened) return {};
    ExportedAs document(*opened, pdf_with_links({"Ex.%205.pdf"}) + "%" + marker + "\n");
    OutputPaths paths = outputs("Linked.docx", "Linked.pdf");
    paths.replace = replace;
    return run(document, options(), paths, env);
  }

  // Runs `first` in a child process, stopped inside its write of `pause_at`
  // while `second` runs here; the child's exit code: 0 when its run wrote
  // the document and the PDF, 1 when it failed, 2 otherwise.
  int overlapped(const std::string& pause_at, Replace replace, const std::function<void()>& second) {
    Handshake handshake;
    const pid_t child = ::fork();
    if (child == 0) {
      int code = 2;
      {
        PausingEnv env(pause_at, handshake);
        const RunResult result = run_brief("First.docx", "first", replace, env);
        if (!result.outcome.ok()) code = 1;
        if (result.outcome.ok() && result.outcome.pdf_output) code = 0;
        if (result.outcome.ok() && !result.outcome.pdf_output) code = 3;
      }
      ::_exit(code);
    }
    EXPECT_GT(child, 0);
    EXPECT_TRUE(handshake.wait_for_child()) << "the first run never reached its write";
    second();
    handshake.tell_child();
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// Without --force: the first run is stopped just before it puts its
// document in place; the second writes all its outputs meanwhile. The first
// then fails saying the file exists, and the second run's outputs stay
// whole: no mixed set.
TEST_F(ConcurrentOutputsTest, WithoutLeaveToReplaceTheLaterRunFailsAndReplacesNothing) {
  RunResult second;
  const int first = overlapped(folder.file("Linked.docx"), Replace::no, [&] {
    second = run_brief("Second.docx", "second", Replace::no, office::system_env());
  });
  EXPECT_TRUE(second.outcome.ok()) << second.outcome.status.message();
  EXPECT_TRUE(second.outcome.pdf_output) << second.outcome.pdf_status.message();
  EXPECT_EQ(first, 1) << "the first run failed";
  EXPECT_EQ(links_of_docx(folder.file("Linked.docx")).at(0).anchor, "Ex. 5");
  EXPECT_NE(read_part(folder.file("Linked.docx"), "word/document.xml").find("says second"), std::string::npos);
  EXPECT_NE(read_file(folder.file("Linked.pdf")).find("%second"), std::string::npos);
  EXPECT_EQ(tree_of(folder.str()),
            (std::vector<std::string>{"Ex. 5.pdf", "First.docx", "Linked.docx", "Linked.pdf", "Second.docx"}));
}

// With --force: the first run is stopped inside its write of the PDF, holding
// the lock on its outputs; the second is refused and writes nothing, and
// the first then finishes its set.
TEST_F(ConcurrentOutputsTest, WithLeaveToReplaceAnotherRunIsRefusedWhileOneWrites) {
  RunResult second;
  const int first = overlapped(folder.file("Linked.pdf"), Replace::yes, [&] {
    second = run_brief("Second.docx", "second", Replace::yes, office::system_env());
  });
  EXPECT_EQ(second.outcome.status.message(), "another run is writing " + folder.file("Linked.docx"));
  EXPECT_EQ(first, 0) << "the first run wrote its outputs";
  EXPECT_NE(read_part(folder.file("Linked.docx"), "word/document.xml").find("says first"), std::string::npos);
  EXPECT_NE(read_file(folder.file("Linked.pdf")).find("%first"), std::string::npos);

  // Once it is done, a run may replace them.
  const RunResult later = run_brief("Third.docx", "third", Replace::yes, office::system_env());
  EXPECT_TRUE(later.outcome.pdf_output) << later.outcome.status.message() << later.outcome.pdf_status.message();
  EXPECT_NE(read_file(folder.file("Linked.pdf")).find("%third"), std::string::npos);
}

// The Env's own promises, process against process: one publisher of a new
// file wins, the other is told the file exists; a lock on a set of outputs
// refuses another process's lock on any of them until it goes.
TEST_F(ConcurrentOutputsTest, TheEnvPublishesNewFilesAndLocksOutputsAcrossProcesses) {
  Env& env = office::system_env();
  const std::string target = folder.file("Shared.pdf");
  ASSERT_TRUE(env.write_file(folder.file("mine.tmp"), "parent's", Replace::no).ok());
  Handshake handshake;
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 0;
    if (!env.write_file(folder.file("theirs.tmp"), "child's", Replace::no).ok()) code = 2;
    if (!env.publish(folder.file("theirs.tmp"), target, Replace::no).ok()) code = 3;
    Result<std::unique_ptr<OutputLock>> lock = env.lock_outputs({folder.file("A.docx"), folder.file("B.pdf")});
    if (!lock.ok()) code = 4;
    handshake.tell_parent();
    if (!handshake.wait_for_parent()) code = 5;
    ::_exit(code);
  }
  ASSERT_TRUE(handshake.wait_for_child());
  const Status published = env.publish(folder.file("mine.tmp"), target, Replace::no);
  EXPECT_EQ(published.code(), Status::Code::refused);
  EXPECT_EQ(published.message(), target + " exists");
  EXPECT_EQ(read_file(target), "child's");
  Result<std::unique_ptr<OutputLock>> overlapping = env.lock_outputs({folder.file("B.pdf"), folder.file("C.pdf")});
  EXPECT_EQ(overlapping.status().message(), "another run is writing " + folder.file("B.pdf"));
  EXPECT_TRUE(env.lock_outputs({folder.file("C.pdf")}).ok()) << "outputs of its own are free";
  handshake.tell_child();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(env.lock_outputs({folder.file("B.pdf"), folder.file("C.pdf")}).ok()) << "the lock went with its process";
}

}  // namespace
}  // namespace parvello::testing
