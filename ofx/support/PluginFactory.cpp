#include "PluginFactory.h"

#include "HostDescription.h"
#include "HostSuites.h"
#include "SupportExceptions.h"

#include <cstring>
#include <deque>

namespace OFX {

PluginFactoryArray& PluginFactories::plugIDs() {
    static PluginFactoryArray factories;
    return factories;
}

namespace {

// The factory list with the plug-in's own additions, collected once.
PluginFactoryArray& factories() {
    static bool collected = false;
    if (!collected) {
        collected = true;
        Plugin::getPluginIDs(PluginFactories::plugIDs());
    }
    return PluginFactories::plugIDs();
}

PluginFactory* findFactory(const char* uid) {
    for (PluginFactory* factory : factories())
        if (uid && factory->getUID() == uid)
            return factory;
    return nullptr;
}

ImageEffect* instanceOf(OfxImageEffectHandle handle) {
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(Private::imageEffectSuite().getPropertySet(handle, &props));
    return static_cast<ImageEffect*>(PropertySet(props).propGetPointer(kOfxPropInstanceData));
}

OfxPointD renderScaleOf(const PropertySet& args) {
    return {args.propGetDouble(kOfxImageEffectPropRenderScale, 0, false),
            args.propGetDouble(kOfxImageEffectPropRenderScale, 1, false)};
}

OfxStatus instanceAction(const std::string& action, ImageEffect& effect, PropertySet inArgs,
                         PropertySet outArgs) {
    if (action == kOfxImageEffectActionRender) {
        RenderArguments args;
        args.time = inArgs.propGetDouble(kOfxPropTime);
        args.renderScale = renderScaleOf(inArgs);
        args.renderWindow = {inArgs.propGetInt(kOfxImageEffectPropRenderWindow, 0),
                             inArgs.propGetInt(kOfxImageEffectPropRenderWindow, 1),
                             inArgs.propGetInt(kOfxImageEffectPropRenderWindow, 2),
                             inArgs.propGetInt(kOfxImageEffectPropRenderWindow, 3)};
        args.fieldToRender = inArgs.propGetString(kOfxImageEffectPropFieldToRender, false);
        effect.render(args);
        return kOfxStatOK;
    }
    if (action == kOfxImageEffectActionGetRegionOfDefinition) {
        RegionOfDefinitionArguments args;
        args.time = inArgs.propGetDouble(kOfxPropTime);
        args.renderScale = renderScaleOf(inArgs);
        OfxRectD rod{0, 0, 0, 0};
        if (!effect.getRegionOfDefinition(args, rod))
            return kOfxStatReplyDefault;
        outArgs.propSetDouble(kOfxImageEffectPropRegionOfDefinition, rod.x1, 0);
        outArgs.propSetDouble(kOfxImageEffectPropRegionOfDefinition, rod.y1, 1);
        outArgs.propSetDouble(kOfxImageEffectPropRegionOfDefinition, rod.x2, 2);
        outArgs.propSetDouble(kOfxImageEffectPropRegionOfDefinition, rod.y2, 3);
        return kOfxStatOK;
    }
    if (action == kOfxImageEffectActionGetClipPreferences) {
        ClipPreferencesSetter setter(outArgs.propSetHandle());
        effect.getClipPreferences(setter);
        return setter.changed() ? kOfxStatOK : kOfxStatReplyDefault;
    }
    if (action == kOfxImageEffectActionGetTimeDomain) {
        OfxRangeD range{0, 0};
        if (!effect.getTimeDomain(range))
            return kOfxStatReplyDefault;
        outArgs.propSetDouble(kOfxImageEffectPropFrameRange, range.min, 0);
        outArgs.propSetDouble(kOfxImageEffectPropFrameRange, range.max, 1);
        return kOfxStatOK;
    }
    if (action == kOfxActionInstanceChanged) {
        if (inArgs.propGetString(kOfxPropType) != kOfxTypeParameter)
            return kOfxStatReplyDefault;
        InstanceChangedArgs args;
        args.reason = mapChangeReasonStringToEnum(inArgs.propGetString(kOfxPropChangeReason));
        args.time = inArgs.propGetDouble(kOfxPropTime);
        args.renderScale = renderScaleOf(inArgs);
        effect.changedParam(args, inArgs.propGetString(kOfxPropName));
        return kOfxStatOK;
    }
    return kOfxStatReplyDefault;
}

OfxStatus dispatch(const std::string& action, OfxImageEffectHandle handle,
                   OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs,
                   PluginFactory& factory) {
    if (action == kOfxActionLoad) {
        Private::fetchSuites();
        Private::loadHostDescription();
        factory.load();
        return kOfxStatOK;
    }
    if (!Private::gSuites.property) {
        Private::fetchSuites();
        Private::loadHostDescription();
    }
    if (action == kOfxActionUnload) {
        factory.unload();
        return kOfxStatOK;
    }
    if (action == kOfxActionDescribe) {
        ImageEffectDescriptor desc(handle);
        factory.describe(desc);
        return kOfxStatOK;
    }
    if (action == kOfxImageEffectActionDescribeInContext) {
        ImageEffectDescriptor desc(handle);
        ContextEnum context =
            mapContextStringToEnum(PropertySet(inArgs).propGetString(kOfxImageEffectPropContext));
        factory.describeInContext(desc, context);
        return kOfxStatOK;
    }
    if (action == kOfxActionCreateInstance) {
        OfxPropertySetHandle props = nullptr;
        throwSuiteStatusException(Private::imageEffectSuite().getPropertySet(handle, &props));
        ContextEnum context =
            mapContextStringToEnum(PropertySet(props).propGetString(kOfxImageEffectPropContext));
        factory.createInstance(handle, context);
        return kOfxStatOK;
    }
    ImageEffect* effect = instanceOf(handle);
    if (!effect)
        return kOfxStatErrBadHandle;
    if (action == kOfxActionDestroyInstance) {
        delete effect;
        return kOfxStatOK;
    }
    return instanceAction(action, *effect, PropertySet(inArgs), PropertySet(outArgs));
}

std::deque<OfxPlugin>& pluginRecords() {
    static std::deque<OfxPlugin> records;
    return records;
}

} // namespace

OfxStatus Private::mainEntryStr(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                OfxPropertySetHandle outArgs, const char* uid) {
    PluginFactory* factory = findFactory(uid);
    if (!factory || !action)
        return kOfxStatErrUnknown;
    return statusOf([&] {
        return dispatch(action, static_cast<OfxImageEffectHandle>(const_cast<void*>(handle)),
                        inArgs, outArgs, *factory);
    });
}

} // namespace OFX

OfxExport int OfxGetNumberOfPlugins(void) {
    return static_cast<int>(OFX::factories().size());
}

OfxExport OfxPlugin* OfxGetPlugin(int nth) {
    OFX::PluginFactoryArray& factories = OFX::factories();
    if (nth < 0 || nth >= static_cast<int>(factories.size()))
        return nullptr;
    std::deque<OfxPlugin>& records = OFX::pluginRecords();
    while (records.size() < factories.size()) {
        OFX::PluginFactory* factory = factories[records.size()];
        records.push_back({kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion,
                           factory->getID().c_str(), factory->getMajorVersion(),
                           factory->getMinorVersion(), &OFX::Private::setHost,
                           factory->getMainEntry()});
    }
    return &records[nth];
}
