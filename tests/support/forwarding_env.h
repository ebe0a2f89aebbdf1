// An Env that hands every operation to another (the disk's by default), for
// tests to override the one they want to fail or to watch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/env.h"
#include "office/files/system_env.h"

namespace parvello::testing {

// Each member passes its arguments unchanged to base_ and returns the answer as it came, failures
// included, so a subclass changes just what it overrides. Calls the base makes on itself stay in
// the base and do not reach a subclass's override: with write_file overridden to fail,
// write_file_at_free_name still succeeds or fails as the base decides.
class ForwardingEnv : public Env {
 public:
  // The base can itself be a wrapper, so a test can stack one override on another.
  explicit ForwardingEnv(Env& base = office::system_env()) : base_(base) {}

  Result<FolderListing> list_folder(const std::string& folder) override { return base_.list_folder(folder); }
  FileKind kind_of(const std::string& path) override { return base_.kind_of(path); }
  FileTime now() override { return base_.now(); }
  Status create_folders(const std::string& path) override { return base_.create_folders(path); }
  Status write_file(const std::string& path, std::string_view bytes, Replace replace) override {
    return base_.write_file(path, bytes, replace);
  }
  // The output file comes from the base, so an override here sees the start of an output but not
  // what is later done through the returned object.
  Result<std::unique_ptr<OutputFile>> begin_output(const std::string& target) override {
    return base_.begin_output(target);
  }
  Status publish(const std::string& from, const std::string& to, Replace replace) override {
    return base_.publish(from, to, replace);
  }
  Status copy_file(const std::string& from, const std::string& to, Replace replace) override {
    return base_.copy_file(from, to, replace);
  }
  Status rename_no_replace(const std::string& from, const std::string& to) override {
    return base_.rename_no_replace(from, to);
  }
  Status remove_file(const std::string& path) override { return base_.remove_file(path); }
  Result<std::string> write_file_at_free_name(const std::string& folder, const std::string& stem,
                                              const std::string& extension, std::string_view bytes) override {
    return base_.write_file_at_free_name(folder, stem, extension, bytes);
  }
  // The folder's object removes it through the base.
  Result<PrivateFolder> make_private_folder(const std::string& purpose) override {
    return base_.make_private_folder(purpose);
  }
  Status remove_private_folder(const std::string& path) override { return base_.remove_private_folder(path); }
  Result<std::unique_ptr<OutputLock>> lock_outputs(const std::vector<std::string>& outputs) override {
    return base_.lock_outputs(outputs);
  }

 private:
  // Held by reference and not owned: the base must outlive this object.
  Env& base_;
};

}  // namespace parvello::testing
