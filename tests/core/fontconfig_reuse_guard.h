#pragma once

#include "misc-fontconfig.h"

#include <cstdlib>
#include <optional>
#include <string>

// Sets PARVELIN_FONTCONFIG_REUSE for its lifetime (unset for no value) and restores what the
// environment held before, so tests neither depend on the caller's environment nor change it.
class FontConfigReuseGuard {
public:
    explicit FontConfigReuseGuard(std::optional<std::string> value = std::nullopt) {
        if (const char* before = std::getenv(kFontConfigReuseVariable)) {
            previous_ = before;
        }
        set(value);
    }
    ~FontConfigReuseGuard() { set(previous_); }
    FontConfigReuseGuard(const FontConfigReuseGuard&) = delete;
    FontConfigReuseGuard& operator=(const FontConfigReuseGuard&) = delete;

    static void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(kFontConfigReuseVariable, value->c_str(), 1);
        } else {
            unsetenv(kFontConfigReuseVariable);
        }
    }

private:
    std::optional<std::string> previous_;
};
