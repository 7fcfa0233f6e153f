// The information message service: a host's handler sees the text, and
// without one the text goes to standard error rather than blocking.
#include <gtest/gtest.h>

#include "quillmere/MessageBox.h"
#include "support/Printers.h"

namespace quillmere {
namespace {

TEST(MessageBox, InstalledHandlerReceivesTheTextUnchanged) {
  std::vector<Text> shown;
  setMessageBoxHandler([&](const Text& m) { shown.push_back(m); });
  ShowInformationMessage(u"Drug has expired.");
  ShowInformationMessage(u"Gamot na mag-e-expire na \u00F1");
  setMessageBoxHandler({});
  EXPECT_EQ(shown, (std::vector<Text>{u"Drug has expired.", u"Gamot na mag-e-expire na \u00F1"}));
}

#ifndef _WIN32
TEST(MessageBox, WithoutAHandlerTheTextGoesToStandardError) {
  setMessageBoxHandler({});
  testing::internal::CaptureStderr();
  ShowInformationMessage(u"Drug is below stock level. \u00F1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Drug is below stock level. \xC3\xB1\n");
}
#endif

}  // namespace
}  // namespace quillmere
