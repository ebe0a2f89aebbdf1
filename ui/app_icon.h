// The window icon: "icon.ico" in the folder "images" beside the program.
#pragma once

#include <optional>

#include <QString>

namespace parvello {

// The icon file's path when the file exists.
std::optional<QString> find_icon_file();

}  // namespace parvello
