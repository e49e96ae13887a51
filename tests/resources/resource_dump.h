// The compiled resources as readable text, read through the platform's own
// reader: every dialog template with its items and their styles by name,
// the menus, and every icon image drawn in letters.  A change to the script,
// the icons or the reader shows as a diff of these texts in review.
#pragma once

#include <map>
#include <string>

#include "resources/resource_file.h"

namespace tarvelin_test {

// File name (resources.txt, dialogs.txt, menus.txt, icons.txt) to its text.
std::map<std::string, std::string> dumpResources(const platform::resources::ResourceSet &set);

}  // namespace tarvelin_test
