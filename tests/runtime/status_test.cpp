// Status texts: every code has its own text, unknown codes a fixed one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "wavelet_smooth_jni/status.h"

TEST(StatusText, EveryCodeHasItsOwnText) {
  std::set<std::string> texts;
  // The walk relies on the codes being consecutive, with RAMAN_DENOISE_OK the highest.
  for (int status = RAMAN_DENOISE_ERROR_BAD_ARGUMENT; status <= RAMAN_DENOISE_OK; ++status) {
    const char *text = raman_denoise_status_text(status);
    ASSERT_NE(text, nullptr);
    // The set holds std::string, so equal wording fails even at different addresses.
    EXPECT_TRUE(texts.insert(text).second) << "status " << status << " shares its text";
  }
  EXPECT_STREQ(raman_denoise_status_text(RAMAN_DENOISE_OK), "success");
}

TEST(StatusText, UnknownCodesGetAFixedText) {
  // The lowest int is written as a subtraction to keep the list's elements all int.
  for (int status : {1, -12, -1000, 2147483647, -2147483647 - 1}) {
    EXPECT_STREQ(raman_denoise_status_text(status), "unknown status code") << status;
  }
}
