#pragma once

#include "ofxCore.h"

#include <stdexcept>
#include <string>

namespace ofxtest {

const char* statusName(OfxStatus status);

// An action the plug-in answered with a failing status.
class ActionError : public std::runtime_error {
public:
    ActionError(std::string action, OfxStatus status)
        : std::runtime_error(action + " failed with " + statusName(status)),
          action_(std::move(action)), status_(status) {}
    const std::string& action() const { return action_; }
    OfxStatus status() const { return status_; }

private:
    std::string action_;
    OfxStatus status_;
};

// The status a call ends with: kOfxStatOK, or the status of the ActionError it throws.
template <typename F> OfxStatus statusOf(F&& call) {
    try {
        call();
        return kOfxStatOK;
    } catch (const ActionError& e) {
        return e.status();
    }
}

} // namespace ofxtest
