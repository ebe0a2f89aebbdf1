#include "tests/support/protected_files.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>


namespace fs = std::filesystem;

namespace parvello::testing {

namespace {

// The compound file's format (version 3): 512-byte sectors, 64-byte mini
// sectors, streams under 4096 bytes kept in the mini stream.
constexpr std::size_t kSector = 512;
constexpr std::size_t kMiniSector = 64;
constexpr std::size_t kMiniCutoff = 4096;
constexpr std::size_t kEntry = 128;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

void put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string padded(std::string bytes, std::size_t unit) {
  bytes.resize((bytes.size() + unit - 1) / unit * unit, '\0');
  return bytes;
}

// One directory entry: the root storage (type 5) or a stream (type 2),
// its right sibling the next entry.
std::string directory_entry(const std::string& name, std::uint8_t type, std::uint32_t right, std::uint32_t child,
                            std::uint32_t start, std::uint32_t size) {
  std::string entry(kEntry, '\0');
  for (std::size_t i = 0; i < name.size(); ++i) put16(entry, 2 * i, static_cast<std::uint8_t>(name[i]));
  put16(entry, 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
  entry[0x42] = static_cast<char>(type);
  entry[0x43] = 1;  // black
  put32(entry, 0x44, kNoStream);
  put32(entry, 0x48, right);
  put32(entry, 0x4C, child);
  put32(entry, 0x74, start);
  put32(entry, 0x78, size);
  return entry;
}

// A compound file holding `streams` (at most three) in its root storage,
// laid out as: FAT, directory, mini FAT, mini stream, then the large
// streams, each in its own chain of sectors.
std::string compound_file(const std::vector<std::pair<std::string, std::string>>& streams) {
  std::vector<std::uint32_t> fat = {kFatSector, kEndOfChain, kEndOfChain};
  std::vector<std::uint32_t> mini_fat;
  std::string mini_stream;
  std::string body;  // the sectors after the mini FAT
  auto chain = [&](std::size_t sectors) {
    const auto first = static_cast<std::uint32_t>(fat.size());
    for (std::size_t i = 0; i < sectors; ++i) {
      fat.push_back(i + 1 == sectors ? kEndOfChain : static_cast<std::uint32_t>(fat.size() + 1));
    }
    return first;
  };
  std::string directory;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& data = streams[i].second;
    std::uint32_t start;
    if (data.size() < kMiniCutoff) {
      start = static_cast<std::uint32_t>(mini_fat.size());
      const std::size_t sectors = (data.size() + kMiniSector - 1) / kMiniSector;
      for (std::size_t m = 0; m < sectors; ++m) {
        mini_fat.push_back(m + 1 == sectors ? kEndOfChain : static_cast<std::uint32_t>(mini_fat.size() + 1));
      }
      mini_stream += padded(data, kMiniSector);
    } else {
      start = kEndOfChain;  // placed below, after the mini stream
    }
    const std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNoStream;
    directory += directory_entry(streams[i].first, 2, right, kNoStream, start, static_cast<std::uint32_t>(data.size()));
  }
  const std::uint32_t mini_start = mini_stream.empty() ? kEndOfChain : chain(padded(mini_stream, kSector).size() / kSector);
  body += padded(mini_stream, kSector);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& data = streams[i].second;
    if (data.size() < kMiniCutoff) continue;
    put32(directory, i * kEntry + 0x74, chain(padded(data, kSector).size() / kSector));
    body += padded(data, kSector);
  }
  directory = directory_entry("Root Entry", 5, kNoStream, 1, mini_start, static_cast<std::uint32_t>(mini_stream.size())) +
              directory;
  std::string mini_fat_sector(kSector, '\xFF');
  for (std::size_t i = 0; i < mini_fat.size(); ++i) put32(mini_fat_sector, 4 * i, mini_fat[i]);
  std::string fat_sector(kSector, '\xFF');
  for (std::size_t i = 0; i < fat.size(); ++i) put32(fat_sector, 4 * i, fat[i]);

  std::string header(kSector, '\0');
  header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put16(header, 0x18, 0x003E);
  put16(header, 0x1A, 0x0003);
  put16(header, 0x1C, 0xFFFE);
  put16(header, 0x1E, 9);  // 512-byte sectors
  put16(header, 0x20, 6);  // 64-byte mini sectors
  put32(header, 0x2C, 1);  // one FAT sector
  put32(header, 0x30, 1);  // the directory
  put32(header, 0x38, kMiniCutoff);
  put32(header, 0x3C, 2);  // the mini FAT
  put32(header, 0x40, 1);
  put32(header, 0x44, kEndOfChain);
  for (std::size_t at = 0x4C; at < kSector; at += 4) put32(header, at, kFree);
  put32(header, 0x4C, 0);  // the FAT is sector 0
  return header + fat_sector + padded(directory, kSector) + mini_fat_sector + body;
}

// Word's WordDocument stream: the file information block's magic number
// and flags (fEncrypted), long enough to lie outside the mini stream.
std::string word_document(bool encrypted) {
  std::string stream(kMiniCutoff + kSector, '\0');
  put16(stream, 0, 0xA5EC);
  put16(stream, 0x0A, encrypted ? 0x0100 : 0);
  return stream;
}

// Excel's Workbook stream: BOF, FILEPASS when encrypted, EOF; short enough
// for the mini stream.
std::string workbook(bool encrypted) {
  std::string records;
  auto record = [&](std::uint16_t type, const std::string& data) {
    std::string header(4, '\0');
    put16(header, 0, type);
    put16(header, 2, static_cast<std::uint16_t>(data.size()));
    records += header + data;
  };
  std::string bof(16, '\0');
  put16(bof, 0, 0x0600);  // BIFF8
  put16(bof, 2, 0x0005);  // the workbook globals
  record(0x0809, bof);
  if (encrypted) record(0x002F, std::string(54, '\1'));
  record(0x000A, "");
  return records;
}

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

ProtectedFiles make_files() {
  ProtectedFiles files;
  const fs::path out = fs::temp_directory_path() / ("parvello-protected-" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  files.folder = out.string();
  files.locked_doc = (out / "Locked.doc").string();
  files.locked_xls = (out / "Locked.xls").string();
  files.locked_docx = (out / "Locked.docx").string();
  files.plain_doc = (out / "Plain.doc").string();
  files.plain_xls = (out / "Plain.xls").string();
  write(files.locked_doc, compound_file({{"WordDocument", word_document(true)}, {"1Table", std::string(600, 'x')}}));
  write(files.plain_doc, compound_file({{"WordDocument", word_document(false)}, {"1Table", std::string(600, 'x')}}));
  write(files.locked_xls, compound_file({{"Workbook", workbook(true)}}));
  write(files.plain_xls, compound_file({{"Workbook", workbook(false)}}));
  // An encrypted Office Open XML file is a compound file of its own.
  write(files.locked_docx,
        compound_file({{"EncryptionInfo", std::string(200, '\4')}, {"EncryptedPackage", std::string(900, 'e')}}));
  return files;
}

}  // namespace

const ProtectedFiles& protected_files() {
  // The files go when the test program ends.
  struct Made {
    ProtectedFiles files = make_files();
    ~Made() {
      std::error_code ec;
      fs::remove_all(files.folder, ec);
    }
  };
  static const Made made;
  return made.files;
}

}  // namespace parvello::testing
