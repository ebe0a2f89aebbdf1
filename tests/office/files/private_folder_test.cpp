// Private temporary folders: new, the user's alone, gone with their object,
// and the ones a dead run left behind cleaned up by the next.
#include "office/files/private_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// Makes `path` look untouched for two days, longer than any run lasts.
void make_old(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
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
    Result<PrivateFolder> folder = PrivateFolder::create("test");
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

TEST(PrivateFolderTest, FoldersOfDeadRunsGoEverythingElseStays) {
  TempFolder temporary;
  TempFolder outside{"precious"};
  const std::string dead = std::to_string(dead_process());
  const std::string alive = std::to_string(::getpid());
  const Names stale = {"parvello-soffice-" + dead + "-a1B2c3", "parvello-word-export-" + dead + "-Zz9Yy8"};
  for (const std::string& name : stale) {
    temporary.mkdir(name + "/profile");
    temporary.touch(name + "/profile/registrymodifications.xcu");
    make_old(temporary.file(name));
  }
  const Names kept_folders = {
      "parvello-soffice-" + dead + "-recent",   // may belong to a run we cannot see
      "parvello-soffice-" + alive + "-a1B2c3",  // this process
      "parvello-soffice-1-a1B2c3",              // init, always alive
      "parvello-soffice-" + dead + "-short",    // not a name we make
      "parvello-test-123456",
      "other-" + dead + "-a1B2c3",
  };
  for (const std::string& name : kept_folders) {
    temporary.mkdir(name);
    if (name.find("recent") == std::string::npos) make_old(temporary.file(name));
  }
  const std::string link = "parvello-soffice-" + dead + "-link01";
  fs::create_directory_symlink(outside.str(), temporary.file(link));
  const std::string file = "parvello-soffice-" + dead + "-file01";
  temporary.touch(file);
  Names kept = kept_folders;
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

  EXPECT_EQ(remove_stale_private_folders(temporary.str()), 2);
  EXPECT_EQ(entries(temporary.str()), kept);
  EXPECT_EQ(entries(outside.str()), Names{"precious"});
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
      Result<PrivateFolder> first = PrivateFolder::create("signal-test");
      Result<PrivateFolder> second = PrivateFolder::create("signal-test");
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
