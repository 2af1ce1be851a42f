#pragma once

#include "HostOptions.h"

#include "ofxCore.h"

#include <mutex>
#include <string>
#include <vector>

namespace ofxtest {

// A message a plug-in sent through the message or progress suites.
struct Message {
    const void* handle = nullptr; // the effect handle given, or null
    std::string suite;            // "message", "persistent", "progress"
    std::string type;             // kOfxMessage* type, or "start", "update", "end"
    std::string id;
    std::string text;
};

// What every object of one loaded plug-in shares: the options, the plug-in's entry point and
// the log of messages.
struct HostContext {
    HostOptions options;
    OfxPluginEntryPoint* mainEntry = nullptr;
    OfxHost ofxHost{};

    void record(Message message);
    std::vector<Message> messages() const;
    void clearMessages();

    // The suites take `void*` handles that may be null; messages for them go to the host
    // that loaded the plug-in last.
    static HostContext* current;

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

} // namespace ofxtest
