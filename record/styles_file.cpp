/*
 * Turns JSON text into checked record styles and merges a user's styles into the built-in ones.
 * Both sources pass through the same parser, so the built-in text has to meet the same rules as a
 * user's file. Each list entry goes to a reader that checks fields, pattern, templates and example
 * in turn, while the callers around it add the source and the style's name to the message. The
 * first problem ends the load with an error, so a partly read set is never returned.
 */
#include "record/styles_file.h"

#include <nlohmann/json.hpp>
#include <set>

#include "core/text.h"
#include "record/small_file.h"

namespace parvello::record {

namespace {

using nlohmann::json;

// A styles file is a few kilobytes; anything this large is not one.
constexpr std::size_t kLargestStylesFile = 1024 * 1024;

// "comment" is accepted here so that a style may carry a note, but the reader takes no value from
// it.
const std::set<std::string, std::less<>> kStyleFields = {"name",        "description", "court",  "example",
                                                         "kind",        "pattern",     "stamps", "page_labels",
                                                         "file_names",  "comment"};
const std::set<std::string, std::less<>> kRecordGroups = {"page", "volume", "case", "end", "line"};
const std::set<std::string, std::less<>> kTranscriptGroups = {"page", "volume", "case", "end", "line", "name"};

std::string joined(const std::set<std::string, std::less<>>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Reads one style, or says what is wrong with it (without naming it: the
// caller does).
class StyleReader {
 public:
  // Only a reference to the JSON object is kept, so the object must outlive the reader.
  StyleReader(const json& object, std::string source) : object_(object), source_(std::move(source)) {}

  Result<RecordStyle> read();

 private:
  Status check_fields() const;
  Result<std::string> text(const char* field, bool required) const;
  Result<std::vector<PageTemplate>> templates(const char* field, TemplateUse use) const;
  Status check_groups(const Regex& pattern, StyleKind kind) const;

  const json& object_;
  std::string source_;
};

// Refusing unknown fields makes a misspelling such as "stamp" for "stamps" an error instead of a
// silently missing list.
Status StyleReader::check_fields() const {
  for (const auto& [key, value] : object_.items()) {
    if (!kStyleFields.contains(key)) {
      return Status::invalid_argument("unknown field \"" + key + "\" (the fields are " + joined(kStyleFields) + ")");
    }
  }
  return Status();
}

// An absent optional field comes back as an empty text, which the caller cannot tell from one
// written as "". A required field must hold more than white space, yet its value is returned
// untrimmed.
Result<std::string> StyleReader::text(const char* field, bool required) const {
  auto found = object_.find(field);
  if (found == object_.end()) {
    if (required) return Status::invalid_argument(std::string("it has no \"") + field + "\"");
    return std::string();
  }
  if (!found->is_string()) return Status::invalid_argument(std::string("\"") + field + "\" must be a text");
  std::string value = found->get<std::string>();
  if (required && trim(value).empty()) return Status::invalid_argument(std::string("\"") + field + "\" is empty");
  return value;
}

// A missing field and an empty list both give no templates; whether that is allowed depends on the
// kind of style, which read() judges.
Result<std::vector<PageTemplate>> StyleReader::templates(const char* field, TemplateUse use) const {
  std::vector<PageTemplate> list;
  auto found = object_.find(field);
  if (found == object_.end()) return list;
  if (!found->is_array()) return Status::invalid_argument(std::string("\"") + field + "\" must be a list of texts");
  for (const json& item : *found) {
    if (!item.is_string()) return Status::invalid_argument(std::string("\"") + field + "\" must be a list of texts");
    Result<PageTemplate> parsed = PageTemplate::parse(item.get<std::string>(), use);
    if (!parsed.ok()) return parsed.status().with_context(std::string("in \"") + field + "\"");
    list.push_back(std::move(*parsed));
  }
  return list;
}

// Group names outside the allowed set are refused first, then the required ones are looked for:
// "page" for either kind, and "name" as well for a transcript.
Status StyleReader::check_groups(const Regex& pattern, StyleKind kind) const {
  const auto& allowed = kind == StyleKind::transcript ? kTranscriptGroups : kRecordGroups;
  for (const std::string& name : pattern.group_names()) {
    if (!allowed.contains(name)) {
      return Status::invalid_argument("the pattern has a group named \"" + name + "\", which a " +
                                      (kind == StyleKind::transcript ? "transcript" : "record") +
                                      " style does not take (its groups are " + joined(allowed) + ")");
    }
  }
  if (pattern.group_numbers("page").empty()) {
    return Status::invalid_argument("the pattern has no group named \"page\"");
  }
  if (kind == StyleKind::transcript && pattern.group_numbers("name").empty()) {
    return Status::invalid_argument("the pattern of a transcript style has no group named \"name\"");
  }
  return Status();
}

Result<RecordStyle> StyleReader::read() {
  if (Status s = check_fields(); !s.ok()) return s;
  Result<std::string> name = text("name", true);
  Result<std::string> description = text("description", true);
  Result<std::string> court = text("court", false);
  Result<std::string> example = text("example", true);
  Result<std::string> kind_name = text("kind", false);
  Result<std::string> pattern_text = text("pattern", true);
  // The six results are dereferenced freely below, so all must be checked here. When several are
  // bad, the first in this order is the one reported.
  for (const auto* field : {&name, &description, &court, &example, &kind_name, &pattern_text}) {
    if (!field->ok()) return field->status();
  }
  // A style without "kind", or with an empty one, is a record style.
  StyleKind kind = StyleKind::record;
  if (*kind_name == "transcript") {
    kind = StyleKind::transcript;
  } else if (!kind_name->empty() && *kind_name != "record") {
    return Status::invalid_argument("\"kind\" is \"" + *kind_name + "\"; it must be \"record\" or \"transcript\"");
  }
  Result<Regex> pattern = Regex::compile(*pattern_text, Regex::Case::sensitive);
  if (!pattern.ok()) return Status::invalid_argument("the pattern is refused: " + pattern.status().message());
  // A pattern such as \d* would match between any two characters and so yield citations with no
  // text.
  if (pattern->may_match_empty()) return Status::invalid_argument("the pattern can match an empty text");
  if (Status s = check_groups(*pattern, kind); !s.ok()) return s;

  Result<std::vector<PageTemplate>> labels = templates("page_labels", TemplateUse::page_label);
  Result<std::vector<PageTemplate>> stamps = templates("stamps", TemplateUse::stamp);
  Result<std::vector<PageTemplate>> files = templates("file_names", TemplateUse::file_name);
  for (const auto* list : {&labels, &stamps, &files}) {
    if (!list->ok()) return list->status();
  }
  // The two kinds are opposites here: a record style needs at least one template in any of the
  // three lists, and a transcript style must have none.
  const bool has_templates = !labels->empty() || !stamps->empty() || !files->empty();
  if (kind == StyleKind::record && !has_templates) {
    return Status::invalid_argument("it says nowhere how its pages are found (page_labels, stamps or file_names)");
  }
  if (kind == StyleKind::transcript && has_templates) {
    return Status::invalid_argument(
        "a transcript style takes no page_labels, stamps or file_names: its pages are found in the transcript");
  }
  // One match must cover the whole example. With the pattern ROA\.\d+ the example "ROA.123"
  // passes, but "see ROA.123" is refused because the match is only "ROA.123".
  bool example_found = false;
  for (const RegexMatch& match : pattern->find_all(*example)) example_found = example_found || match.text() == *example;
  if (!example_found) {
    return Status::invalid_argument("the pattern does not find the example \"" + *example + "\" as one citation");
  }
  // dump() without arguments writes compact JSON with the keys sorted, so spacing and field order
  // in the file do not change the definition.
  return RecordStyle{*name, *description, *court, *example, kind, std::move(*pattern), std::move(*labels),
                     std::move(*stamps), std::move(*files), source_, object_.dump()};
}

// The pattern is anchored at both ends, so "ROA_2" passes while "2ROA" and "ROA-2" do not. The
// static regex is compiled once, on the first call.
bool is_style_name(std::string_view name) {
  static const Regex kStyleName(R"(^[A-Za-z][A-Za-z0-9_]*$)", Regex::Case::sensitive);
  return kStyleName.search(name).has_value();
}

// "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
// without the library's tag.
std::string json_reason(const std::string& what) {
  // The search runs backwards from the first space, which directly follows the tag's "]", so a "]
  // " later in the message is never taken for the tag's end. Without a tag the text is returned
  // whole.
  const std::size_t tag_end = what.rfind("] ", what.find(' '));
  return tag_end == std::string::npos ? what : what.substr(tag_end + 2);
}

// Errors name the style when it has a usable name and otherwise give its position counted from 1,
// so the entry at index 0 is "style 1". A missing, empty or non-text name is not refused here but
// left to StyleReader, which says what is wrong with it.
Result<RecordStyle> read_style(const json& object, std::size_t index, const std::string& source) {
  const std::string which = "style " + std::to_string(index + 1);
  if (!object.is_object()) return Status::invalid_argument(source + ": " + which + " is not a JSON object");
  auto name = object.find("name");
  const bool named = name != object.end() && name->is_string() && !name->get<std::string>().empty();
  const std::string label = named ? "style \"" + name->get<std::string>() + "\"" : which;
  if (named && !is_style_name(name->get<std::string>())) {
    return Status::invalid_argument(source + ": " + label +
                                    ": the name must be letters, digits and \"_\", a letter first");
  }
  Result<RecordStyle> style = StyleReader(object, source).read();
  if (!style.ok()) return Status::invalid_argument(source + ": " + label + ": " + style.status().message());
  return style;
}

// The user's style replaces the built-in one of its name, in its place.
void put_style(std::vector<RecordStyle>& styles, RecordStyle style) {
  // Names are compared without letter case, and the whole style is replaced, not merged field by
  // field. A user's "roa" takes the slot of a built-in "ROA" and brings its own spelling; a new
  // name goes to the end.
  for (RecordStyle& existing : styles) {
    if (equals_ignore_case_ascii(existing.name, style.name)) {
      existing = std::move(style);
      return;
    }
  }
  styles.push_back(std::move(style));
}

}  // namespace

Result<std::vector<RecordStyle>> parse_styles(std::string_view json_text, const std::string& source) {
  json document;
  try {
    document = json::parse(json_text);
  } catch (const json::exception& error) {
    return Status::invalid_argument(source + " is not valid JSON: " + json_reason(error.what()));
  }
  // The order of these tests matters: document["styles"] on a non-const object would insert a null
  // entry if the key were absent, so contains() has to come first.
  if (!document.is_object() || !document.contains("styles") || !document["styles"].is_array()) {
    return Status::invalid_argument(source + ": the file must be a JSON object with a list \"styles\"");
  }
  for (const auto& [key, value] : document.items()) {
    if (key != "styles" && key != "comment") {
      return Status::invalid_argument(source + ": unknown field \"" + key + "\" (the fields are styles, comment)");
    }
  }
  std::vector<RecordStyle> styles;
  const json& list = document["styles"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    Result<RecordStyle> style = read_style(list[i], i, source);
    if (!style.ok()) return style.status();
    // Names must be unique within one source, letter case aside. Overriding a built-in style stays
    // possible because the two sources are parsed separately and meet only in put_style.
    for (const RecordStyle& earlier : styles) {
      if (equals_ignore_case_ascii(earlier.name, style->name)) {
        return Status::invalid_argument(source + ": style \"" + style->name + "\" is defined twice");
      }
    }
    styles.push_back(std::move(*style));
  }
  return styles;
}

// The built-in styles are parsed first and, without a user file, are the whole set.
Result<StyleSet> load_styles(const std::optional<std::string>& user_file) {
  Result<std::vector<RecordStyle>> styles = parse_styles(builtin_styles_json(), std::string(kBuiltInStyles));
  if (!styles.ok()) return styles.status();
  if (!user_file) return StyleSet(std::move(*styles));

  Result<std::string> bytes = read_small_file(*user_file, kLargestStylesFile);
  if (!bytes.ok()) {
    // Whatever the cause, a missing file included, the failure is reported as invalid_argument,
    // with the reason kept in the message.
    return Status::invalid_argument("Could not read the styles file: " + bytes.status().message());
  }
  if (!is_valid_utf8(*bytes)) return Status::invalid_argument("Styles file " + *user_file + " is not UTF-8 text");
  Result<std::vector<RecordStyle>> user = parse_styles(*bytes, "Styles file " + *user_file);
  if (!user.ok()) return user.status();
  // The names in `user` are already known to differ from each other, so each style can only
  // replace a built-in one or be appended, never displace another of the user's.
  for (RecordStyle& style : *user) put_style(*styles, std::move(style));
  return StyleSet(std::move(*styles));
}

}  // namespace parvello::record
