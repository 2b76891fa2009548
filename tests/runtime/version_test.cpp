// One version everywhere: the header's numbers, its string, the library's
// answer at run time and the build's project version (which names the
// shared object and the installed packages).
#include <gtest/gtest.h>

#include <string>

#include "wavelet_smooth_jni/version.h"

TEST(Version, HeaderLibraryAndBuildAgree) {
  const std::string from_numbers = std::to_string(RAMAN_DENOISE_VERSION_MAJOR) + "." +
                                   std::to_string(RAMAN_DENOISE_VERSION_MINOR) + "." +
                                   std::to_string(RAMAN_DENOISE_VERSION_PATCH);
  EXPECT_EQ(std::string(RAMAN_DENOISE_VERSION), from_numbers);
  EXPECT_STREQ(raman_denoise_version(), RAMAN_DENOISE_VERSION);
  EXPECT_STREQ(WSJ_PROJECT_VERSION, RAMAN_DENOISE_VERSION);
}
