#pragma once
// The tests' scratch folders are the files backend's.
#include "platform/files/temp_dir.hpp"

namespace cruscotto::testing {

using cruscotto::makeTempDir;
using cruscotto::TempDir;

}  // namespace cruscotto::testing
