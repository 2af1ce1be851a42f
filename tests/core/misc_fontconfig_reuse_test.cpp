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
        unsetenv(kFontConfigReuseVariable);
        setFCSettings(PARVELIN_BUNDLE, fcFileAsStr(PARVELIN_BUNDLE), "", Json::Value());
    }
};

} // namespace

TEST_F(FontConfigReuseSwitch, ZeroRebuildsEveryCallOtherValuesReuse) {
    TempBundle bundle;
    setenv(kFontConfigReuseVariable, "0", 1);
    setFCSettings(bundle.root(), kText, "Family", Json::Value());
    const std::uint64_t first = currentFontConfigId();
    setFCSettings(bundle.root(), kText, "Family", Json::Value());
    const std::uint64_t second = currentFontConfigId();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);

    for (const char* value : {"1", ""}) {
        setenv(kFontConfigReuseVariable, value, 1);
        setFCSettings(bundle.root(), kText, "Family", Json::Value());
        const std::uint64_t reused = currentFontConfigId();
        setFCSettings(bundle.root(), kText, "Family", Json::Value());
        EXPECT_EQ(currentFontConfigId(), reused) << '"' << value << '"';
    }
}
