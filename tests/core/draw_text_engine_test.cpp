#include "draw-measure.h"
#include "draw-text-engine.h"
#include "draw_test_fonts.h"
#include "fontconfig_reuse_guard.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <malloc.h>

#include <cstddef>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Bytes the process has allocated and not freed.
std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class TextEngine : public DejaVuText {
protected:
    void TearDown() override { installFonts(); }
};

TEST_F(TextEngine, ThreadKeepsItsFontMapWhileTheConfigurationIsCurrent) {
    const FontConfigReuseGuard reuse;
    installFonts();
    PangoFontMap* first = installTextFontMap(CAIRO_FONT_TYPE_FT);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pango_cairo_font_map_get_default(), first);
    EXPECT_EQ(pango_cairo_font_map_get_font_type(PANGO_CAIRO_FONT_MAP(first)), CAIRO_FONT_TYPE_FT);
    EXPECT_EQ(installTextFontMap(CAIRO_FONT_TYPE_FT), first);

    std::uint64_t id = 0;
    FcConfig* current = referenceCurrentFontConfig(&id);
    EXPECT_EQ(pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(first)), current);
    FcConfigDestroy(current);

    // Installing the same inputs again keeps the configuration, and with it the map.
    installFonts();
    EXPECT_EQ(installTextFontMap(CAIRO_FONT_TYPE_FT), first);

    // Another configuration gets a map of its own.
    installFonts("Some Other Emoji");
    PangoFontMap* second = installTextFontMap(CAIRO_FONT_TYPE_FT);
    EXPECT_NE(second, first);
    EXPECT_EQ(pango_cairo_font_map_get_default(), second);
    current = referenceCurrentFontConfig(&id);
    EXPECT_EQ(pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(second)), current);
    FcConfigDestroy(current);

    // The family listing's map on the current configuration serves as well.
    listSortedFontFamilies();
    PangoFontMap* listing = pango_cairo_font_map_get_default();
    EXPECT_EQ(installTextFontMap(CAIRO_FONT_TYPE_FT), listing);

    // A map some other code made without a configuration is replaced.
    PangoFontMap* foreign = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(foreign));
    EXPECT_NE(installTextFontMap(CAIRO_FONT_TYPE_FT), foreign);
    g_object_unref(foreign);
}

TEST_F(TextEngine, EachThreadHasItsOwnMap) {
    installFonts();
    PangoFontMap* here = installTextFontMap(CAIRO_FONT_TYPE_FT);
    PangoFontMap* there = nullptr;
    std::thread([&] { there = installTextFontMap(CAIRO_FONT_TYPE_FT); }).join();
    EXPECT_NE(there, nullptr);
    EXPECT_NE(there, here);
}

TEST_F(TextEngine, MeasuresAgreeAcrossThreadsAndUnderTheHeldLock) {
    installFonts();
    const TextParamsBundle text = dejaVuText();
    int width = 0, height = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
        getTextHeightWidth(text, "Hello threads", &width, &height, CAIRO_FONT_TYPE_FT);
    }
    ASSERT_GT(width, 0);
    std::vector<std::thread> threads;
    std::vector<std::pair<int, int>> sizes(4);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int repeat = 0; repeat < 5; ++repeat) {
                getTextHeightWidth(text, "Hello threads", &sizes[i].first, &sizes[i].second,
                                   CAIRO_FONT_TYPE_FT);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& size : sizes) {
        EXPECT_EQ(size, std::make_pair(width, height));
    }
}

TEST_F(TextEngine, ConfigurationsOfPastEmojiFamiliesAreReleasedWithTheirFontMaps) {
    // The shipped text lists the system fonts: each configuration holds a font set of its own.
    const std::string conf = fcFileAsStr(PARVELIN_BUNDLE);
    const TextParamsBundle text = dejaVuText("Hi \xF0\x9F\x98\x80");
    std::size_t before = 0;
    for (int i = 0; i < 100; ++i) {
        setFCSettings(bundleRoot(), conf, "Emoji " + std::to_string(i), Json::Value());
        int width = 0, height = 0;
        getTextHeightWidth(text, text.textMessage, &width, &height, CAIRO_FONT_TYPE_FT);
        if (i == 19) {
            before = allocatedBytes();
        }
    }
    // Eighty more names: far less than one font set each.
    EXPECT_LT(allocatedBytes(), before + 1024 * 1024);
}

} // namespace
