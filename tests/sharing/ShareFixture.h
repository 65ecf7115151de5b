#pragma once
// The set-up of the sharing tests: the app's screen fixture with the sharing kit at hand
// and the status-bar notices and shares read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/SharingKit.h"
#include "tests/support/AppScreenFixture.h"
#include "widgets/StatusBarBanner.h"

namespace sharingtest {

class ShareTest : public tolvane::test::AppScreenTest {
  protected:
    static services::SharingKit& kit() { return services::SharingKit::shared(); }
    // The texts of every status-bar notice shown so far, in order.
    static std::vector<std::string> noticeTexts() {
        std::vector<std::string> texts;
        for (const auto& r : widgets::StatusBarBanner::records()) texts.push_back(r.text);
        return texts;
    }
    static const widgets::StatusBarBannerRecord* lastNotice() { return widgets::StatusBarBanner::last(); }
};

}  // namespace sharingtest
