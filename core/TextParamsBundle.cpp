#include "TextParamsBundle.h"

// Members without a default above start at zero; the strings start empty and the TypeWriter in
// its new state.
TextParamsBundle::TextParamsBundle() = default;
