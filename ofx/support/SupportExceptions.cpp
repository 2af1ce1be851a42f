#include "SupportExceptions.h"

#include <string>

namespace OFX {

Exception::Suite::Suite(OfxStatus status)
    : std::runtime_error("OpenFX suite error " + std::to_string(status)), _status(status) {}

void throwSuiteStatusException(OfxStatus status) {
    if (status == kOfxStatOK)
        return;
    throw Exception::Suite(status);
}

} // namespace OFX
