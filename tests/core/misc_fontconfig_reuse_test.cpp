#include "fontconfig_reuse_guard.h"
#include "misc-fontconfig.h"
#include "misc_temp_bundle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

const char* const kText = "<?xml version=\"1.0\"?><fontconfig></fontconfig>";

class FontConfigReuseSwitch : public ::testing::Test {
protected:
    void TearDown() override {
        setFCSettings(PARVELIN_BUNDLE, fcFileAsStr(PARVELIN_BUNDLE), "", Json::Value());
    }
    FontConfigReuseGuard environment; // the caller's value comes back after the test
};

} // namespace

TEST_F(FontConfigReuseSwitch, ZeroRebuildsEveryCallOtherValuesReuse) {
    TempBundle bundle;
    FontConfigReuseGuard::set("0");
    setFCSettings(bundle.root(), kText, "Family", Json::Value());
    const std::uint64_t first = currentFontConfigId();
    setFCSettings(bundle.root(), kText, "Family", Json::Value());
    const std::uint64_t second = currentFontConfigId();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);

    for (const char* value : {"1", ""}) {
        FontConfigReuseGuard::set(std::string(value));
        setFCSettings(bundle.root(), kText, "Family", Json::Value());
        const std::uint64_t reused = currentFontConfigId();
        setFCSettings(bundle.root(), kText, "Family", Json::Value());
        EXPECT_EQ(currentFontConfigId(), reused) << '"' << value << '"';
    }
}
