#include "Overlay.h"

#include "ActionError.h"
#include "Effect.h"

#include "ofxImageEffect.h"

#include <stdexcept>

namespace ofxtest {

namespace {
constexpr Access host = Access::HostOnly;
constexpr int variable = 0;

bool used(const char* action, OfxStatus status) {
    if (status == kOfxStatOK) {
        return true;
    }
    if (status == kOfxStatReplyDefault) {
        return false;
    }
    throw ActionError(action, status);
}
} // namespace

Overlay::Overlay(Instance& instance) : effect_(instance.handle()) {
    const auto* descriptor = static_cast<const Effect*>(
        instance.properties().getPointer(kOfxImageEffectPropPluginHandle));
    entry_ = reinterpret_cast<OfxPluginEntryPoint*>(
        descriptor->props.getPointer(kOfxImageEffectPluginPropOverlayInteractV1));
    if (entry_ == nullptr) {
        throw std::runtime_error("the plug-in has no overlay interact");
    }
    descriptor_.props = PropertySet("interact descriptor");
    descriptor_.props.addInt(kOfxInteractPropHasAlpha, {0});
    descriptor_.props.addInt(kOfxInteractPropBitDepth, {8});
    used(kOfxActionDescribe, entry_(kOfxActionDescribe, descriptor_.handle(), nullptr, nullptr));

    const PropertySet& effectProps = instance.properties();
    const auto& size = effectProps.getDoubles(kOfxImageEffectPropProjectSize);
    PropertySet& p = interact_.props;
    p = PropertySet("overlay interact");
    p.addPointer(kOfxPropEffectInstance, 1, host);
    p.setPointer(kOfxPropEffectInstance, effect_);
    p.addPointer(kOfxPropInstanceData);
    p.addDouble(kOfxInteractPropPixelScale, {1.0, 1.0}, 2, host);
    p.addDouble(kOfxInteractPropBackgroundColour, {0.0, 0.0, 0.0}, 3, host);
    p.addInt(kOfxInteractPropViewportSize, {int(size[0]), int(size[1])}, 2, host);
    p.addDouble(kOfxInteractPropSuggestedColour, {1.0, 1.0, 1.0}, 3, host);
    p.addString(kOfxInteractPropSlaveToParam, {}, variable);
    p.addInt(kOfxInteractPropHasAlpha, {descriptor_.props.getInt(kOfxInteractPropHasAlpha)}, 1,
             host);
    p.addInt(kOfxInteractPropBitDepth, {descriptor_.props.getInt(kOfxInteractPropBitDepth)}, 1,
             host);
    used(kOfxActionCreateInstance,
         entry_(kOfxActionCreateInstance, interact_.handle(), nullptr, nullptr));
    created_ = true;
}

Overlay::~Overlay() {
    if (created_) {
        entry_(kOfxActionDestroyInstance, interact_.handle(), nullptr, nullptr);
    }
}

PropertySet Overlay::arguments(const View& view) const {
    PropertySet args("interact arguments");
    args.addPointer(kOfxPropEffectInstance, 1, host);
    args.setPointer(kOfxPropEffectInstance, effect_);
    args.addDouble(kOfxPropTime, {view.time}, 1, host);
    args.addDouble(kOfxImageEffectPropRenderScale, {view.renderScale.x, view.renderScale.y}, 2,
                   host);
    args.addDouble(kOfxInteractPropPixelScale, {view.pixelScale.x, view.pixelScale.y}, 2, host);
    args.addDouble(kOfxInteractPropBackgroundColour,
                   {view.background[0], view.background[1], view.background[2]}, 3, host);
    args.addInt(kOfxInteractPropViewportSize, interact_.props.getInts(kOfxInteractPropViewportSize),
                2, host);
    return args;
}

bool Overlay::send(const char* action, PropertySet& args) {
    interact_.props.setDoubles(kOfxInteractPropPixelScale,
                               args.getDoubles(kOfxInteractPropPixelScale));
    interact_.props.setDoubles(kOfxInteractPropBackgroundColour,
                               args.getDoubles(kOfxInteractPropBackgroundColour));
    return used(action, entry_(action, interact_.handle(), args.handle(), nullptr));
}

bool Overlay::pen(const char* action, OfxPointD position, const View& view) {
    PropertySet args = arguments(view);
    args.addDouble(kOfxInteractPropPenPosition, {position.x, position.y}, 2, host);
    // Viewport pixels of the position, origin at the bottom left.
    args.addInt(kOfxInteractPropPenViewportPosition,
                {int(position.x / view.pixelScale.x), int(position.y / view.pixelScale.y)}, 2,
                host);
    args.addDouble(kOfxInteractPropPenPressure, {1.0}, 1, host);
    return send(action, args);
}

bool Overlay::key(const char* action, int symbol, const std::string& text, const View& view) {
    PropertySet args = arguments(view);
    args.addInt(kOfxPropKeySym, {symbol}, 1, host);
    args.addString(kOfxPropKeyString, {text}, 1, host);
    return send(action, args);
}

bool Overlay::draw(const View& view) {
    PropertySet args = arguments(view);
    return send(kOfxInteractActionDraw, args);
}

bool Overlay::penDown(OfxPointD position, const View& view) {
    return pen(kOfxInteractActionPenDown, position, view);
}

bool Overlay::penMotion(OfxPointD position, const View& view) {
    return pen(kOfxInteractActionPenMotion, position, view);
}

bool Overlay::penUp(OfxPointD position, const View& view) {
    return pen(kOfxInteractActionPenUp, position, view);
}

bool Overlay::keyDown(int symbol, const std::string& text, const View& view) {
    return key(kOfxInteractActionKeyDown, symbol, text, view);
}

bool Overlay::keyUp(int symbol, const std::string& text, const View& view) {
    return key(kOfxInteractActionKeyUp, symbol, text, view);
}

void Overlay::gainFocus(const View& view) {
    PropertySet args = arguments(view);
    send(kOfxInteractActionGainFocus, args);
}

void Overlay::loseFocus(const View& view) {
    PropertySet args = arguments(view);
    send(kOfxInteractActionLoseFocus, args);
}

} // namespace ofxtest
