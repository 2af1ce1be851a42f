#include "TestHost.h"

#include "Effect.h"
#include "PropertyTables.h"
#include "Suites.h"

#include "ofxImageEffect.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace ofxtest {

const char* statusName(OfxStatus status) {
    static const char* const names[] = {
        "kOfxStatOK",
        "kOfxStatFailed",
        "kOfxStatErrFatal",
        "kOfxStatErrUnknown",
        "kOfxStatErrMissingHostFeature",
        "kOfxStatErrUnsupported",
        "kOfxStatErrExists",
        "kOfxStatErrFormat",
        "kOfxStatErrMemory",
        "kOfxStatErrBadHandle",
        "kOfxStatErrBadIndex",
        "kOfxStatErrValue",
        "kOfxStatReplyYes",
        "kOfxStatReplyNo",
        "kOfxStatReplyDefault",
    };
    if (status >= 0 && status < int(sizeof(names) / sizeof(names[0]))) {
        return names[status];
    }
    return status == kOfxStatErrImageFormat ? "kOfxStatErrImageFormat" : "unknown status";
}

namespace {
bool succeeded(OfxStatus status) {
    return status == kOfxStatOK || status == kOfxStatReplyDefault;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}
} // namespace

std::string TestHost::binaryPath(const std::string& bundlePath) {
    const std::string bundle = withoutTrailingSlash(bundlePath);
    std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    const std::string suffix = ".bundle";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.erase(name.size() - suffix.size());
    }
    return bundle + "/Contents/Linux-x86-64/" + name;
}

TestHost::Module::~Module() {
    if (loaded && mainEntry != nullptr) {
        mainEntry(kOfxActionUnload, nullptr, nullptr, nullptr);
    }
    if (library != nullptr) {
        dlclose(library);
    }
}

TestHost::TestHost(const std::string& bundlePath, HostOptions options)
    : hostProps_(ofxtest::hostProperties(options)), bundlePath_(withoutTrailingSlash(bundlePath)) {
    context_.options = std::move(options);
    context_.ofxHost.host = hostProps_.handle();
    context_.ofxHost.fetchSuite = fetchSuite;
    HostContext::current = &context_;
    try {
        load();
    } catch (...) {
        HostContext::current = nullptr;
        throw;
    }
}

void TestHost::load() {
    const std::string binary = binaryPath(bundlePath_);
    // Like most hosts the process keeps the library once loaded: unload is sent, the code
    // stays mapped, so a later host in the same process meets the same static state.
    module_.library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module_.library == nullptr) {
        throw std::runtime_error("cannot load " + binary + ": " + dlerror());
    }
    using CountFunction = int (*)();
    using PluginFunction = OfxPlugin* (*)(int);
    auto count = reinterpret_cast<CountFunction>(dlsym(module_.library, "OfxGetNumberOfPlugins"));
    auto get = reinterpret_cast<PluginFunction>(dlsym(module_.library, "OfxGetPlugin"));
    if (count == nullptr || get == nullptr) {
        throw std::runtime_error(binary + " does not export the OpenFX entry points");
    }
    pluginCount_ = count();
    const int index = context_.options.pluginIndex;
    if (index < 0 || index >= pluginCount_ || (plugin_ = get(index)) == nullptr) {
        throw std::runtime_error(binary + " has no plug-in " + std::to_string(index));
    }
    if (std::string(plugin_->pluginApi) != kOfxImageEffectPluginApi ||
        plugin_->apiVersion != kOfxImageEffectPluginApiVersion || plugin_->mainEntry == nullptr) {
        throw std::runtime_error(binary + ": not an image effect plug-in of API version 1");
    }
    module_.mainEntry = plugin_->mainEntry;
    context_.mainEntry = plugin_->mainEntry;
    plugin_->setHost(&context_.ofxHost);

    const OfxStatus loadStatus = module_.mainEntry(kOfxActionLoad, nullptr, nullptr, nullptr);
    if (!succeeded(loadStatus)) {
        throw ActionError(kOfxActionLoad, loadStatus);
    }
    module_.loaded = true;

    const std::string filePath = context_.options.reportBinaryPath ? binary : bundlePath_;
    descriptor_ = std::make_unique<Effect>(&context_, effectDescriptorProperties(filePath), false);
    const OfxStatus describeStatus = descriptor_->callAction(kOfxActionDescribe, nullptr, nullptr);
    if (!succeeded(describeStatus)) {
        throw ActionError(kOfxActionDescribe, describeStatus);
    }
}

TestHost::~TestHost() {
    contexts_.clear();
    descriptor_.reset();
    if (HostContext::current == &context_) {
        HostContext::current = nullptr;
    }
}

const PropertySet& TestHost::effectDescriptor() const {
    return descriptor_->props;
}

int TestHost::describeInContextCount(const std::string& context) const {
    auto it = describeCounts_.find(context);
    return it == describeCounts_.end() ? 0 : it->second;
}

const ContextDescription& TestHost::describeInContext(const std::string& context) {
    auto found = contexts_.find(context);
    if (found != contexts_.end()) {
        return found->second.description;
    }
    const auto& supported = descriptor_->props.getStrings(kOfxImageEffectPropSupportedContexts);
    if (std::find(supported.begin(), supported.end(), context) == supported.end()) {
        throw ActionError(std::string(kOfxImageEffectActionDescribeInContext) + " " + context,
                          kOfxStatErrUnsupported);
    }
    // Each context gets its own descriptor, starting from the properties describe set.
    auto descriptor = std::make_unique<Effect>(&context_, descriptor_->props, false);
    PropertySet in("describe in context arguments");
    in.addString(kOfxImageEffectPropContext, {context}, 1, Access::HostOnly);
    ++describeCounts_[context];
    const OfxStatus status =
        descriptor->callAction(kOfxImageEffectActionDescribeInContext, in.handle(), nullptr);
    if (!succeeded(status)) {
        throw ActionError(kOfxImageEffectActionDescribeInContext, status);
    }
    ContextDescription description = ContextDescription::of(context, *descriptor);
    checkDescription(description);
    Context& entry = contexts_[context];
    entry.descriptor = std::move(descriptor);
    entry.description = std::move(description);
    return entry.description;
}

void TestHost::checkDescription(const ContextDescription& d) {
    auto fault = [&](const std::string& what) {
        std::fprintf(stderr, "test host: fault: %s: %s\n", d.context.c_str(), what.c_str());
        faults_.push_back(d.context + ": " + what);
    };
    auto typeOf = [&](const std::string& name) {
        return d.hasParam(name) ? d.param(name).type : std::string();
    };
    bool output = false;
    for (const auto& c : d.clips) {
        output = output || c.name == kOfxImageEffectOutputClipName;
    }
    if (!output) {
        fault("no Output clip");
    }
    for (const auto& p : d.params) {
        const std::string parent = p.props.getString(kOfxParamPropParent);
        if (!parent.empty() && typeOf(parent) != kOfxParamTypeGroup) {
            fault(p.name + " has parent " + parent + ", which is no group");
        }
        if (p.type == kOfxParamTypePage) {
            for (const std::string& child : p.props.getStrings(kOfxParamPropPageChild)) {
                if (!d.hasParam(child)) {
                    fault("page " + p.name + " lists unknown " + child);
                }
            }
        }
    }
    for (const std::string& slave :
         d.effect.getStrings(kOfxImageEffectPropClipPreferencesSlaveParam)) {
        if (!d.hasParam(slave)) {
            fault("clip-preferences slave " + slave + " is no parameter");
        }
    }
}

namespace {
std::string bestDepth(const PropertySet& descriptor) {
    const auto& depths = descriptor.getStrings(kOfxImageEffectPropSupportedPixelDepths);
    if (depths.empty() ||
        std::find(depths.begin(), depths.end(), kOfxBitDepthFloat) != depths.end()) {
        return kOfxBitDepthFloat;
    }
    return depths.front();
}
} // namespace

Instance TestHost::createInstance(const std::string& context) {
    describeInContext(context);
    const Effect& descriptor = *contexts_.at(context).descriptor;
    const HostOptions& o = context_.options;

    auto effect = std::make_unique<Effect>(
        &context_, effectInstanceProperties(context, descriptor.props, o), true);
    effect->props.setPointer(kOfxImageEffectPropPluginHandle, descriptor_.get());
    effect->clipPreferenceSlaves =
        descriptor.props.getStrings(kOfxImageEffectPropClipPreferencesSlaveParam);
    effect->time = o.frameRange.min;
    const std::string depth = bestDepth(descriptor.props);
    for (const auto& c : descriptor.clips) {
        PropertySet props = clipInstanceProperties(c->props, o);
        const auto& components = props.getStrings(kOfxImageEffectPropSupportedComponents);
        const std::string component =
            components.empty() ? std::string(kOfxImageComponentRGBA) : components.front();
        props.setString(kOfxImageEffectPropComponents, component);
        props.setString(kOfxImageClipPropUnmappedComponents, component);
        props.setString(kOfxImageEffectPropPixelDepth, depth);
        props.setString(kOfxImageClipPropUnmappedPixelDepth, depth);
        props.setInt(kOfxImageClipPropConnected, c->name() == kOfxImageEffectOutputClipName);
        effect->clips.push_back(std::make_unique<Clip>(c->name(), props, effect.get()));
    }
    for (const auto& p : descriptor.params.all()) {
        effect->params.add(
            std::make_unique<Param>(p->name(), p->type(), p->props, effect.get(), true));
    }
    effect->params.props = descriptor.params.props;

    const OfxStatus status = effect->callAction(kOfxActionCreateInstance, nullptr, nullptr);
    if (!succeeded(status)) {
        throw ActionError(kOfxActionCreateInstance, status);
    }
    Instance instance(std::move(effect));
    instance.clipPreferences();
    return instance;
}

} // namespace ofxtest
