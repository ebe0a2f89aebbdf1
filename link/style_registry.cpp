#include "link/style_registry.h"

namespace parvello {

namespace {

// Every style, one line each: the factory that the style's own file
// defines. A unit's citations are found style by style in this order, so a
// style reads those of the styles above it (a short name is defined next to
// an exhibit citation; "Id." refers to any citation before it). Where
// citations of two styles overlap in a text, the one that begins first is
// taken.
#define PARVELLO_CITATION_STYLES(STYLE) \
  STYLE(make_exhibit_style)             \
  STYLE(make_bates_style)               \
  STYLE(make_record_style)              \
  STYLE(make_short_name_style)          \
  STYLE(make_id_style)

#define DECLARE_STYLE(factory) Result<std::unique_ptr<CitationStyle>> factory(const StyleContext& context);
#define LIST_STYLE(factory) factory,

}  // namespace

PARVELLO_CITATION_STYLES(DECLARE_STYLE)

namespace {

constexpr StyleFactory kStyles[] = {PARVELLO_CITATION_STYLES(LIST_STYLE)};

}  // namespace

Result<std::vector<std::unique_ptr<CitationStyle>>> styles_in_force(const StyleContext& context) {
  std::vector<std::unique_ptr<CitationStyle>> styles;
  for (StyleFactory make : kStyles) {
    Result<std::unique_ptr<CitationStyle>> style = make(context);
    if (!style.ok()) return style.status();
    if (*style) styles.push_back(std::move(style).value());
  }
  return styles;
}

}  // namespace parvello
