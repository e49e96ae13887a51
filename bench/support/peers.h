// The peers a snapshot is measured against: other ways to list the distinct
// mapped executable files of this host with the number of processes that
// map each.
#pragma once

#include <cstddef>
#include <string>

#include "support/result.h"

namespace bench {

// `lsof -n`, its mapped files (FD txt and mem) counted by process.  The
// number of distinct files, or why lsof gave nothing.
platform::Result<std::size_t> lsofListing();

// A shell pipeline over /proc/*/maps (grep, awk): the executable file
// mappings counted once per process.
platform::Result<std::size_t> shellListing();

// Runs `command` with /bin/sh and gives what it wrote on standard output.
platform::Result<std::string> commandOutput(const std::string &command);

}  // namespace bench
