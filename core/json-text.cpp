#include "json-text.h"

bool parseJsonText(const std::string& text, Json::Value& root) {
    Json::Value parsed;
    try {
        Json::Reader reader;
        if (!reader.parse(text, parsed)) {
            return false;
        }
    } catch (const Json::Exception&) {
        return false; // for example nesting beyond the reader's stack limit
    }
    root.swap(parsed);
    return true;
}
