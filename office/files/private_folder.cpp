#include "office/files/private_folder.h"

#include <signal.h>
#include <stdlib.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#include "core/text.h"

namespace fs = std::filesystem;

namespace parvello::office {

namespace {

constexpr char kPrefix[] = "parvello-";
// mkdtemp replaces exactly six trailing X.
constexpr std::size_t kRandomLength = 6;

// No run of ours lasts a day (each LibreOffice export has its own time
// limit): a folder untouched for longer belongs to no run still going, even
// one whose process this one cannot see (another process-id namespace that
// shares the temporary folder, as containers and sandboxes do).
constexpr std::chrono::hours kStaleAge{24};

bool process_alive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The process id in "parvello-{purpose}-{pid}-{random}", or 0 when the name
// is not of that form.
pid_t owner_process_of(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return 0;
  const std::size_t last_dash = name.rfind('-');
  if (last_dash == std::string::npos || name.size() - last_dash - 1 != kRandomLength) return 0;
  const std::size_t pid_dash = name.rfind('-', last_dash - 1);
  if (pid_dash == std::string::npos || pid_dash < sizeof kPrefix - 1) return 0;
  const std::string digits = name.substr(pid_dash + 1, last_dash - pid_dash - 1);
  if (!is_ascii_digits(digits) || digits.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(digits));
}

// True when the folder's entries last changed before `moment`.
bool untouched_since(const struct stat& info, std::chrono::system_clock::time_point moment) {
  return std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) < moment;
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

Result<PrivateFolder> PrivateFolder::create(const std::string& purpose) {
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
  remember_for_signals(pattern);
  return PrivateFolder(pattern);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrivateFolder::~PrivateFolder() { remove(); }

void PrivateFolder::set_working_group(pid_t group) { set_group_for_signals(path_, group); }

void PrivateFolder::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
  forget_for_signals(path_);
  path_.clear();
}

void remove_private_folders_on_signals() {
  struct sigaction action {};
  action.sa_handler = remove_folders_and_reraise;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

int remove_stale_private_folders(const std::string& temporary_folder) {
  const auto stale_before = std::chrono::system_clock::now() - kStaleAge;
  std::error_code ec;
  fs::directory_iterator it(temporary_folder, ec);
  int removed = 0;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = owner_process_of(it->path().filename().string());
    if (owner <= 0 || owner == ::getpid() || process_alive(owner)) continue;
    struct stat info {};
    const std::string path = it->path().string();
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (!untouched_since(info, stale_before)) continue;
    std::error_code ignored;
    if (fs::remove_all(path, ignored) > 0 && !ignored) ++removed;
  }
  return removed;
}

}  // namespace parvello::office
