#pragma once

#include "ActionError.h"
#include "ContextDescription.h"
#include "HostContext.h"
#include "HostOptions.h"
#include "Image.h"
#include "Instance.h"
#include "PropertySet.h"

#include "ofxCore.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ofxtest {

class Effect;

// An OpenFX host for tests. Construction loads the plug-in binary of a bundle
// (Contents/Linux-x86-64/<name>.ofx for <name>.ofx.bundle), hands it the host and sends the
// load and describe actions; describe in context follows on demand, once per context, and
// createInstance makes instances. Destruction sends unload; the library stays loaded, so a
// later host in the same process meets the plug-in's static state as it was left. Instances
// must be destroyed before their host. Use one host at a time: the plug-in keeps the last
// host it was given.
class TestHost {
public:
    explicit TestHost(const std::string& bundlePath, HostOptions options = {});
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    static std::string binaryPath(const std::string& bundlePath);

    int pluginCount() const { return pluginCount_; }
    const OfxPlugin& plugin() const { return *plugin_; }
    const HostOptions& options() const { return context_.options; }
    const PropertySet& hostProperties() const { return hostProps_; }
    OfxHost* ofxHost() { return &context_.ofxHost; }

    // The effect descriptor after describe.
    const PropertySet& effectDescriptor() const;
    // Runs describe in context the first time a context is asked for; throws ActionError.
    const ContextDescription& describeInContext(const std::string& context);
    int describeInContextCount(const std::string& context) const;
    // Creates an instance (after describe in context) and asks for its clip preferences.
    Instance createInstance(const std::string& context);

    // The time line's first and last frame, as every instance's time-line suite reports them.
    void setTimeLineBounds(OfxRangeD bounds) { context_.options.frameRange = bounds; }

    // Inconsistencies the host found in what the plug-in described: no Output clip, or a
    // page child, parent group or clip-preferences slave that names no parameter of its kind.
    const std::vector<std::string>& faults() const { return faults_; }

    std::vector<Message> messages() const { return context_.messages(); }
    void clearMessages() { context_.clearMessages(); }

private:
    struct Module {
        void* library = nullptr;
        OfxPluginEntryPoint* mainEntry = nullptr;
        bool loaded = false;
        ~Module();
    };
    // Loads the library, hands it the host and runs load and describe.
    void load();
    void checkDescription(const ContextDescription& description);

    struct Context {
        std::unique_ptr<Effect> descriptor;
        ContextDescription description;
    };

    HostContext context_;
    PropertySet hostProps_;
    Module module_;
    const OfxPlugin* plugin_ = nullptr;
    int pluginCount_ = 0;
    std::string bundlePath_;
    std::unique_ptr<Effect> descriptor_;
    std::map<std::string, Context> contexts_;
    std::map<std::string, int> describeCounts_;
    std::vector<std::string> faults_;
};

} // namespace ofxtest
