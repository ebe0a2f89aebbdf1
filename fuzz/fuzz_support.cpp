/*
 * Turns a harness's raw bytes into files in a scratch folder and checks what the code under test
 * did with them. For a package, fuzz_package writes or packs the input, remembers the resulting
 * file, runs the harness's callback, then compares the input file with what it remembered. Bytes
 * that form no package end the run early, without a failure. Failed checks and unwritable inputs
 * end in abort, so control never returns to the harness after one.
 */
#include "fuzz/fuzz_support.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "core/trace.h"
#include "office/files/office_error.h"
#include "office/files/system_env.h"

namespace parvello::fuzz {

namespace {

// Made on first use, with the trace switched off: millions of inputs would
// otherwise print millions of trace lines.
const PrivateFolder& scratch_folder() {
  // If making the folder throws, the static stays uninitialised and the next call tries again.
  static const PrivateFolder folder = [] {
    set_trace_enabled(false);
    return office::value_or_throw(office::system_env().make_private_folder("fuzz"));
  }();
  return folder;
}

constexpr std::string_view kPartHeader = "--- ";
// The leading newline keeps a "--- " in the middle of a line from starting a new part.
constexpr std::string_view kPartSeparator = "\n--- ";

using Parts = std::vector<std::pair<std::string, std::string_view>>;

// The parts of the text form, or nothing when `text` is not in that form.
std::optional<Parts> parse_parts(std::string_view text) {
  if (text.substr(0, kPartHeader.size()) != kPartHeader) return std::nullopt;
  Parts parts;
  // Each pass starts with `text` at a header. "--- a\nX\n--- b\nY" gives ("a", "X") and ("b",
  // "Y"): the newline before a header belongs to neither part. The bytes are views into the
  // caller's input, so that must outlive the result.
  while (!text.empty()) {
    text.remove_prefix(kPartHeader.size());
    const std::size_t line_end = text.find('\n');
    std::string name(text.substr(0, line_end));
    text = line_end == std::string_view::npos ? std::string_view() : text.substr(line_end + 1);
    const std::size_t next = text.find(kPartSeparator);
    parts.emplace_back(std::move(name), text.substr(0, next));
    text = next == std::string_view::npos ? std::string_view() : text.substr(next + 1);
  }
  return parts;
}

// Packs the parts, stored uncompressed; false when libzip refuses them.
bool pack(const std::string& path, const Parts& parts) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) return false;
  for (const auto& [name, bytes] : parts) {
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
    // parts' bytes must stay alive until then.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (source == nullptr) {
      zip_discard(zip);
      return false;
    }
    // Without an overwrite flag, a repeated name is refused. The archive owns the source only
    // after success, hence the explicit free on failure.
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      zip_discard(zip);
      return false;
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // A failed close leaves the archive open, so it still has to be discarded.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    return false;
  }
  return true;
}

}  // namespace

std::string scratch_file(const std::string& name) { return scratch_folder().file(name); }

void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing first flushes the buffer, so the check below also sees late write errors.
  out.close();
  if (!out) {
    std::fprintf(stderr, "Could not write the fuzz input to %s\n", path.c_str());
    std::abort();
  }
}

bool write_package(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Two bytes decide: even a damaged archive is passed on unchanged, so the readers meet it too.
  if (bytes.substr(0, 2) == "PK") {
    write_bytes(path, data, size);
    return true;
  }
  std::optional<Parts> parts = parse_parts(bytes);
  return parts && pack(path, *parts);
}

std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void remove_file(const std::string& path) {
  std::error_code ec;
  // The error code overload keeps a missing file from throwing.
  std::filesystem::remove(path, ec);
}

void keep_output(const std::string& input, const std::string& output) {
  static int kept = 0;
  const char* folder = std::getenv("PARVELLO_FUZZ_KEEP_OUTPUTS");
  if (folder == nullptr || *folder == '\0') return;
  // One number serves both files, so a pair stays matched. Counting restarts with each process,
  // and later replays overwrite earlier copies.
  const std::string prefix = std::to_string(++kept) + "-";
  for (const std::string& file : {input, output}) {
    const std::filesystem::path from(file);
    std::filesystem::copy_file(from, std::filesystem::path(folder) / (prefix + from.filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::fprintf(stderr, "Kept as %s%s\n", prefix.c_str(), std::filesystem::path(output).filename().c_str());
}

void invariant_broken(std::string_view what) {
  // The view need not end in a null, so its length is passed as the precision.
  std::fprintf(stderr, "Invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

void fuzz_package(const std::uint8_t* data, std::size_t size, const std::string& extension,
                  const std::string& what, const PackageRun& run) {
  const std::string input = scratch_file("input." + extension);
  const std::string output = scratch_file("output." + extension);
  if (!write_package(input, data, size)) return;
  // Read back from disk, since a packed archive differs from `data`.
  const std::optional<std::string> original = read_bytes(input);
  // Otherwise the previous input's output could pass for this one's.
  remove_file(output);
  try {
    run(input, output);
  } catch (const std::exception& e) {
    // `run` must handle OfficeError itself; a standard exception that gets this far aborts.
    invariant_broken(std::string("an exception other than OfficeError escaped: ") + e.what());
  }
  // A deleted input reads as nothing and so also counts as changed.
  require(read_bytes(input) == original, "the input " + what + " was changed");
}

}  // namespace parvello::fuzz
