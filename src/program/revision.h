// The version and source revision the program was built from.
#pragma once

// What git describe said of the checkout when the build was configured
// ("v1.01-4-g1a2b3c4", "-dirty" appended for uncommitted changes); empty when
// the sources were not a git checkout.
const char* build_revision();

// The version of the project ("1.01"), as the build names it.
const char* build_version();
