// Where the tests find the checked-in fixtures and the build's own files
// (pvrescomp, the program, scratch output). The two folders are compiled
// into one small generated source, so the compile lines of the test files do
// not name the checkout's folder and a fresh clone elsewhere reuses the
// compiler cache.
#pragma once

namespace pvtest {
const char* FixturesDir();
const char* BinaryDir();
}  // namespace pvtest

#define PV_FIXTURES_DIR (::pvtest::FixturesDir())
#define PV_BINARY_DIR (::pvtest::BinaryDir())
