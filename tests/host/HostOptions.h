#pragma once

#include "ofxCore.h"

#include <string>
#include <vector>

namespace ofxtest {

// What the test host tells the plug-in about itself and the project.
struct HostOptions {
    std::string hostName = "org.parvelin.TestHost";
    std::string hostLabel = "Parvelin Test Host";
    bool supportsMultipleClipPARs = false;
    std::vector<std::string> contexts = {"OfxImageEffectContextGeneral",
                                         "OfxImageEffectContextGenerator",
                                         "OfxImageEffectContextFilter"};
    OfxPointD projectSize{1920.0, 1080.0};
    OfxPointD projectOffset{0.0, 0.0};
    double pixelAspectRatio = 1.0;
    OfxRangeD frameRange{0.0, 100.0}; // time-line bounds and the clips' frame range
    double frameRate = 25.0;
    unsigned int threadCount = 4; // CPUs reported by the multi-thread suite
    int pluginIndex = 0;          // which plug-in of the binary to load
    // kOfxPluginPropFilePath: the bundle folder as the standard says, or the binary's path.
    bool reportBinaryPath = false;
};

} // namespace ofxtest
