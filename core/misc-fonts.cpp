#include "misc-fonts.h"

#include "draw-text-engine.h"
#include "misc-fontconfig.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Pango builds face lists lazily inside shared family objects; lookups on them from several
// threads take turns.
std::mutex& familyLookupMutex() {
    static std::mutex mutex;
    return mutex;
}

// Names as Pango gives them may be null; a null name equals no name, not even an empty one.
bool sameName(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

void sortPangoFontFamilies(PangoFontFamily** families, int count) {
    if (count <= 0) {
        return;
    }
    std::map<std::string, PangoFontFamily*> byName;
    for (int i = 0; i < count; ++i) {
        const char* name = pango_font_family_get_name(families[i]);
        byName.emplace(name ? name : "", families[i]);
    }
    int position = 0;
    for (const auto& entry : byName) {
        families[position++] = entry.second;
    }
}

int clampFontFamilyIndex(int count, int index) {
    return index >= 0 && index < count ? index : 0;
}

PangoFontDescription* getFontFamilyWithFace(PangoFontFamily** families, int count, int index,
                                            const std::string& face) {
    if (!families || count <= 0) {
        return pango_font_description_new();
    }
    PangoFontFamily* family = families[clampFontFamilyIndex(count, index)];
    std::lock_guard<std::mutex> lock(familyLookupMutex());
    if (!face.empty()) {
        PangoFontFace** faces = nullptr;
        int faceCount = 0;
        pango_font_family_list_faces(family, &faces, &faceCount);
        PangoFontDescription* found = nullptr;
        for (int i = 0; i < faceCount && !found; ++i) {
            if (sameName(face.c_str(), pango_font_face_get_face_name(faces[i]))) {
                found = pango_font_face_describe(faces[i]);
            }
        }
        g_free(faces);
        if (found) {
            return found;
        }
    }
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, pango_font_family_get_name(family));
    return description;
}

int fontFamilyNameToIndex(PangoFontFamily** families, int count, const char* name) {
    for (int i = 0; families && name && i < count; ++i) {
        if (sameName(pango_font_family_get_name(families[i]), name)) {
            return i;
        }
    }
    return 0;
}

int fontFaceToIndex(PangoFontFamily* family, const char* name) {
    if (!family || !name || name[0] == '\0') {
        return -1;
    }
    std::lock_guard<std::mutex> lock(familyLookupMutex());
    PangoFontFace** faces = nullptr;
    int faceCount = 0;
    pango_font_family_list_faces(family, &faces, &faceCount);
    int found = -1;
    for (int i = 0; i < faceCount && found < 0; ++i) {
        if (sameName(pango_font_face_get_face_name(faces[i]), name)) {
            found = i;
        }
    }
    g_free(faces);
    return found;
}

int fontDescToFaceIndex(PangoFontFamily* family, const PangoFontDescription* description) {
    if (!family || !description) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(familyLookupMutex());
    PangoFontFace** faces = nullptr;
    int faceCount = 0;
    pango_font_family_list_faces(family, &faces, &faceCount);
    PangoFontDescription* best = nullptr;
    int bestIndex = 0;
    for (int i = 0; i < faceCount; ++i) {
        PangoFontDescription* candidate = pango_font_face_describe(faces[i]);
        if (pango_font_description_better_match(description, best, candidate)) {
            if (best) {
                pango_font_description_free(best);
            }
            best = candidate;
            bestIndex = i;
        } else {
            pango_font_description_free(candidate);
        }
    }
    if (best) {
        pango_font_description_free(best);
    }
    g_free(faces);
    return bestIndex;
}

namespace {

// A new FreeType PangoCairo font map that keeps the configuration it is made on, if any.
PangoFontMap* newFontMap(FcConfig* config) {
    return newFontMapOnConfig(CAIRO_FONT_TYPE_FT, config);
}

} // namespace

FontFamilyList listSortedFontFamilies() {
    // Never released: records refer to these families for the rest of the process.
    static auto* listed = new std::map<std::uint64_t, FontFamilyList>;
    static auto* unlisted = new std::vector<FontFamilyList>;

    std::lock_guard<std::mutex> lock(familyLookupMutex());
    std::uint64_t configId = 0;
    FcConfig* config = referenceCurrentFontConfig(&configId);

    // The thread's default map is its own, so layouts on it never share the listed families' map.
    PangoFontMap* defaultMap = newFontMap(config);
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(defaultMap));
    g_object_unref(defaultMap);

    if (config) {
        const auto it = listed->find(configId);
        if (it != listed->end()) {
            FcConfigDestroy(config);
            return it->second;
        }
    }
    PangoFontMap* listingMap = newFontMap(config); // kept with its families
    FontFamilyList list;
    pango_font_map_list_families(listingMap, &list.families, &list.count);
    sortPangoFontFamilies(list.families, list.count);
    if (config) {
        listed->emplace(configId, list);
        FcConfigDestroy(config);
    } else {
        unlisted->push_back(list); // not made by setFCSettings: never handed out again
    }
    return list;
}
