// The stories of a DocxDocument: positions, text and search.
#include <algorithm>

#include "core/text.h"
#include "office/docx/docx_document.h"

namespace parvello::office {

namespace {

// Folds ASCII and Latin-1 capitals to small letters without changing the
// length of the UTF-8 text, so byte offsets stay valid.
std::string fold_case(const std::string& text) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE (not U+00D7) are C3 80..C3 9E; their small letters are C3 A0..C3 BE.
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      // Adding 32 to the second byte is enough: C3 89 (É) becomes C3 A9 (é).
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 32);
      ++i;
    }
  }
  return out;
}

}  // namespace

DocxDocument::StoryModel& DocxDocument::story(Story which) {
  return which == Story::main ? main_ : which == Story::footnotes ? footnotes_ : endnotes_;
}

const DocxDocument::StoryModel& DocxDocument::story(Story which) const {
  return which == Story::main ? main_ : which == Story::footnotes ? footnotes_ : endnotes_;
}

long DocxDocument::paragraph_count() const { return static_cast<long>(main_.paragraphs.size()); }

// The index counts from 0, while the error message counts from 1 as a reader would. The span is
// half-open and includes the paragraph's closing '\r'.
Span DocxDocument::paragraph(long index) const {
  if (index < 0 || index >= paragraph_count()) {
    throw OfficeError("No paragraph " + std::to_string(index + 1) + " (the document has " +
                      std::to_string(paragraph_count()) + ")");
  }
  const Paragraph& p = main_.paragraphs[static_cast<std::size_t>(index)];
  return {p.start, p.start + static_cast<long>(p.text.length)};
}

long DocxDocument::note_count(Story which) const {
  return static_cast<long>(story(which).notes.size());
}

Span DocxDocument::note(Story which, long index) const {
  const StoryModel& s = story(which);
  if (index < 0 || index >= note_count(which)) {
    throw OfficeError("No note " + std::to_string(index + 1) + " (the document has " +
                      std::to_string(note_count(which)) + ")");
  }
  const Note& n = s.notes[static_cast<std::size_t>(index)];
  if (n.paragraph_count == 0) {
    // A note without paragraphs gets an empty span where its text would stand: at the start of the
    // paragraph that follows, or at the end of the story when none does.
    long at = n.first_paragraph < s.paragraphs.size() ? s.paragraphs[n.first_paragraph].start : s.length;
    return {at, at};
  }
  const Paragraph& first = s.paragraphs[n.first_paragraph];
  const Paragraph& last = s.paragraphs[n.first_paragraph + n.paragraph_count - 1];
  // The closing '\r' of the last paragraph is left out, but those between the note's paragraphs
  // stay in. This differs from paragraph(), whose span keeps its '\r'.
  return {first.start, last.start + static_cast<long>(last.text.length) - 1};
}

long DocxDocument::story_length(Story which) const { return story(which).length; }

std::size_t DocxDocument::paragraph_at(const StoryModel& s, long position) const {
  // Finds the first paragraph that starts after the position and steps back one. With starts 0, 5
  // and 9, position 5 gives index 1. A position past the end gives the last paragraph, and an
  // empty story gives 0, so callers must still check the index against the size.
  auto it = std::upper_bound(s.paragraphs.begin(), s.paragraphs.end(), position,
                             [](long value, const Paragraph& p) { return value < p.start; });
  return it == s.paragraphs.begin() ? 0 : static_cast<std::size_t>(it - s.paragraphs.begin() - 1);
}

std::string DocxDocument::text(Story which, Span span) const {
  const StoryModel& s = story(which);
  long start = std::clamp(span.start, 0L, s.length);
  // Clamping the end to the start, not to 0, makes a reversed span yield empty text.
  long end = std::clamp(span.end, start, s.length);
  std::string out;
  for (std::size_t i = paragraph_at(s, start); i < s.paragraphs.size(); ++i) {
    const Paragraph& p = s.paragraphs[i];
    if (p.start >= end) break;
    std::size_t from = static_cast<std::size_t>(std::max(start - p.start, 0L));
    std::size_t to = static_cast<std::size_t>(std::min(end - p.start, static_cast<long>(p.text.length)));
    out += p.text.slice(from, to);
  }
  return out;
}

std::optional<Span> DocxDocument::find(Story which, Span within, const std::string& what,
                                       bool match_case) const {
  if (what.empty()) return std::nullopt;
  std::string haystack = text(which, within);
  std::size_t at = match_case ? haystack.find(what) : fold_case(haystack).find(fold_case(what));
  if (at == std::string::npos) return std::nullopt;
  // The search works in bytes but positions count characters, so the bytes before the match are
  // converted: in "é link", "link" is at byte 3 but character 2. The byte offset from the folded
  // text fits the original because folding keeps lengths. The start is raised to 0 just as text()
  // does.
  long start = std::max(within.start, 0L) + static_cast<long>(utf8_length(std::string_view(haystack).substr(0, at)));
  return Span{start, start + static_cast<long>(utf8_length(what))};
}

void DocxDocument::reread(StoryModel& s, std::size_t index) {
  Paragraph& p = s.paragraphs[index];
  // Works on a copy because reading advances the field state, while the entry must keep describing
  // the fields open at the paragraph's start. The state after reading is dropped, so later
  // paragraphs keep the entries they have.
  FieldState fields = p.entry;
  std::size_t before = p.text.length;
  p.text = read_paragraph(*s.names, p.node, fields);
  // Starts depend only on lengths, so an edit that keeps the character count needs no pass over
  // the story.
  if (p.text.length != before) recompute_starts(s);
}

// Makes each start the sum of the lengths before it, and the story length the total.
// paragraph_at's binary search relies on the ascending order this gives.
void DocxDocument::recompute_starts(StoryModel& s) {
  s.length = 0;
  for (Paragraph& p : s.paragraphs) {
    p.start = s.length;
    s.length += static_cast<long>(p.text.length);
  }
}

}  // namespace parvello::office
