#include "Effect.h"
#include "Suites.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace ofxtest {

namespace {

std::string format(const char* fmt, va_list args) {
    if (fmt == nullptr) {
        return {};
    }
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) {
        return {};
    }
    std::string text(std::size_t(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(std::size_t(n));
    return text;
}

void record(const void* handle, const char* suite, const char* type, const char* id,
            std::string text) {
    if (HostContext* host = HostContext::current) {
        host->record(Message{handle, suite, type != nullptr ? type : "", id != nullptr ? id : "",
                             std::move(text)});
    }
}

// Messages are logged; a question is answered yes.
OfxStatus message(void* handle, const char* type, const char* id, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    record(handle, "message", type, id, format(fmt, args));
    va_end(args);
    return type != nullptr && std::string(type) == kOfxMessageQuestion ? kOfxStatReplyYes
                                                                       : kOfxStatOK;
}

OfxStatus setPersistentMessage(void* handle, const char* type, const char* id, const char* fmt,
                               ...) {
    Effect* effect = Effect::fromHandle(handle);
    if (effect == nullptr || !effect->isInstance()) {
        return kOfxStatErrBadHandle;
    }
    va_list args;
    va_start(args, fmt);
    const std::string text = format(fmt, args);
    va_end(args);
    effect->setPersistentMessage(type != nullptr ? type : "", id != nullptr ? id : "", text);
    record(handle, "persistent", type, id, text);
    return kOfxStatOK;
}

OfxStatus clearPersistentMessage(void* handle) {
    Effect* effect = Effect::fromHandle(handle);
    if (effect == nullptr || !effect->isInstance()) {
        return kOfxStatErrBadHandle;
    }
    effect->clearPersistentMessage();
    return kOfxStatOK;
}

OfxStatus progressStartV1(void* instance, const char* label) {
    record(instance, "progress", "start", "", label != nullptr ? label : "");
    return kOfxStatOK;
}

OfxStatus progressStartV2(void* instance, const char* text, const char* id) {
    record(instance, "progress", "start", id, text != nullptr ? text : "");
    return kOfxStatOK;
}

OfxStatus progressUpdate(void* instance, double progress) {
    record(instance, "progress", "update", "", std::to_string(progress));
    return kOfxStatOK;
}

OfxStatus progressEnd(void* instance) {
    record(instance, "progress", "end", "", "");
    return kOfxStatOK;
}

const OfxMessageSuiteV1 messageV1 = {message};
const OfxMessageSuiteV2 messageV2 = {message, setPersistentMessage, clearPersistentMessage};
const OfxProgressSuiteV1 progressV1 = {progressStartV1, progressUpdate, progressEnd};
const OfxProgressSuiteV2 progressV2 = {progressStartV2, progressUpdate, progressEnd};

} // namespace

const OfxMessageSuiteV1* messageSuiteV1() {
    return &messageV1;
}
const OfxMessageSuiteV2* messageSuiteV2() {
    return &messageV2;
}
const OfxProgressSuiteV1* progressSuiteV1() {
    return &progressV1;
}
const OfxProgressSuiteV2* progressSuiteV2() {
    return &progressV2;
}

} // namespace ofxtest
