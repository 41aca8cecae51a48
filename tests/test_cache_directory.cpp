// Linked into every test program: the Fourier transform plans that the tests, and the programs
// they start, measure and keep go to a cache directory in the build tree (shared by the test
// processes, so each size is measured once), never to the user's own.  A test that wants a
// cache of its own sets LUMIVANE_CACHE_DIR itself.

#include <cstdlib>

namespace {

const bool kCacheDirectorySet = [] {
  ::setenv("LUMIVANE_CACHE_DIR", LUMIVANE_TEST_CACHE_DIR, 0);
  return true;
}();

}  // namespace
