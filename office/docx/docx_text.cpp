/*
 * Turns WordprocessingML paragraphs into text with character positions, and records for each
 * stretch the XML node, run and hyperlink it came from. WordNames first resolves the part's
 * namespace prefixes, collect_paragraphs gathers paragraph nodes in document order, and
 * read_paragraph walks one of them. The caller's FieldState passes by reference through these
 * reads, since a field may begin in one paragraph and end in a later one, so paragraphs must be
 * read in order. ParagraphText then answers lookups by character offset although its text is
 * stored as UTF-8 bytes.
 */
#include "office/docx/docx_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "office/opc/package.h"
#include "office/opc/xml_part.h"

namespace parvello::office {

namespace {

constexpr const char* kCompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// XML 1.0 does not allow these control characters, so a well-formed document cannot contain them
// as text of its own.
constexpr const char* kObjectMark = "\x01";
constexpr const char* kNoteMark = "\x02";

// The prefix includes its colon, as in "w:". It is empty when the namespace is the default one,
// and then the search for a further colon is what keeps out names such as "m:r".
bool has_prefix(const char* name, const std::string& prefix) {
  return std::strncmp(name, prefix.data(), prefix.size()) == 0 &&
         std::strchr(name + prefix.size(), ':') == nullptr;
}

bool is(const char* local, const char* wanted) { return std::strcmp(local, wanted) == 0; }


// Walks one paragraph's content in document order and records its pieces.
class ParagraphReader {
 public:
  ParagraphReader(const WordNames& names, FieldState& fields) : names_(names), fields_(fields) {}

  // The closing '\r' counts as a character, so even an empty paragraph has length 1. The result is
  // moved out, so a reader serves one paragraph only. Characters are marked last because the marks
  // depend on the finished text.
  ParagraphText read(pugi::xml_node p) {
    walk_content(p, pugi::xml_node());
    out_.text += '\r';
    out_.length += 1;
    out_.mark_characters();
    return std::move(out_);
  }

 private:
  // Content of a paragraph or of an element that wraps runs.
  void walk_content(pugi::xml_node parent, pugi::xml_node hyperlink) {
    for (pugi::xml_node child : parent.children()) {
      if (child.type() != pugi::node_element) continue;
      const char* local = names_.w_local(child);
      if (is(local, "r")) {
        walk_run(child, hyperlink);
      } else if (is(local, "hyperlink")) {
        // From here down the element itself is the hyperlink recorded on each piece; elsewhere the
        // caller's is handed on, null outside any link.
        walk_content(child, child);
      } else if (is(local, "fldSimple")) {
        // A counter rather than a flag, because simple fields can nest and leaving the inner one
        // must not end the outer.
        ++simple_fields_;
        walk_content(child, hyperlink);
        --simple_fields_;
      } else if (is(local, "sdt")) {
        // Only sdtContent holds the control's text. If it is missing, the null node has no
        // children and nothing is added.
        walk_content(child.child(names_.element("sdtContent").c_str()), hyperlink);
      } else if (is(local, "smartTag") || is(local, "customXml") || is(local, "ins") ||
                 is(local, "moveTo") || is(local, "dir") || is(local, "bdo")) {
        walk_content(child, hyperlink);
      } else if (names_.is_math(child)) {
        // A formula takes one position whatever its size, and its piece has a null run because it
        // stands beside the runs, not in one.
        add_mark(kObjectMark, child, pugi::xml_node(), hyperlink);
      } else if (names_.is_alternate_content(child)) {
        // Readers show one choice of the alternatives; take the first.
        for (pugi::xml_node choice : child.children()) {
          if (names_.is_choice(choice)) {
            walk_content(choice, hyperlink);
            break;
          }
        }
      }
      // Deleted and moved-away text, properties, bookmarks, comment ranges,
      // proofing marks: no characters.
    }
  }

  void walk_run(pugi::xml_node run, pugi::xml_node hyperlink) {
    for (pugi::xml_node child : run.children()) {
      if (child.type() != pugi::node_element) continue;
      if (names_.is_alternate_content(child)) {
        // Inside a run the alternatives count as one object; their content is not walked.
        add_mark(kObjectMark, child, run, hyperlink);
        continue;
      }
      const char* local = names_.w_local(child);
      if (is(local, "t")) {
        add_text(child, run, hyperlink);
      } else if (is(local, "tab") || is(local, "ptab")) {
        add_mark("\t", child, run, hyperlink);
      } else if (is(local, "br")) {
        // A break without a type reads as "" and becomes the line break '\v'.
        const char* type = child.attribute(names_.attribute("type").c_str()).value();
        add_mark(is(type, "page") ? "\f" : is(type, "column") ? "\x0e" : "\v", child, run,
                 hyperlink);
      } else if (is(local, "cr")) {
        add_mark("\v", child, run, hyperlink);
      } else if (is(local, "noBreakHyphen")) {
        add_mark("\u2011", child, run, hyperlink);
      } else if (is(local, "softHyphen")) {
        add_mark("\u00ad", child, run, hyperlink);
      } else if (is(local, "sym")) {
        add_mark(symbol_text(child).c_str(), child, run, hyperlink);
      } else if (is(local, "footnoteReference") || is(local, "endnoteReference") ||
                 is(local, "footnoteRef") || is(local, "endnoteRef") || is(local, "separator") ||
                 is(local, "continuationSeparator")) {
        add_mark(kNoteMark, child, run, hyperlink);
      } else if (is(local, "drawing") || is(local, "pict") || is(local, "object") ||
                 is(local, "ruby") || is(local, "contentPart") || is(local, "embedObject")) {
        add_mark(kObjectMark, child, run, hyperlink);
      } else if (is(local, "fldChar")) {
        field_char(child);
      }
      // Field codes, deleted text, run properties, rendering hints: no
      // characters.
    }
  }

  // Each open field has one entry, false while its code is being read and true once its separator
  // is passed. A separator or end with no open field is ignored.
  void field_char(pugi::xml_node fld_char) {
    const char* type = fld_char.attribute(names_.attribute("fldCharType").c_str()).value();
    if (is(type, "begin")) {
      fields_.open.push_back(false);
    } else if (is(type, "separate")) {
      if (!fields_.open.empty()) fields_.open.back() = true;
    } else if (is(type, "end")) {
      if (!fields_.open.empty()) fields_.open.pop_back();
    }
  }

  // A symbol is the character its font shows at w:char ("F0B7").
  std::string symbol_text(pugi::xml_node sym) {
    const char* hex = sym.attribute(names_.attribute("char").c_str()).value();
    char* end = nullptr;
    unsigned long cp = std::strtoul(hex, &end, 16);
    // The whole string must be hex and name a code point that UTF-8 can encode, which rules out
    // surrogates. Anything else becomes the object mark, so the symbol still takes its one
    // position.
    bool valid = *hex != '\0' && *end == '\0' && cp > 0 && cp <= 0x10FFFF &&
                 !(cp >= 0xD800 && cp <= 0xDFFF);
    return valid ? utf8_encode(static_cast<char32_t>(cp)) : std::string(kObjectMark);
  }

  void add_text(pugi::xml_node t, pugi::xml_node run, pugi::xml_node hyperlink) {
    if (!fields_.visible()) return;
    const char* value = t.text().get();
    std::size_t length = utf8_length(value);
    // An empty text element would make a piece of length 0 with the same offset as the piece after
    // it.
    if (length == 0) return;
    push_piece(value, length, t, run, hyperlink);
  }

  void add_mark(const char* text, pugi::xml_node node, pugi::xml_node run,
                pugi::xml_node hyperlink) {
    if (!fields_.visible()) return;
    // A mark is one character even when it takes several bytes, as U+2011 does with three.
    push_piece(text, 1, node, run, hyperlink);
  }

  void push_piece(const char* text, std::size_t length, pugi::xml_node node, pugi::xml_node run,
                  pugi::xml_node hyperlink) {
    TextPiece piece;
    piece.node = node;
    piece.run = run;
    piece.hyperlink = hyperlink;
    // Both offsets are taken before the text is appended, so they point at the piece's first
    // character and first byte.
    piece.first = out_.length;
    piece.length = length;
    piece.byte_first = out_.text.size();
    piece.in_field = fields_.inside() || simple_fields_ > 0;
    // Offsets only grow during a read, so the end is the right hint and insertion needs no search.
    out_.pieces.emplace_hint(out_.pieces.end(), piece.first, piece);
    out_.text += text;
    out_.length += length;
  }

  const WordNames& names_;
  FieldState& fields_;
  int simple_fields_ = 0;
  ParagraphText out_;
};

}  // namespace

WordNames::WordNames(pugi::xml_node root, const std::string& part_name) {
  bool found = false;
  for (Conformance conformance : {Conformance::transitional, Conformance::strict}) {
    w_ = prefix_for(root, namespaces::kWordprocessingml.in(conformance), found);
    if (found) {
      conformance_ = conformance;
      break;
    }
  }
  if (!found) throw OfficeError("The part " + part_name + " is not WordprocessingML");
  // In XML an attribute without a prefix is in no namespace. When elements use the default
  // namespace, attributes therefore still need a named prefix on the root.
  w_attr_ = w_.empty() ? declare_named_prefix(root, namespaces::kWordprocessingml.in(conformance_), "w") : w_;
  m_ = prefix_for(root, namespaces::kMath.in(conformance_), has_m_);
  mc_ = prefix_for(root, kCompatibilityNamespace, has_mc_);
}

const char* WordNames::w_local(pugi::xml_node node) const {
  const char* name = node.name();
  // Returning "" rather than null for foreign elements lets callers compare the result at once.
  return has_prefix(name, w_) ? name + w_.size() : "";
}

bool WordNames::is_w(pugi::xml_node node, const char* local) const {
  return is(w_local(node), local);
}

bool WordNames::is_math(pugi::xml_node node) const {
  if (!has_m_ || !has_prefix(node.name(), m_)) return false;
  const char* local = node.name() + m_.size();
  return is(local, "oMath") || is(local, "oMathPara");
}

bool WordNames::is_alternate_content(pugi::xml_node node) const {
  return has_mc_ && has_prefix(node.name(), mc_) && is(node.name() + mc_.size(), "AlternateContent");
}

bool WordNames::is_choice(pugi::xml_node node) const {
  return has_mc_ && has_prefix(node.name(), mc_) && is(node.name() + mc_.size(), "Choice");
}

bool FieldState::visible() const {
  // Every enclosing field must be in its result: a field result nested in another field's code
  // stays hidden. With no open field this is true, so ordinary text shows.
  return std::all_of(open.begin(), open.end(), [](bool in_result) { return in_result; });
}

const TextPiece* ParagraphText::piece_at(std::size_t offset) const {
  // The last piece starting at or before the offset is the only candidate. With pieces of length 5
  // at 0 and length 1 at 5, offset 5 finds the second. The closing '\r' belongs to no piece and
  // gives null.
  auto it = pieces.upper_bound(offset);
  if (it == pieces.begin()) return nullptr;
  --it;
  return offset < it->first + it->second.length ? &it->second : nullptr;
}

TextPiece* ParagraphText::piece_at(std::size_t offset) {
  return const_cast<TextPiece*>(std::as_const(*this).piece_at(offset));
}

void ParagraphText::mark_characters() {
  marks_.clear();
  // Leaving the marks empty tells byte_of that character and byte offsets are equal.
  if (text.size() == length) return;  // ASCII: a byte per character
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a mark always falls
    // on a character's first byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars % kCharsPerMark == 0) marks_.push_back(i);
    ++chars;
  }
}

std::size_t ParagraphText::byte_of(std::size_t offset) const {
  // This comes before the lookup of a mark: when the length is a multiple of kCharsPerMark, an
  // offset equal to it would index one past the last mark.
  if (offset >= length) return text.size();
  if (marks_.empty()) return offset;
  const std::size_t mark = offset / kCharsPerMark;
  // Jumps to the nearest mark at or before the offset and decodes fewer than kCharsPerMark
  // characters from there, so the cost does not grow with the paragraph.
  return marks_[mark] + utf8_byte_offset(std::string_view(text).substr(marks_[mark]), offset % kCharsPerMark);
}

std::string ParagraphText::slice(std::size_t first, std::size_t last) const {
  if (last <= first) return {};
  const std::size_t begin = byte_of(first);
  return text.substr(begin, byte_of(last) - begin);
}

// On return, fields holds the state at the paragraph's end, which is the entry state for the next
// one.
ParagraphText read_paragraph(const WordNames& names, pugi::xml_node p, FieldState& fields) {
  return ParagraphReader(names, fields).read(p);
}

void collect_paragraphs(const WordNames& names, pugi::xml_node container,
                        std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child : container.children()) {
    if (child.type() != pugi::node_element) continue;
    if (names.is_w(child, "p")) {
      // A paragraph's inside is not searched, so paragraphs nested in it, such as those of a text
      // box, are not listed.
      out.push_back(child);
    } else if (names.is_alternate_content(child)) {
      for (pugi::xml_node choice : child.children()) {
        if (names.is_choice(choice)) {
          collect_paragraphs(names, choice, out);
          // Takes the first choice only, as ParagraphReader does, so the same content is not
          // listed once per alternative.
          break;
        }
      }
    } else {
      // Tables, rows, cells, content controls and custom XML hold paragraphs;
      // properties hold none, so descending into them costs little.
      collect_paragraphs(names, child, out);
    }
  }
}

}  // namespace parvello::office
