// What the fuzz harnesses share: a private scratch folder, moving bytes in
// and out of files, packing a package given as text, and the one way a
// harness reports a broken invariant.
//
// A harness gets its input as bytes; the Office and PDF layers read files.
// Each harness therefore writes its input into its own scratch folder (one
// per process, removed at exit) under fixed names, which the next input
// overwrites.
//
// A .docx or .xlsx input is either a ZIP archive, taken as it is, or the
// text form of a package, which the harness packs: each part is a line
// "--- NAME" followed by the part's bytes up to the next such line.
// Mutations of an archive's compressed bytes almost never survive its
// checksums; mutations of the text form reach the XML readers.
//
// Entry points:
//   scratch_file(name)   a path in the process's scratch folder; throws
//                        OfficeError when the folder cannot be made.
//   write_bytes(path, …) replaces the file; aborts the run when it cannot
//                        (the harness could check nothing without it).
//   write_package(path, …) writes an archive or packs the text form; false
//                        when the input is neither (or names a part twice).
//   read_bytes(path)     the file's bytes, or nothing when it is missing.
//   keep_output(input, output)  in a replay with PARVELLO_FUZZ_KEEP_OUTPUTS
//                        naming a folder, copies a checked output and its
//                        input there ("N-input.docx", "N-output.docx"), so
//                        that independent readers open them too; else does
//                        nothing.
//   invariant_broken(…)  prints what broke and aborts: libFuzzer reports a
//                        crash and keeps the input, the replay exits non-zero.
//   fuzz_package(…)      one input of a .docx or .xlsx harness: written as a
//                        package, handed to the harness's run(input, output),
//                        which may only fail with OfficeError and must leave
//                        the input unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace parvello::fuzz {

std::string scratch_file(const std::string& name);

void write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size);
bool write_package(const std::string& path, const std::uint8_t* data, std::size_t size);
std::optional<std::string> read_bytes(const std::string& path);
void remove_file(const std::string& path);
void keep_output(const std::string& input, const std::string& output);

[[noreturn]] void invariant_broken(std::string_view what);

// Checks a condition that must hold for every input.
inline void require(bool holds, std::string_view what) {
  if (!holds) invariant_broken(what);
}

// `extension` names the scratch files ("docx"); `what` the input in messages
// ("document").
using PackageRun = std::function<void(const std::string& input, const std::string& output)>;
void fuzz_package(const std::uint8_t* data, std::size_t size, const std::string& extension,
                  const std::string& what, const PackageRun& run);

}  // namespace parvello::fuzz

// The harness's entry point, as libFuzzer names it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
