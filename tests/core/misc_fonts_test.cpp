#include "misc-fontconfig.h"
#include "misc-fonts.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A font family with a given name and no faces.
struct NamedFamily {
    PangoFontFamily parent;
    char* name;
};
struct NamedFamilyClass {
    PangoFontFamilyClass parent;
};

G_DEFINE_TYPE(NamedFamily, named_family, PANGO_TYPE_FONT_FAMILY)

const char* namedFamilyGetName(PangoFontFamily* family) {
    return reinterpret_cast<NamedFamily*>(family)->name;
}

void namedFamilyFinalize(GObject* object) {
    g_free(reinterpret_cast<NamedFamily*>(object)->name);
    G_OBJECT_CLASS(named_family_parent_class)->finalize(object);
}

void named_family_class_init(NamedFamilyClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = namedFamilyFinalize;
    reinterpret_cast<PangoFontFamilyClass*>(klass)->get_name = namedFamilyGetName;
}

void named_family_init(NamedFamily*) {}

// Families made from names, released with the object.
class NamedFamilies {
public:
    explicit NamedFamilies(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            auto* family =
                static_cast<NamedFamily*>(g_object_new(named_family_get_type(), nullptr));
            family->name = g_strdup(name.c_str());
            owned_.push_back(reinterpret_cast<PangoFontFamily*>(family));
        }
        array_ = owned_;
    }
    ~NamedFamilies() {
        for (PangoFontFamily* family : owned_) {
            g_object_unref(family);
        }
    }
    PangoFontFamily** data() { return array_.data(); }
    int count() const { return static_cast<int>(array_.size()); }
    PangoFontFamily* original(int i) const { return owned_[i]; }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (PangoFontFamily* family : array_) {
            result.push_back(pango_font_family_get_name(family));
        }
        return result;
    }

private:
    std::vector<PangoFontFamily*> owned_;
    std::vector<PangoFontFamily*> array_;
};

using Names = std::vector<std::string>;

} // namespace

TEST(SortPangoFontFamilies, ByteOrderUpperCaseFirstPrefixFirst) {
    NamedFamilies families({"b", "B", "a", "ab", "\xc3\xa9", "Z"});
    sortPangoFontFamilies(families.data(), families.count());
    EXPECT_EQ(families.names(), (Names{"B", "Z", "a", "ab", "b", "\xc3\xa9"}));
}

TEST(SortPangoFontFamilies, DuplicatesKeepCountAndTail) {
    NamedFamilies families({"B", "A", "B", "C"});
    sortPangoFontFamilies(families.data(), families.count());
    EXPECT_EQ(families.names(), (Names{"A", "B", "C", "C"}));
    EXPECT_EQ(families.data()[1], families.original(0)); // the first B wins
    EXPECT_EQ(families.data()[3], families.original(3)); // the tail keeps its family

    NamedFamilies twice({"x", "x", "y", "w"});
    sortPangoFontFamilies(twice.data(), twice.count());
    EXPECT_EQ(twice.names(), (Names{"w", "x", "y", "w"}));
}

TEST(SortPangoFontFamilies, EmptyOrNegativeCountDoesNothing) {
    NamedFamilies families({"b", "a"});
    sortPangoFontFamilies(families.data(), 0);
    sortPangoFontFamilies(families.data(), -2);
    EXPECT_EQ(families.names(), (Names{"b", "a"}));
}

TEST(FontFamilyNameToIndex, FirstMatchOrZero) {
    NamedFamilies families({"A", "B", "C", "B"});
    EXPECT_EQ(fontFamilyNameToIndex(families.data(), families.count(), "B"), 1);
    EXPECT_EQ(fontFamilyNameToIndex(families.data(), families.count(), "C"), 2);
    EXPECT_EQ(fontFamilyNameToIndex(families.data(), families.count(), "Missing"), 0);
    EXPECT_EQ(fontFamilyNameToIndex(families.data(), families.count(), "b"), 0);
    EXPECT_EQ(fontFamilyNameToIndex(families.data(), 0, "B"), 0);
}

TEST(GetFontFamilyWithFace, OutOfRangeIndexFallsBackToFirstFamily) {
    NamedFamilies families({"First", "Second"});
    struct Case {
        int index;
        const char* family;
    };
    for (const Case& c :
         {Case{1, "Second"}, Case{2, "First"}, Case{-1, "First"}, Case{1000, "First"}}) {
        PangoFontDescription* description =
            getFontFamilyWithFace(families.data(), families.count(), c.index, "");
        EXPECT_STREQ(pango_font_description_get_family(description), c.family) << c.index;
        EXPECT_EQ(pango_font_description_get_set_fields(description), PANGO_FONT_MASK_FAMILY);
        pango_font_description_free(description);
    }
    PangoFontDescription* none = getFontFamilyWithFace(nullptr, 0, 0, "Bold");
    EXPECT_EQ(pango_font_description_get_set_fields(none), 0);
    pango_font_description_free(none);
}

// Lookups on the installed DejaVu fonts.
class InstalledFamilies : public ::testing::Test {
protected:
    void SetUp() override {
        setFCSettings(PARVELIN_BUNDLE, fcFileAsStr(PARVELIN_BUNDLE), "", Json::Value());
        list = listSortedFontFamilies();
        const int index = fontFamilyNameToIndex(list.families, list.count, "DejaVu Sans");
        ASSERT_STREQ(pango_font_family_get_name(list.families[index]), "DejaVu Sans");
        dejaVuSansIndex = index;
        dejaVuSans = list.families[index];
    }

    std::vector<std::string> faceNames() const {
        PangoFontFace** faces = nullptr;
        int count = 0;
        pango_font_family_list_faces(dejaVuSans, &faces, &count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back(pango_font_face_get_face_name(faces[i]));
        }
        g_free(faces);
        return names;
    }

    int faceIndex(const std::string& name) const {
        const std::vector<std::string> names = faceNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    FontFamilyList list;
    int dejaVuSansIndex = 0;
    PangoFontFamily* dejaVuSans = nullptr;
};

TEST_F(InstalledFamilies, ListIsSortedWithoutDuplicateNames) {
    ASSERT_GT(list.count, 1);
    std::set<std::string> distinct;
    for (int i = 0; i < list.count; ++i) {
        distinct.insert(pango_font_family_get_name(list.families[i]));
    }
    // The head holds every name once, in order; a tail (if any) repeats names of the head.
    const int head = static_cast<int>(distinct.size());
    auto name = distinct.begin();
    for (int i = 0; i < head; ++i, ++name) {
        EXPECT_EQ(pango_font_family_get_name(list.families[i]), *name) << i;
    }
    EXPECT_NE(distinct.count("DejaVu Sans Mono"), 0u);
}

TEST_F(InstalledFamilies, ListOfTheSameConfigurationIsSharedAndBecomesDefault) {
    const FontFamilyList again = listSortedFontFamilies();
    EXPECT_EQ(again.families, list.families);
    EXPECT_EQ(again.count, list.count);
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    EXPECT_EQ(pango_cairo_font_map_get_font_type(PANGO_CAIRO_FONT_MAP(fontMap)),
              CAIRO_FONT_TYPE_FT);
}

TEST_F(InstalledFamilies, FaceLookups) {
    const int bold = faceIndex("Bold");
    ASSERT_GE(bold, 0);
    EXPECT_EQ(fontFaceToIndex(dejaVuSans, "Bold"), bold);
    EXPECT_EQ(fontFaceToIndex(dejaVuSans, "bold"), -1);
    EXPECT_EQ(fontFaceToIndex(dejaVuSans, "No Such Face"), -1);
    EXPECT_EQ(fontFaceToIndex(dejaVuSans, ""), -1);

    PangoFontDescription* boldDescription =
        getFontFamilyWithFace(list.families, list.count, dejaVuSansIndex, "Bold");
    EXPECT_EQ(pango_font_description_get_weight(boldDescription), PANGO_WEIGHT_BOLD);
    EXPECT_EQ(fontDescToFaceIndex(dejaVuSans, boldDescription), bold);
    pango_font_description_free(boldDescription);

    PangoFontDescription* missing =
        getFontFamilyWithFace(list.families, list.count, dejaVuSansIndex, "No Such Face");
    EXPECT_STREQ(pango_font_description_get_family(missing), "DejaVu Sans");
    EXPECT_EQ(pango_font_description_get_set_fields(missing), PANGO_FONT_MASK_FAMILY);
    pango_font_description_free(missing);

    PangoFontDescription* oblique = pango_font_description_from_string("DejaVu Sans Bold Oblique");
    EXPECT_EQ(fontDescToFaceIndex(dejaVuSans, oblique), faceIndex("Bold Oblique"));
    pango_font_description_free(oblique);

    // Variant is matched exactly, so no face matches small caps.
    PangoFontDescription* smallCaps = pango_font_description_from_string("DejaVu Sans Small-Caps");
    EXPECT_EQ(fontDescToFaceIndex(dejaVuSans, smallCaps), 0);
    pango_font_description_free(smallCaps);
}

TEST_F(InstalledFamilies, NullNamesFindNothing) {
    EXPECT_EQ(fontFamilyNameToIndex(list.families, list.count, nullptr), 0);
    EXPECT_EQ(fontFaceToIndex(dejaVuSans, nullptr), -1);
    EXPECT_EQ(fontDescToFaceIndex(dejaVuSans, nullptr), 0);
}
