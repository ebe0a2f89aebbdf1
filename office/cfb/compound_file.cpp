/*
 * Reads named streams out of a compound file's root storage. Opening runs four steps, each leaning
 * on those before it: the header gives the sector size, the FAT is loaded with it, the directory
 * is read along a FAT chain, and the mini FAT and mini stream come last because the stream's start
 * stands in the root entry. A later read looks the name up in the directory and follows either the
 * FAT, reading sectors from disk, or the mini FAT, copying from the mini stream held in memory.
 * Each sector read moves the one shared file position.
 */
#include "office/cfb/compound_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "core/text.h"

namespace parvello::office {

namespace {

constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Leaves out the literal's closing zero, which the array also holds.
constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kEntrySize = 128;
// The header lists the first 109 FAT sectors itself; DIFAT sectors list the rest.
constexpr std::size_t kHeaderFatSectors = 109;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFF9;  // numbers above it mark ends and free sectors
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;          // an empty sibling or child link

// Entry types.
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;

// Header fields.
constexpr std::size_t kSectorShift = 0x1E;
constexpr std::size_t kMiniSectorShift = 0x20;
constexpr std::size_t kFirstDirectorySector = 0x30;
constexpr std::size_t kMiniStreamCutoff = 0x38;
constexpr std::size_t kFirstMiniFatSector = 0x3C;
constexpr std::size_t kFirstDifatSector = 0x44;
constexpr std::size_t kDifatSectorCount = 0x48;
constexpr std::size_t kHeaderDifat = 0x4C;

// Directory entry fields.
constexpr std::size_t kNameBytes = 64;
// The same number as the name field's size, since the length stands right after the 64 bytes of
// the name.
constexpr std::size_t kNameLength = 64;
constexpr std::size_t kType = 66;
constexpr std::size_t kLeft = 68;
constexpr std::size_t kRight = 72;
constexpr std::size_t kChild = 76;
constexpr std::size_t kStart = 116;
constexpr std::size_t kSize = 120;

// Sector sizes the format allows: 512 bytes (version 3) and 4096 (version 4).
constexpr std::uint16_t kSmallSectorShift = 9;
constexpr std::uint16_t kLargeSectorShift = 12;
constexpr std::uint16_t kMiniShift = 6;

// Little-endian: the bytes D0 CF give 0xCFD0. The casts to unsigned char keep a byte above 0x7F
// from being sign-extended into the upper bits. The caller makes sure that both bytes exist.
std::uint16_t u16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t u32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

std::uint64_t u64(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint64_t>(u32(bytes, at)) | static_cast<std::uint64_t>(u32(bytes, at + 4)) << 32;
}

// The caller guarantees that the sector holds at least count * 4 bytes.
void append_numbers(std::string_view sector, std::size_t count, std::vector<std::uint32_t>& numbers) {
  for (std::size_t i = 0; i < count; ++i) numbers.push_back(u32(sector, i * 4));
}

// An entry's name: UTF-16LE, its length in bytes counting the closing zero.
std::string entry_name(std::string_view entry) {
  // A damaged length is cut to the name field, so the loop never reads the fields behind it as
  // text. "Book" has length 10: four letters of two bytes each and the closing zero, where the
  // loop stops.
  const std::size_t bytes = std::min<std::size_t>(u16(entry, kNameLength), kNameBytes);
  std::string name;
  for (std::size_t at = 0; at + 1 < bytes; at += 2) {
    const std::uint16_t unit = u16(entry, at);
    if (unit == 0) break;
    name += unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return name;
}

bool same_name(std::string_view a, std::string_view b) { return to_lower_ascii(std::string(a)) == to_lower_ascii(std::string(b)); }

}  // namespace

// A file shorter than the signature fails the read and so counts as no compound file.
bool is_compound_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char start[kSignatureSize] = {};
  if (!file.read(start, kSignatureSize)) return false;
  return std::memcmp(start, kSignature, kSignatureSize) == 0;
}

Result<CompoundFile> CompoundFile::open(const std::string& path) {
  CompoundFile compound;
  compound.path_ = path;
  compound.file_ = std::make_shared<std::ifstream>(path, std::ios::binary);
  std::error_code ec;
  compound.file_size_ = std::filesystem::file_size(path, ec);
  if (!*compound.file_ || ec) return Status::io_error("Could not read " + path);
  // The order matters: read_directory follows chains through fat_, and read_mini_fat needs both
  // fat_ and entries_[0]. The first failure ends the opening, so a caller never gets a half-read
  // file.
  for (Status (CompoundFile::*step)() : {&CompoundFile::read_header, &CompoundFile::read_fat,
                                         &CompoundFile::read_directory, &CompoundFile::read_mini_fat}) {
    if (Status read = (compound.*step)(); !read.ok()) return read;
  }
  return compound;
}

Status CompoundFile::corrupt(const std::string& what) const {
  return Status::corrupt(path_ + " is a damaged compound file: " + what);
}

Status CompoundFile::read_header() {
  header_.assign(kHeaderSize, '\0');
  if (!file_->read(header_.data(), kHeaderSize)) return Status::corrupt(path_ + " is not a compound file");
  // The comparison takes kSignature as a C string, which works because none of its eight bytes is
  // zero.
  if (header_.compare(0, kSignatureSize, kSignature) != 0) return Status::corrupt(path_ + " is not a compound file");
  const std::uint16_t shift = u16(header_, kSectorShift);
  if (shift != kSmallSectorShift && shift != kLargeSectorShift) return corrupt("sector size 2^" + std::to_string(shift));
  if (u16(header_, kMiniSectorShift) != kMiniShift) return corrupt("mini sector size");
  // Every later offset and table size rests on this value, which the check above limits to 512 or
  // 4096.
  sector_size_ = 1u << shift;
  mini_sector_size_ = 1u << kMiniShift;
  mini_cutoff_ = u32(header_, kMiniStreamCutoff);
  return Status();
}

Result<std::string> CompoundFile::read_sector(std::uint32_t sector) const {
  // The header takes up the place of one whole sector, hence the + 1: with 512-byte sectors,
  // sector 2 begins at byte 1536. Widening to 64 bits first keeps the sum and the product from
  // wrapping.
  const std::uint64_t offset = (static_cast<std::uint64_t>(sector) + 1) * sector_size_;
  if (sector > kLastRegularSector || offset >= file_size_) {
    return corrupt("sector " + std::to_string(sector) + " lies past the end of the file");
  }
  // The last sector may be cut short by a writer that did not pad it.
  const std::uint64_t present = std::min<std::uint64_t>(sector_size_, file_size_ - offset);
  // Filled with zeros at full size, so that a sector cut short still has the length its callers
  // index into.
  std::string bytes(sector_size_, '\0');
  // A stream keeps its error state after a failed read, and without this every later seek and read
  // would fail too.
  file_->clear();
  file_->seekg(static_cast<std::streamoff>(offset));
  if (!file_->read(bytes.data(), static_cast<std::streamsize>(present))) return Status::io_error("Could not read " + path_);
  return bytes;
}

Status CompoundFile::read_fat() {
  const std::size_t per_sector = sector_size_ / 4;
  std::vector<std::uint32_t> fat_sectors;
  append_numbers(std::string_view(header_).substr(kHeaderDifat), kHeaderFatSectors, fat_sectors);
  // Further FAT sectors are listed in a chain of DIFAT sectors, each ending
  // with the number of the next.
  std::uint32_t difat = u32(header_, kFirstDifatSector);
  const std::uint32_t difat_count = u32(header_, kDifatSectorCount);
  // The header's count bounds the walk, so a DIFAT chain that loops back on itself still ends.
  for (std::uint32_t i = 0; i < difat_count && difat <= kLastRegularSector; ++i) {
    Result<std::string> sector = read_sector(difat);
    if (!sector.ok()) return sector.status();
    // A 512-byte sector holds 128 numbers: 127 name FAT sectors and the last one links to the next
    // DIFAT sector.
    append_numbers(*sector, per_sector - 1, fat_sectors);
    difat = u32(*sector, (per_sector - 1) * 4);
  }
  const std::uint64_t sectors_in_file = file_size_ / sector_size_;
  for (std::uint32_t sector : fat_sectors) {
    // Unused slots of the list hold a mark instead of a sector number.
    if (sector > kLastRegularSector) continue;
    // Keeps a list that repeats sectors from growing the table without bound: a file of 10 sectors
    // of 512 bytes allows at most 1280 entries.
    if (fat_.size() >= sectors_in_file * per_sector) return corrupt("more FAT sectors than the file holds");
    Result<std::string> bytes = read_sector(sector);
    if (!bytes.ok()) return bytes.status();
    append_numbers(*bytes, per_sector, fat_);
  }
  return Status();
}

Result<std::string> CompoundFile::read_chain(std::uint32_t start, std::size_t max_bytes) const {
  std::string bytes;
  std::uint32_t sector = start;
  // A chain visits each sector once; more steps than sectors is a loop.
  std::size_t steps = 0;
  // Reading stops as soon as enough bytes are there, so the start of a long stream costs only its
  // first sectors. A chain that ends early gives fewer than max_bytes without an error.
  while (sector <= kLastRegularSector && bytes.size() < max_bytes) {
    if (sector >= fat_.size() || ++steps > fat_.size()) return corrupt("a broken sector chain");
    Result<std::string> data = read_sector(sector);
    if (!data.ok()) return data.status();
    bytes += *data;
    sector = fat_[sector];
  }
  // Sectors come whole: 600 bytes wanted from 512-byte sectors means 1024 read and the rest cut
  // off.
  if (bytes.size() > max_bytes) bytes.resize(max_bytes);
  return bytes;
}

Status CompoundFile::read_directory() {
  // The directory is read whole: it is small, and the tree links reach anywhere in it.
  Result<std::string> directory = read_chain(u32(header_, kFirstDirectorySector), file_size_);
  if (!directory.ok()) return directory.status();
  for (std::size_t at = 0; at + kEntrySize <= directory->size(); at += kEntrySize) {
    const std::string_view bytes = std::string_view(*directory).substr(at, kEntrySize);
    Entry entry;
    entry.name = entry_name(bytes);
    entry.type = static_cast<std::uint8_t>(bytes[kType]);
    entry.left = u32(bytes, kLeft);
    entry.right = u32(bytes, kRight);
    entry.child = u32(bytes, kChild);
    entry.start = u32(bytes, kStart);
    // Version 3 files keep only the low half of the size.
    entry.size = sector_size_ == (1u << kSmallSectorShift) ? u32(bytes, kSize) : u64(bytes, kSize);
    // Every slot is kept, even an unused one, because left, right and child are positions in this
    // list.
    entries_.push_back(std::move(entry));
  }
  if (entries_.empty() || entries_[0].type != kRootEntry) return corrupt("no root entry");
  return Status();
}

Status CompoundFile::read_mini_fat() {
  const std::uint32_t first = u32(header_, kFirstMiniFatSector);
  if (first > kLastRegularSector) return Status();  // no stream is short enough to need it
  Result<std::string> table = read_chain(first, file_size_);
  if (!table.ok()) return table.status();
  append_numbers(*table, table->size() / 4, mini_fat_);
  // The root entry's stream is the mini stream.
  Result<std::string> mini = read_chain(entries_[0].start, entries_[0].size);
  if (!mini.ok()) return mini.status();
  mini_stream_ = std::move(mini).value();
  return Status();
}

Result<std::string> CompoundFile::read_mini_chain(std::uint32_t start, std::size_t max_bytes) const {
  std::string bytes;
  std::uint32_t sector = start;
  std::size_t steps = 0;
  while (sector <= kLastRegularSector && bytes.size() < max_bytes) {
    const std::uint64_t offset = static_cast<std::uint64_t>(sector) * mini_sector_size_;
    // All three checks come before the copy and the table lookup below, which rely on them. Mini
    // sector 3, for instance, covers bytes 192 to 255 of the mini stream and must lie wholly
    // inside it.
    if (sector >= mini_fat_.size() || ++steps > mini_fat_.size() || offset + mini_sector_size_ > mini_stream_.size()) {
      return corrupt("a broken mini sector chain");
    }
    bytes.append(mini_stream_, offset, mini_sector_size_);
    sector = mini_fat_[sector];
  }
  if (bytes.size() > max_bytes) bytes.resize(max_bytes);
  return bytes;
}

// The root storage's entries form a tree of left and right siblings under
// the root's child; storages below it are not entered.
const CompoundFile::Entry* CompoundFile::find_in_root(std::string_view name) const {
  std::vector<std::uint32_t> pending{entries_[0].child};
  // Damaged links may lead back to an entry already visited; each index is followed once, so the
  // search ends. It visits both siblings instead of relying on the tree's sort order.
  std::unordered_set<std::uint32_t> seen;
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == kNoStream || index >= entries_.size() || !seen.insert(index).second) continue;
    const Entry& entry = entries_[index];
    // A storage of the same name does not match. The pointer returned points into entries_ and is
    // good only as long as this object lives.
    if (entry.type == kStreamEntry && same_name(entry.name, name)) return &entry;
    pending.push_back(entry.left);
    pending.push_back(entry.right);
  }
  return nullptr;
}

bool CompoundFile::has_stream(std::string_view name) const { return find_in_root(name) != nullptr; }

Result<std::string> CompoundFile::read_stream(std::string_view name, std::size_t max_bytes) const {
  const Entry* entry = find_in_root(name);
  if (!entry) return Status::not_found(path_ + " holds no stream " + std::string(name));
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(entry->size, max_bytes));
  // The stream's full size decides where it is stored, not the number of bytes wanted: with a
  // cutoff of 4096, the first 12 bytes of a 5000-byte stream still come through the FAT. An empty
  // stream wants 0 bytes, so its start is never looked at.
  if (entry->size < mini_cutoff_) return read_mini_chain(entry->start, wanted);
  return read_chain(entry->start, wanted);
}

}  // namespace parvello::office
