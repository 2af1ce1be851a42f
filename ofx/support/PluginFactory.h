#pragma once

// Plug-in factories and their registration. A plug-in library appends one factory per effect to
// PluginFactories::plugIDs() during static initialisation; the two OpenFX exports answer from
// that list and every action reaches the factory through Private::mainEntryStr.

#include "ImageEffect.h"
#include "ImageEffectDescriptor.h"
#include "SupportEnums.h"

#include <ofxCore.h>

#include <string>
#include <vector>

namespace OFX {

class PluginFactory {
public:
    virtual ~PluginFactory() = default;
    virtual void load() {}
    virtual void unload() {}
    virtual void describe(ImageEffectDescriptor& desc) = 0;
    virtual void describeInContext(ImageEffectDescriptor& desc, ContextEnum context) = 0;
    virtual ImageEffect* createInstance(OfxImageEffectHandle handle, ContextEnum context) = 0;
    virtual const std::string& getID() const = 0;
    virtual const std::string& getUID() const = 0;
    virtual unsigned int getMajorVersion() const = 0;
    virtual unsigned int getMinorVersion() const = 0;
    virtual OfxPluginEntryPoint* getMainEntry() = 0;
};

typedef std::vector<PluginFactory*> PluginFactoryArray;

class PluginFactories {
public:
    // The process-wide factory list.
    static PluginFactoryArray& plugIDs();
};

namespace Plugin {
// Defined by the plug-in library; may append further factories.
void getPluginIDs(PluginFactoryArray& ids);
} // namespace Plugin

namespace Private {
// Runs an action for the factory whose UID is uid.
OfxStatus mainEntryStr(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                       OfxPropertySetHandle outArgs, const char* uid);
} // namespace Private

// Holds the identity of a factory class and its static entry point. The UID is the identifier
// followed by the major and the minor version in decimal.
template <class FACTORY> class FactoryMainEntryHelper {
public:
    FactoryMainEntryHelper(const std::string& id, unsigned int major, unsigned int minor)
        : _id(id), _major(major), _minor(minor) {
        uid() = id + std::to_string(major) + std::to_string(minor);
    }

    static OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                               OfxPropertySetHandle outArgs) {
        return Private::mainEntryStr(action, handle, inArgs, outArgs, uid().c_str());
    }

protected:
    std::string _id;
    unsigned int _major;
    unsigned int _minor;
    // Class-wide; a function-local static so that it exists before any static factory.
    static std::string& uid() {
        static std::string value;
        return value;
    }
};

template <class FACTORY>
class PluginFactoryHelper : public PluginFactory, public FactoryMainEntryHelper<FACTORY> {
    using Helper = FactoryMainEntryHelper<FACTORY>;

public:
    PluginFactoryHelper(const std::string& id, unsigned int major, unsigned int minor)
        : Helper(id, major, minor) {}

    const std::string& getID() const override { return Helper::_id; }
    const std::string& getUID() const override { return Helper::uid(); }
    unsigned int getMajorVersion() const override { return Helper::_major; }
    unsigned int getMinorVersion() const override { return Helper::_minor; }
    OfxPluginEntryPoint* getMainEntry() override { return &Helper::mainEntry; }
};

} // namespace OFX
