#include "Interact.h"

#include "HostSuites.h"
#include "ImageEffect.h"
#include "Params.h"
#include "SupportExceptions.h"

#include <initializer_list>

namespace OFX {

namespace {
const OfxInteractSuiteV1& interactSuite() {
    if (!Private::gSuites.interact)
        throw Exception::HostInadequate("no interact suite");
    return *Private::gSuites.interact;
}

OfxPropertySetHandle interactProps(OfxInteractHandle handle) {
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(interactSuite().interactGetPropertySet(handle, &props));
    return props;
}

ImageEffect* effectOfInteract(const PropertySet& props) {
    auto effect = static_cast<OfxImageEffectHandle>(props.propGetPointer(kOfxPropEffectInstance));
    OfxPropertySetHandle effectProps = nullptr;
    throwSuiteStatusException(Private::imageEffectSuite().getPropertySet(effect, &effectProps));
    return static_cast<ImageEffect*>(PropertySet(effectProps).propGetPointer(kOfxPropInstanceData));
}

// A two-dimensional double from the arguments, else from the interact, else the fallback.
OfxPointD readPoint(const PropertySet& args, const PropertySet& props, const char* property,
                    OfxPointD fallback) {
    for (const PropertySet* set : {&args, &props})
        if (set->propSetHandle() && set->propGetDimension(property, false) >= 2)
            return {set->propGetDouble(property, 0), set->propGetDouble(property, 1)};
    return fallback;
}

OfxRGBColourD readColour(const PropertySet& args, const PropertySet& props, const char* property) {
    for (const PropertySet* set : {&args, &props})
        if (set->propSetHandle() && set->propGetDimension(property, false) >= 3)
            return {set->propGetDouble(property, 0), set->propGetDouble(property, 1),
                    set->propGetDouble(property, 2)};
    return {0, 0, 0};
}

void readCommon(InteractArgs& out, const PropertySet& args, const PropertySet& props) {
    out.time = args.propGetDouble(kOfxPropTime, false);
    out.renderScale = readPoint(args, props, kOfxImageEffectPropRenderScale, {1, 1});
}

DrawArgs drawArgs(const PropertySet& args, const PropertySet& props) {
    DrawArgs out;
    readCommon(out, args, props);
    out.pixelScale = readPoint(args, props, kOfxInteractPropPixelScale, {1, 1});
    out.backgroundColour = readColour(args, props, kOfxInteractPropBackgroundColour);
    return out;
}

PenArgs penArgs(const PropertySet& args, const PropertySet& props) {
    PenArgs out;
    readCommon(out, args, props);
    out.pixelScale = readPoint(args, props, kOfxInteractPropPixelScale, {1, 1});
    out.penPosition = readPoint(args, props, kOfxInteractPropPenPosition, {0, 0});
    out.penViewportPosition = {args.propGetInt(kOfxInteractPropPenViewportPosition, 0, false),
                               args.propGetInt(kOfxInteractPropPenViewportPosition, 1, false)};
    out.penPressure = args.propGetDouble(kOfxInteractPropPenPressure, false);
    return out;
}

KeyArgs keyArgs(const PropertySet& args, const PropertySet& props) {
    KeyArgs out;
    readCommon(out, args, props);
    out.keySymbol = args.propGetInt(kOfxPropKeySym, false);
    out.keyString = args.propGetString(kOfxPropKeyString, false);
    return out;
}

FocusArgs focusArgs(const PropertySet& args, const PropertySet& props) {
    FocusArgs out;
    readCommon(out, args, props);
    out.pixelScale = readPoint(args, props, kOfxInteractPropPixelScale, {1, 1});
    out.backgroundColour = readColour(args, props, kOfxInteractPropBackgroundColour);
    return out;
}

OfxStatus reply(bool used) {
    return used ? kOfxStatOK : kOfxStatReplyDefault;
}

OfxStatus dispatch(const std::string& action, OfxInteractHandle handle, OfxPropertySetHandle inArgs,
                   InteractDescriptor& desc) {
    if (action == kOfxActionDescribe) {
        desc.setHandle(handle);
        desc.describe();
        return kOfxStatOK;
    }
    PropertySet props(interactProps(handle));
    if (action == kOfxActionCreateInstance) {
        desc.createInstance(handle, effectOfInteract(props));
        return kOfxStatOK;
    }
    auto* interact = static_cast<Interact*>(props.propGetPointer(kOfxPropInstanceData, false));
    if (!interact)
        return action == kOfxActionDestroyInstance ? kOfxStatOK : kOfxStatErrBadHandle;
    PropertySet args(inArgs);
    if (action == kOfxActionDestroyInstance) {
        delete interact;
        return kOfxStatOK;
    }
    if (action == kOfxInteractActionDraw)
        return reply(interact->draw(drawArgs(args, props)));
    if (action == kOfxInteractActionPenMotion)
        return reply(interact->penMotion(penArgs(args, props)));
    if (action == kOfxInteractActionPenDown)
        return reply(interact->penDown(penArgs(args, props)));
    if (action == kOfxInteractActionPenUp)
        return reply(interact->penUp(penArgs(args, props)));
    if (action == kOfxInteractActionKeyDown)
        return reply(interact->keyDown(keyArgs(args, props)));
    if (action == kOfxInteractActionKeyUp)
        return reply(interact->keyUp(keyArgs(args, props)));
    if (action == kOfxInteractActionKeyRepeat)
        return reply(interact->keyRepeat(keyArgs(args, props)));
    if (action == kOfxInteractActionGainFocus) {
        interact->gainFocus(focusArgs(args, props));
        return kOfxStatOK;
    }
    if (action == kOfxInteractActionLoseFocus) {
        interact->loseFocus(focusArgs(args, props));
        return kOfxStatOK;
    }
    return kOfxStatReplyDefault;
}
} // namespace

Interact::Interact(OfxInteractHandle handle) : _handle(handle), _props(interactProps(handle)) {
    _props.propSetPointer(kOfxPropInstanceData, this);
}

Interact::~Interact() {
    if (Private::gSuites.property)
        _props.propSetPointer(kOfxPropInstanceData, nullptr, false);
}

void Interact::addParamToSlaveTo(Param* param) {
    if (param)
        _props.propAppendString(kOfxInteractPropSlaveToParam, param->getName());
}

bool Interact::getSuggestedColour(OfxRGBColourD& colour) const {
    if (_props.propGetDimension(kOfxInteractPropSuggestedColour, false) < 3)
        return false;
    colour.r = _props.propGetDouble(kOfxInteractPropSuggestedColour, 0);
    colour.g = _props.propGetDouble(kOfxInteractPropSuggestedColour, 1);
    colour.b = _props.propGetDouble(kOfxInteractPropSuggestedColour, 2);
    return true;
}

void Interact::requestRedraw() const {
    if (Private::gSuites.interact)
        Private::gSuites.interact->interactRedraw(_handle);
}

bool Interact::draw(const DrawArgs&) {
    return false;
}
bool Interact::penMotion(const PenArgs&) {
    return false;
}
bool Interact::penDown(const PenArgs&) {
    return false;
}
bool Interact::penUp(const PenArgs&) {
    return false;
}
bool Interact::keyDown(const KeyArgs&) {
    return false;
}
bool Interact::keyUp(const KeyArgs&) {
    return false;
}
bool Interact::keyRepeat(const KeyArgs&) {
    return false;
}
void Interact::gainFocus(const FocusArgs&) {}
void Interact::loseFocus(const FocusArgs&) {}

OverlayInteract::OverlayInteract(OfxInteractHandle handle)
    : Interact(handle), _effect(effectOfInteract(_props)) {}

void InteractDescriptor::setHandle(OfxInteractHandle handle) {
    _props = PropertySet(interactProps(handle));
}

OfxStatus Private::interactMainEntry(const char* action, const void* handle,
                                     OfxPropertySetHandle inArgs, OfxPropertySetHandle,
                                     InteractDescriptor& desc) {
    return statusOf([&] {
        return dispatch(action ? action : "",
                        static_cast<OfxInteractHandle>(const_cast<void*>(handle)), inArgs, desc);
    });
}

} // namespace OFX
