#include "core/env.h"

#include <utility>

#include "core/trace.h"

namespace parvello {

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : env_(other.env_), path_(std::exchange(other.path_, std::string())) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    remove();
    env_ = other.env_;
    path_ = std::exchange(other.path_, std::string());
  }
  return *this;
}

PrivateFolder::~PrivateFolder() { remove(); }

// A folder that cannot be removed is left for a later run to find: it is
// ours, and nothing of the user's is in it.
void PrivateFolder::remove() {
  if (path_.empty()) return;
  const Status removed = env_->remove_private_folder(path_);
  if (!removed.ok()) trace("  ⚠️ " + removed.message());
  path_.clear();
}

}  // namespace parvello
