/*
 * Reads a few numbers straight out of a TrueType file's tables and turns them into a PDF font
 * descriptor and width list. A small big-endian reader finds the tables and checks the bounds of
 * the numbers it reads. Font units are scaled to the thousandths of an em that PDF uses. The file
 * is parsed in full before the caller's font dictionary is first changed, and that order is what
 * keeps the dictionary intact when the file turns out to be bad.
 */
#include "office/pdf/truetype_font.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "office/files/office_error.h"
#include "office/files/readable_file.h"

namespace parvello::office {

namespace {

// The characters a WinAnsi simple font covers.
constexpr int kFirstChar = 32;
constexpr int kLastChar = 255;
// Descriptor flags: every glyph has the same width; the font uses the
// standard Latin character set.
constexpr int kFixedPitch = 1;
constexpr int kNonsymbolic = 32;
// A stem width for a regular weight; viewers use it only to hint.
constexpr int kStemV = 80;
// Where a table's record starts in the table directory, and its size.
constexpr std::size_t kDirectoryStart = 12;
constexpr std::size_t kTableRecordSize = 16;

// Owns the file's bytes and reads big-endian numbers at absolute offsets. The number readers all
// go through u16 and its bounds check, so a truncated file ends in an exception and not in a read
// past the end.
class FontFile {
 public:
  explicit FontFile(std::string bytes) : bytes_(std::move(bytes)) {}

  // The offset of table `tag`, or none.
  std::optional<std::size_t> table(const std::string& tag) const {
    const std::size_t count = u16(4);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t record = kDirectoryStart + i * kTableRecordSize;
      // A record starts with its four-byte tag and has the table's offset at byte 8: the third
      // record starts at 12 + 2 * 16 = 44, its offset at 52. When a record would start past the
      // end of the file, compare throws std::out_of_range, which embed_truetype_font reports as an
      // OfficeError.
      if (bytes_.compare(record, 4, tag) == 0) return u32(record + 8);
    }
    return std::nullopt;
  }

  std::size_t u16(std::size_t at) const {
    check(at + 2);
    // The high byte comes first: 0x03 0xE8 is 1000.
    return (byte(at) << 8) | byte(at + 1);
  }
  // The same two bytes taken as two's complement, for measures that may lie below the baseline:
  // 0xFF38 is -200.
  int s16(std::size_t at) const { return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(at))); }
  std::size_t u32(std::size_t at) const { return (u16(at) << 16) | u16(at + 2); }

  const std::string& bytes() const { return bytes_; }

 private:
  std::size_t byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  void check(std::size_t end) const {
    // `end` is one past the last byte wanted, so a number that finishes exactly at the end of the
    // file is accepted. The message is worded to follow the prefix that embed_truetype_font adds.
    if (end > bytes_.size()) throw OfficeError("it ends early");
  }

  std::string bytes_;
};

std::size_t required(const FontFile& font, const std::string& tag) {
  std::optional<std::size_t> at = font.table(tag);
  if (!at) throw OfficeError("it has no " + tag + " table");
  return *at;
}

}  // namespace

void embed_truetype_font(QPDF& pdf, QPDFObjectHandle font, const std::string& file, const std::string& name) {
  try {
    Result<std::string> bytes = read_regular_file(file);
    if (!bytes.ok()) throw OfficeError(bytes.status().message());
    const FontFile ttf(std::move(bytes).value());
    const std::size_t head = required(ttf, "head");
    const std::size_t hhea = required(ttf, "hhea");
    const std::size_t hmtx = required(ttf, "hmtx");
    const double em = static_cast<double>(ttf.u16(head + 18));
    // `scaled` divides by the em, so a zero has to be refused before its first use.
    if (em <= 0) throw OfficeError("its em is 0");
    // Font units to thousandths of an em, rounded to the nearest: with an em of 2048, an advance
    // of 1229 gives 600.098, so 600.
    auto scaled = [&](int units) { return static_cast<long long>(std::lround(units * 1000.0 / em)); };
    const long long ascent = scaled(ttf.s16(hhea + 4));
    std::optional<std::size_t> os2 = ttf.table("OS/2");
    // The OS/2 table has a cap height only from its version 2 on. With an older table, or none,
    // the ascent stands in for it, so the descriptor gets a value either way.
    const bool has_cap_height = os2 && ttf.u16(*os2) >= 2;
    const long long cap_height = has_cap_height ? scaled(ttf.s16(*os2 + 88)) : ascent;

    QPDFObjectHandle program = QPDFObjectHandle::newStream(&pdf, ttf.bytes());
    // /Length1 is the length of the font program before any compression of the stream.
    program.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(ttf.bytes().size())));
    QPDFObjectHandle descriptor = QPDFObjectHandle::newDictionary();
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName("/" + name));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(kFixedPitch | kNonsymbolic));
    // Left, bottom, right, top, the order of a PDF rectangle; the head table stores them in that
    // order too.
    descriptor.replaceKey("/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                           QPDFObjectHandle::newInteger(scaled(ttf.s16(head + 36))),
                                           QPDFObjectHandle::newInteger(scaled(ttf.s16(head + 38))),
                                           QPDFObjectHandle::newInteger(scaled(ttf.s16(head + 40))),
                                           QPDFObjectHandle::newInteger(scaled(ttf.s16(head + 42)))}));
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    descriptor.replaceKey("/Ascent", QPDFObjectHandle::newInteger(ascent));
    descriptor.replaceKey("/Descent", QPDFObjectHandle::newInteger(scaled(ttf.s16(hhea + 6))));
    descriptor.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(cap_height));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(kStemV));
    descriptor.replaceKey("/FontFile2", program);
    // The advance of the first entry in hmtx, glyph 0, serves for all 224 codes from 32 to 255. A
    // proportional font would come out with wrong spacing.
    const long long advance = scaled(static_cast<int>(ttf.u16(hmtx)));
    std::vector<QPDFObjectHandle> widths(kLastChar - kFirstChar + 1, QPDFObjectHandle::newInteger(advance));

    // The first change to the caller's dictionary. Keep anything that reads the file above this
    // line. /Type and /Encoding are not set here and stay as the caller made them.
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/TrueType"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + name));
    font.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(kFirstChar));
    font.replaceKey("/LastChar", QPDFObjectHandle::newInteger(kLastChar));
    font.replaceKey("/Widths", QPDFObjectHandle::newArray(widths));
    font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
  } catch (const std::exception& error) {
    throw OfficeError("Could not embed the font " + file + ": " + error.what());
  }
}

}  // namespace parvello::office
