#include "office/files/private_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <stdlib.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "core/text.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

constexpr char kPrefix[] = "parvello-";
// mkdtemp replaces exactly six trailing X.
constexpr std::size_t kRandomLength = 6;

// The name "parvello-{purpose}-{process id}-{random}": our prefix, a process
// id in digits, and mkdtemp's six random characters at the end. A folder of
// another form ("parvello-notes-2024ab") is not ours to remove.
bool is_private_folder_name(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return false;
  const std::size_t last_dash = name.rfind('-');
  if (last_dash == std::string::npos || name.size() - last_dash - 1 != kRandomLength) return false;
  const std::size_t pid_dash = name.rfind('-', last_dash - 1);
  if (pid_dash == std::string::npos || pid_dash < sizeof kPrefix - 1) return false;
  return is_ascii_digits(name.substr(pid_dash + 1, last_dash - pid_dash - 1));
}

// The lock of each live folder: its descriptor, by path. A descriptor opened
// with O_CLOEXEC is not handed to the programs we start, so the lock lives
// exactly as long as the folder's process.
std::map<std::string, int> folder_locks;
std::mutex folder_locks_mutex;

// Opens and locks the folder; -1 when it cannot be opened or another process
// holds its lock.
int lock_folder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::once_flag stale_folders_removed;

// The live folders, where a signal handler can read them: fixed slots, each
// marked used only once its path is complete. A run holds a handful at a
// time (LibreOffice's profile, an export, a converted document); a folder
// made while every slot is taken is still removed by its object, only not
// on a signal.
constexpr int kSignalSlots = 32;
struct SignalSlot {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
  volatile sig_atomic_t working_group;  // killed before the folder goes; 0 for none
};
SignalSlot signal_slots[kSignalSlots];
std::mutex signal_slots_mutex;

void remember_for_signals(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  std::lock_guard<std::mutex> lock(signal_slots_mutex);
  for (SignalSlot& slot : signal_slots) {
    if (slot.used) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.working_group = 0;
    slot.used = 1;
    return;
  }
}

void set_group_for_signals(const std::string& path, pid_t group) {
  std::lock_guard<std::mutex> lock(signal_slots_mutex);
  for (SignalSlot& slot : signal_slots) {
    if (slot.used && path == slot.path) slot.working_group = group;
  }
}

void forget_for_signals(const std::string& path) {
  std::lock_guard<std::mutex> lock(signal_slots_mutex);
  for (SignalSlot& slot : signal_slots) {
    if (slot.used && path == slot.path) slot.used = 0;
  }
}

constexpr const char* kRemover = "/bin/rm";

extern "C" void remove_folders_and_reraise(int signal_number) {
  for (SignalSlot& slot : signal_slots) {
    if (!slot.used) continue;
    if (slot.working_group > 0) ::kill(-slot.working_group, SIGKILL);
    const pid_t child = ::fork();
    if (child == 0) {
      char* const argv[] = {const_cast<char*>("rm"), const_cast<char*>("-rf"), const_cast<char*>("--"), slot.path,
                            nullptr};
      ::execv(kRemover, argv);
      ::_exit(127);
    }
    if (child > 0) {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

Result<std::string> create_private_folder(const std::string& purpose) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) return Status::io_error("Could not find the temporary folder: " + ec.message());
  std::call_once(stale_folders_removed, [&base] { remove_stale_private_folders(base.string()); });

  std::string pattern =
      (base / (kPrefix + purpose + "-" + std::to_string(::getpid()) + "-" + std::string(kRandomLength, 'X')))
          .string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Status::io_error("Could not create a temporary folder in " + base.string() + ": " +
                            std::strerror(errno));
  }
  const int lock = lock_folder(pattern);
  if (lock < 0) {
    remove_tree(pattern);
    return Status::io_error("Could not lock the temporary folder " + pattern + ": " + std::strerror(errno));
  }
  {
    std::lock_guard<std::mutex> guard(folder_locks_mutex);
    folder_locks[pattern] = lock;
  }
  remember_for_signals(pattern);
  return pattern;
}

void set_private_folder_group(const std::string& path, pid_t group) { set_group_for_signals(path, group); }

Status remove_private_folder(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  forget_for_signals(path);
  {
    std::lock_guard<std::mutex> guard(folder_locks_mutex);
    auto lock = folder_locks.find(path);
    if (lock != folder_locks.end()) {
      ::close(lock->second);
      folder_locks.erase(lock);
    }
  }
  if (ec) return Status::io_error("Could not remove the temporary folder " + path + ": " + ec.message());
  return Status();
}

void remove_private_folders_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_folders_and_reraise;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

int remove_stale_private_folders(const std::string& temporary_folder) {
  std::error_code ec;
  fs::directory_iterator it(temporary_folder, ec);
  int removed = 0;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (!is_private_folder_name(it->path().filename().string())) continue;
    struct stat info {};
    const std::string path = it->path().string();
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    // A live run holds the lock, this process's own runs included (a lock
    // belongs to the descriptor that took it).
    const int lock = lock_folder(path);
    if (lock < 0) continue;
    std::error_code ignored;
    if (fs::remove_all(path, ignored) > 0 && !ignored) ++removed;
    ::close(lock);
  }
  return removed;
}

}  // namespace parvello::office
