#pragma once

#include <pango/pango.h>

#include <string>

// Every function here may run on several threads at once; the ones that list faces take turns.

// Sorts families by name in unsigned byte order, dropping later families of a name already
// seen; with duplicates the positions past the distinct names keep what they held before, and
// the count stays the count given.
void sortPangoFontFamilies(PangoFontFamily** families, int count);

// The index itself when it lies in 0 to count - 1, else 0 (the first family).
int clampFontFamilyIndex(int count, int index);

// A new description (the caller frees it) of the face of that name in family index (see
// clampFontFamilyIndex), or naming only the family when the face is empty or not found. With no
// families at all, an empty description.
PangoFontDescription* getFontFamilyWithFace(PangoFontFamily** families, int count, int index,
                                            const std::string& face);

// The first position whose family name equals name; 0 when none does or name is null.
int fontFamilyNameToIndex(PangoFontFamily** families, int count, const char* name);

// The position of the first face of that name in the family; -1 for an empty or null name, a null
// family or no match.
int fontFaceToIndex(PangoFontFamily* family, const char* name);

// The position of the face that best matches the description (ties keep the earlier face); 0
// when none matches or either argument is null.
int fontDescToFaceIndex(PangoFontFamily* family, const PangoFontDescription* description);

// The sorted family list of the current fontconfig configuration.
struct FontFamilyList {
    PangoFontFamily** families = nullptr;
    int count = 0;
};

// Makes a new FreeType PangoCairo font map on the current fontconfig configuration the calling
// thread's default and returns the sorted families of the configuration. The list, and the font
// map it was listed from (not the default one), stay valid for the rest of the process; one list
// is kept per configuration made by setFCSettings and handed out again for it.
FontFamilyList listSortedFontFamilies();
