// Private temporary folders: new, the user's alone, gone with their object,
// and the ones a dead run left behind (however it died) cleaned up by the
// next, at once.
#include "office/files/private_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "office/files/system_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace fs = std::filesystem;

namespace parvello::office {
namespace {

using testing::kNobody;
using testing::TempFolder;
using Names = std::vector<std::string>;

// The id of a process that has ended.
pid_t dead_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Makes `path` look untouched for two days: the age of a folder no longer
// counts, only whether a live process holds its lock.
void make_old(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
}

// Holds the lock of a folder as a live run does, for as long as it lives.
class HeldLock {
 public:
  explicit HeldLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << folder;
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << folder;
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// Reads the lines a child wrote to the pipe until it closes its end.
std::vector<std::string> read_lines(int fd) {
  std::string written;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = written.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(written.substr(start, end - start));
  }
  return lines;
}

Names entries(const std::string& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PrivateFolderTest, IsNewOpenToTheUserAloneAndGoesWithEverythingInIt) {
  std::string path;
  {
    Result<PrivateFolder> folder = system_env().make_private_folder("test");
    ASSERT_TRUE(folder.ok()) << folder.status().message();
    path = folder->path();
    const std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind("parvello-test-" + std::to_string(::getpid()) + "-", 0), 0u) << name;
    struct stat info {};
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::ofstream(folder->file("word_export_1.pdf")) << "%PDF";
    fs::create_directory(folder->file("profile"));

    PrivateFolder moved = std::move(folder).value();
    EXPECT_EQ(moved.path(), path);
    EXPECT_TRUE(fs::exists(moved.file("word_export_1.pdf")));
  }
  EXPECT_FALSE(fs::exists(path));
}

// A folder of ours is stale once no live process holds its lock, however
// young it is and whatever process id its name carries; one that a live
// process locks stays however old it looks (a run in another process-id
// namespace locks it as any other run does). A link or a file of such a
// name, another name and another user's folder stay.
TEST(PrivateFolderTest, FoldersNobodyLocksGoEverythingElseStays) {
  TempFolder temporary;
  TempFolder outside{"precious"};
  const std::string dead = std::to_string(dead_process());
  const std::string alive = std::to_string(::getpid());
  const Names stale = {
      "parvello-soffice-" + dead + "-a1B2c3",
      "parvello-word-export-" + dead + "-Zz9Yy8",
      "parvello-soffice-" + dead + "-recent",   // young, but nobody's
      "parvello-soffice-" + alive + "-a1B2c3",  // this process's id, but not its lock
      "parvello-soffice-1-a1B2c3",              // init's id
  };
  for (const std::string& name : stale) {
    temporary.mkdir(name + "/profile");
    temporary.touch(name + "/profile/registrymodifications.xcu");
    if (name.find("recent") == std::string::npos) make_old(temporary.file(name));
  }
  const Names locked = {"parvello-soffice-" + dead + "-lockd1", "parvello-soffice-" + alive + "-lockd2"};
  std::vector<std::unique_ptr<HeldLock>> locks;
  for (const std::string& name : locked) {
    temporary.mkdir(name);
    make_old(temporary.file(name));
    locks.push_back(std::make_unique<HeldLock>(temporary.file(name)));
  }
  const Names other_names = {
      "parvello-soffice-" + dead + "-short",  // not a name we make
      "parvello-test-123456",
      "other-" + dead + "-a1B2c3",
  };
  for (const std::string& name : other_names) {
    temporary.mkdir(name);
    make_old(temporary.file(name));
  }
  const std::string link = "parvello-soffice-" + dead + "-link01";
  fs::create_directory_symlink(outside.str(), temporary.file(link));
  const std::string file = "parvello-soffice-" + dead + "-file01";
  temporary.touch(file);
  Names kept = locked;
  kept.insert(kept.end(), other_names.begin(), other_names.end());
  kept.push_back(link);
  kept.push_back(file);
  if (::geteuid() == 0) {
    const std::string others = "parvello-soffice-" + dead + "-nobody";
    temporary.mkdir(others);
    make_old(temporary.file(others));
    ASSERT_EQ(::chown(temporary.file(others).c_str(), kNobody, kNobody), 0);
    kept.push_back(others);
  }
  std::sort(kept.begin(), kept.end());

  EXPECT_EQ(remove_stale_private_folders(temporary.str()), static_cast<int>(stale.size()));
  EXPECT_EQ(entries(temporary.str()), kept);
  EXPECT_EQ(entries(outside.str()), Names{"precious"});
}

// A run killed outright (kill -9: no handler runs) leaves its folders; the
// next run removes them at once (remove_stale_private_folders is what its
// first private folder runs; tests/cli shows a real run doing it), while the
// folders of a run still going stay. Each run is a process of its own with
// the test's folder as its temporary folder.
TEST(PrivateFolderTest, FoldersOfARunKilledOutrightGoWithTheNextRun) {
  TempFolder temporary;
  // A run that makes two folders, says where, and waits to be killed.
  auto start_run = [&temporary](std::vector<std::string>& folders) -> pid_t {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_ends[0]);
      ::setenv("TMPDIR", temporary.str().c_str(), 1);
      std::string paths;
      for (const char* purpose : {"word-copy", "soffice"}) {
        Result<std::string> made = create_private_folder(purpose);
        if (!made.ok()) ::_exit(3);
        std::ofstream(*made + "/working.docx") << "a working copy";
        paths += *made + "\n";
      }
      if (::write(pipe_ends[1], paths.data(), paths.size()) != static_cast<ssize_t>(paths.size())) ::_exit(4);
      ::close(pipe_ends[1]);
      for (;;) ::pause();
    }
    ::close(pipe_ends[1]);
    folders = read_lines(pipe_ends[0]);
    return child;
  };

  std::vector<std::string> killed_folders;
  const pid_t killed = start_run(killed_folders);
  ASSERT_GT(killed, 0);
  std::vector<std::string> live_folders;
  const pid_t live = start_run(live_folders);
  ASSERT_GT(live, 0);
  ASSERT_EQ(killed_folders.size(), 2u);
  ASSERT_EQ(live_folders.size(), 2u);
  ASSERT_EQ(::kill(killed, SIGKILL), 0);
  ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
  for (const std::string& folder : killed_folders) EXPECT_TRUE(fs::exists(folder + "/working.docx")) << folder;

  EXPECT_EQ(remove_stale_private_folders(temporary.str()), 2);
  for (const std::string& folder : killed_folders) EXPECT_FALSE(fs::exists(folder)) << folder;
  for (const std::string& folder : live_folders) EXPECT_TRUE(fs::exists(folder + "/working.docx")) << folder;

  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);
}

// A run ended by SIGINT, SIGTERM or SIGHUP removes its folders, and still
// ends by that signal.
TEST(PrivateFolderTest, ASignalRemovesTheLiveFoldersAndStillEndsTheRun) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipe_ends[0]);
      remove_private_folders_on_signals();
      Result<PrivateFolder> first = system_env().make_private_folder("signal-test");
      Result<PrivateFolder> second = system_env().make_private_folder("signal-test");
      if (!first.ok() || !second.ok()) ::_exit(3);
      std::ofstream(first.value().file("working.docx")) << "a working copy";
      const std::string paths = first.value().path() + "\n" + second.value().path() + "\n";
      if (::write(pipe_ends[1], paths.data(), paths.size()) != static_cast<ssize_t>(paths.size())) ::_exit(4);
      ::close(pipe_ends[1]);
      ::raise(signal_number);
      ::_exit(5);  // not reached: the signal ends the process
    }
    ::close(pipe_ends[1]);
    std::string written;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
    const std::size_t newline = written.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_FALSE(fs::exists(written.substr(0, newline)));
    EXPECT_FALSE(fs::exists(written.substr(newline + 1, written.size() - newline - 2)));
  }
}

}  // namespace
}  // namespace parvello::office
