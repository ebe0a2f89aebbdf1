// The LibreOffice converter: a real conversion and the ways a conversion fails.
// Each run of the real soffice costs seconds, so only two tests start it;
// the others put a stand-in script of their own first on the PATH.
#include "office/convert/libreoffice.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "office/files/private_folder.h"
#include "office/opc/package.h"

namespace fs = std::filesystem;
using parvello::office::Conversion;
using parvello::office::convert_with_libreoffice;
using parvello::office::OfficeError;

namespace {

// The stream closes on return, so a process started afterwards finds the whole file. An existing
// file is replaced.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, which the wait for the helper's pid file
// relies on.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Temporary folders our conversions left behind in this process.
int leftover_work_folders() {
  // The closing "-" keeps process 12 from counting the folders of process 123.
  const std::string prefix = "parvello-soffice-" + std::to_string(::getpid()) + "-";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

// The folder and input are made once for the suite and shared by its tests, so a test must not
// change input_ and should give its own files other names. The process id in the folder's name
// keeps test programs running side by side apart.
class LibreOfficeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("parvello-lo-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "out");
    // A name with a space and a shell metacharacter: it must reach soffice as is.
    input_ = dir_ / "My $(brief).txt";
    write_file(input_, "Plain text for the converter.\n");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static fs::path dir_;
  static fs::path input_;
};

// Empty until SetUpTestSuite assigns them, so they are of use only inside the suite's tests.
fs::path LibreOfficeTest::dir_;
fs::path LibreOfficeTest::input_;

TEST_F(LibreOfficeTest, ConvertsToPdfInTheOutputFolderUnderTheInputStem) {
  const std::string pdf =
      convert_with_libreoffice({input_.string(), (dir_ / "out").string(), "pdf:writer_pdf_Export"});
  EXPECT_EQ(fs::path(pdf), dir_ / "out" / "My $(brief).pdf");
  EXPECT_EQ(read_file(pdf).rfind("%PDF-", 0), 0u);
  EXPECT_EQ(read_file(input_), "Plain text for the converter.\n");
  EXPECT_EQ(leftover_work_folders(), 0);
}

TEST_F(LibreOfficeTest, CorruptInputThatLibreOfficeCannotLoadIsAnError) {
  // soffice exits 0 here but writes nothing.
  const fs::path broken = dir_ / "broken.docx";
  // The first four bytes are the signature of a ZIP entry, so the file starts like a .docx but
  // holds no package behind it.
  write_file(broken, std::string("PK\x03\x04", 4) + "not really a package");
  try {
    convert_with_libreoffice({broken.string(), (dir_ / "out").string(), "pdf:writer_pdf_Export"});
    FAIL() << "no error";
  } catch (const OfficeError& error) {
    const std::string message = error.what();
    // rfind with position 0 looks only at the start, so this checks that the message begins with
    // the file's name, not merely that it holds it.
    EXPECT_EQ(message.rfind("LibreOffice could not convert " + broken.string() + ": ", 0), 0u)
        << message;
    EXPECT_NE(message.find("could not be loaded"), std::string::npos)
        << message;  // soffice's own words
  }
  EXPECT_FALSE(fs::exists(dir_ / "out" / "broken.pdf"));
  EXPECT_EQ(leftover_work_folders(), 0);
}

// One conversion that must fail, and a part of the message that tells its reason from the others.
struct FailureCase {
  const char* name;
  std::string input;
  std::string output_dir;
  std::chrono::seconds time_limit;
  const char* path_variable;  // PATH during the call; nullptr keeps it
  const char* reason;
};

TEST_F(LibreOfficeTest, FailuresNameTheFileAndTheReason) {
  const std::string out = (dir_ / "out").string();
  const FailureCase cases[] = {
      {"missing input", (dir_ / "absent.docx").string(), out, std::chrono::seconds(60), nullptr,
       "does not exist"},
      {"missing output folder", input_.string(), (dir_ / "nowhere").string(),
       std::chrono::seconds(60), nullptr, "output folder does not exist"},
      {"soffice not installed", input_.string(), out, std::chrono::seconds(60), "/nonexistent",
       "not installed"},
      {"time limit", input_.string(), out, std::chrono::seconds(0), nullptr,
       "did not finish within 0 seconds"},
  };
  // Copied into a string because the pointer from getenv may not outlive the setenv calls below.
  const std::string saved_path = std::getenv("PATH");
  for (const FailureCase& c : cases) {
    if (c.path_variable != nullptr) ::setenv("PATH", c.path_variable, 1);
    try {
      Conversion conversion{c.input, c.output_dir, "pdf:writer_pdf_Export"};
      conversion.time_limit = c.time_limit;
      convert_with_libreoffice(conversion);
      // ADD_FAILURE and not FAIL: FAIL would return from the test here, leaving PATH changed for
      // later tests and the other cases untried.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const OfficeError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("LibreOffice could not convert " + c.input + ": ", 0), 0u) << c.name;
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
    ::setenv("PATH", saved_path.c_str(), 1);
  }
  EXPECT_EQ(leftover_work_folders(), 0);
}

// A stand-in for soffice: a shell script of the test's own, first on the PATH.
class FakeSoffice {
 public:
  // The script goes before the real soffice on the PATH, which child processes inherit; the rest
  // of the PATH stays for the commands a script calls. Only one may live at a time in a folder,
  // since each writes the same fake-bin/soffice.
  FakeSoffice(const fs::path& folder, const std::string& script) : bin_(folder / "fake-bin") {
    fs::create_directories(bin_);
    write_file(bin_ / "soffice", "#!/bin/sh\n" + script);
    // Without the execute permission the script could not be started as a program.
    fs::permissions(bin_ / "soffice", fs::perms::owner_all);
    saved_path_ = std::getenv("PATH");
    ::setenv("PATH", (bin_.string() + ":" + saved_path_).c_str(), 1);
  }
  ~FakeSoffice() {
    ::setenv("PATH", saved_path_.c_str(), 1);
    // The form with an error code is used because an exception leaving a destructor would end the
    // test program.
    std::error_code ec;
    fs::remove_all(bin_, ec);
  }

 private:
  fs::path bin_;
  std::string saved_path_;
};

// Whether `condition` comes true within `limit`, looking every few
// milliseconds: for events of other processes that nothing announces.
bool comes_true(const std::function<bool()>& condition, std::chrono::seconds limit) {
  // The steady clock is not moved by changes to the system time. The condition is looked at before
  // the deadline, so one that holds already succeeds even with a limit of 0.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A process that is gone, or dead and waiting to be reaped.
bool process_ended(pid_t pid) {
  // No stat line to read means the process is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The command name stands in parentheses and may itself hold spaces or ")", so the state is
  // found from the last one: in "12 (a) b) Z 1" it is the Z two places on. A line that does not
  // parse counts as ended.
  const std::size_t state = line.rfind(')');
  return state == std::string::npos || state + 2 >= line.size() || line[state + 2] == 'Z';
}

TEST_F(LibreOfficeTest, TheMessageQuotesTheReasonNotTheChatterAndNoTerminalEscapes) {
  // The script exits 0 and writes no PDF, so the reason has to be picked from its output. The raw
  // string hands the backslashes on to printf, which turns them into real escape bytes: a colour
  // around the error and a window title.
  FakeSoffice soffice(dir_, R"(echo 'Warning: failed to launch javaldx - java may not function correctly'
printf '\033[31mError: source file could not be loaded\033[0m\n' >&2
printf '\033]0;window title\007\n'
exit 0
)");
  try {
    convert_with_libreoffice({input_.string(), (dir_ / "out").string(), "pdf:writer_pdf_Export"});
    FAIL() << "no error";
  } catch (const OfficeError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("wrote no pdf file (soffice said: Error: source file could not be loaded)"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("javaldx"), std::string::npos) << message;
    EXPECT_EQ(message.find("window title"), std::string::npos) << message;
    EXPECT_EQ(message.find('\033'), std::string::npos) << message;
  }
  EXPECT_EQ(leftover_work_folders(), 0);
}

// Our process killed in the middle of a conversion takes LibreOffice, and
// whatever LibreOffice started, with it; the next run removes the private
// folder it left.
TEST_F(LibreOfficeTest, LibreOfficeDiesWithItsParent) {
  const fs::path pid_file = dir_ / "helper.pid";
  // The script starts a helper, records its pid and waits, so the conversion is still under way
  // when the process is killed. The 600 seconds outlast both waits below, so the helper cannot
  // seem killed by ending on its own.
  FakeSoffice soffice(dir_, "/bin/sleep 600 &\necho $! > '" + pid_file.string() + "'\nwait\n");
  // The child runs only the conversion and leaves through _exit, so it neither goes on with the
  // tests nor runs the destructor that would delete the script.
  const pid_t run = ::fork();
  if (run == 0) {
    try {
      convert_with_libreoffice({input_.string(), (dir_ / "out").string(), "pdf:writer_pdf_Export"});
    } catch (...) {
    }
    ::_exit(0);
  }
  // Must stop the test when fork fails: with a pid of -1, the kill below would go to every process
  // this user may signal.
  ASSERT_GT(run, 0);
  // The shell creates the file before echo fills it, so the wait is for content and not for the
  // file.
  ASSERT_TRUE(comes_true([&] { return !read_file(pid_file).empty(); }, std::chrono::seconds(60)));
  const pid_t helper = static_cast<pid_t>(std::stol(read_file(pid_file)));
  // Shows the helper was alive before the kill, without which its end later would prove nothing.
  EXPECT_FALSE(process_ended(helper));

  ::kill(run, SIGKILL);
  ::waitpid(run, nullptr, 0);
  // The helper is no child of this process, so it cannot be waited for with waitpid and is polled
  // instead.
  EXPECT_TRUE(comes_true([&] { return process_ended(helper); }, std::chrono::seconds(30)));
  // Keeps a failed test from leaving the sleep running.
  if (!process_ended(helper)) ::kill(helper, SIGKILL);

  // The folder carries the pid of the killed child, so leftover_work_folders, which looks for this
  // process's own, would not count it.
  const std::string left = "parvello-soffice-" + std::to_string(run) + "-";
  auto left_behind = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
      if (entry.path().filename().string().rfind(left, 0) == 0) ++count;
    }
    return count;
  };
  // SIGKILL cannot be caught, so the child had no chance to remove its folder.
  EXPECT_EQ(left_behind(), 1);
  // A day later, the next run removes it.
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    if (entry.path().filename().string().rfind(left, 0) == 0) {
      // Setting the time back 48 hours makes the folder old enough to count as stale without
      // waiting.
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
  }
  parvello::office::remove_stale_private_folders(fs::temp_directory_path().string());
  EXPECT_EQ(left_behind(), 0);
}

}  // namespace
