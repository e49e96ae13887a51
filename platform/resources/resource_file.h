// Reading a compiled resource file (the .res that the resource compiler
// writes): finding a resource by type and by number or name, and decoding the
// dialog templates, menus and icons it holds.  Every reader checks its bounds
// and fails with a reason instead of reading past the end.
#pragma once

#include "resources/dialog_template.h"
#include "resources/icon_image.h"
#include "resources/menu_template.h"
#include "resources/resource_set.h"
