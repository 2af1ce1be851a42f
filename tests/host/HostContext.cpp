#include "HostContext.h"

namespace ofxtest {

HostContext* HostContext::current = nullptr;

void HostContext::record(Message message) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(std::move(message));
}

std::vector<Message> HostContext::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void HostContext::clearMessages() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

} // namespace ofxtest
