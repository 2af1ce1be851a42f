#include "ModuleValues.h"

std::string bundleRoot;
std::string fontsConfText;
Json::Value pluginConfig;
PangoFontFamily** moduleFontFamilies = nullptr;
int moduleFontFamilyCount = 0;
