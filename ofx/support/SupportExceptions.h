#pragma once

// Exceptions of the support layer; the entry point turns them into OpenFX status codes.

#include <ofxCore.h>

#include <new>
#include <stdexcept>

namespace OFX {
namespace Exception {

// A host suite call returned an error status.
class Suite : public std::runtime_error {
public:
    explicit Suite(OfxStatus status);
    OfxStatus status() const { return _status; }

private:
    OfxStatus _status;
};

// The host lacks a suite or feature that the operation needs.
class HostInadequate : public std::runtime_error {
public:
    explicit HostInadequate(const char* what) : std::runtime_error(what) {}
};

} // namespace Exception

// Throws Exception::Suite for any status but kOfxStatOK.
void throwSuiteStatusException(OfxStatus status);

namespace Private {
// Runs an action and turns an escaping exception into the status for the host.
template <class ACTION> OfxStatus statusOf(ACTION&& action) {
    try {
        return action();
    } catch (const Exception::Suite& e) {
        return e.status();
    } catch (const Exception::HostInadequate&) {
        return kOfxStatErrMissingHostFeature;
    } catch (const std::bad_alloc&) {
        return kOfxStatErrMemory;
    } catch (...) {
        return kOfxStatFailed;
    }
}
} // namespace Private

} // namespace OFX
