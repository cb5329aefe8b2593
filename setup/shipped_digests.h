#pragma once
// The digests of the files the installer ships. The build writes the definition from the
// distribution folder once every file in it is made (tools/setup_digests), and links it into
// the installer alone.
#include <span>

#include "setup/setup_form.h"

namespace kumoyomi::setup {

std::span<const ShippedDigest> ShippedDigests();

}  // namespace kumoyomi::setup
