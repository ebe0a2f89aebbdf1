// Elements in schema order.
//
// Office readers insist that the children of many elements come in the order
// their schema lists them (a worksheet's <hyperlinks> before its
// <pageMargins>, a stylesheet's <fonts> before its <cellXfs>). These helpers
// find or add a child by its local name at the right place, with the prefix
// its parent uses.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace parvello::office {

// The prefix of an element's name ("x:" for "x:worksheet", "" for none).
std::string prefix_of(pugi::xml_node element);

// The first child with that local name, or an empty node.
pugi::xml_node find_child(pugi::xml_node parent, const char* local);

// The child with that local name; when there is none, a new one inserted
// before the first child that `order` lists after it (children it does not
// list are passed over), else appended.
pugi::xml_node ensure_child(pugi::xml_node parent, const char* local,
                            const std::vector<const char*>& order);

// Sets the count attribute of a list element to its number of `item` children.
void update_count(pugi::xml_node list, const char* item);

}  // namespace parvello::office
