#pragma once

// Interacts: OpenGL overlays the host draws in its viewer, with pen, key and focus events.

#include "PropertySet.h"

#include <ofxCore.h>
#include <ofxInteract.h>
#include <ofxPixels.h>

#include <string>

namespace OFX {

class ImageEffect;
class Param;

struct InteractArgs {
    double time = 0;
    OfxPointD renderScale{1, 1};
};

struct DrawArgs : InteractArgs {
    OfxPointD pixelScale{1, 1};
    OfxRGBColourD backgroundColour{0, 0, 0};
};

struct PenArgs : InteractArgs {
    OfxPointD pixelScale{1, 1};
    OfxPointD penPosition{0, 0};
    OfxPointI penViewportPosition{0, 0};
    double penPressure = 0;
};

struct KeyArgs : InteractArgs {
    int keySymbol = 0;
    std::string keyString;
};

struct FocusArgs : InteractArgs {
    OfxPointD pixelScale{1, 1};
    OfxRGBColourD backgroundColour{0, 0, 0};
};

class Interact {
public:
    explicit Interact(OfxInteractHandle handle);
    virtual ~Interact();
    Interact(const Interact&) = delete;
    Interact& operator=(const Interact&) = delete;

    PropertySet& getPropertySet() { return _props; }

    // The host redraws the interact whenever this parameter changes.
    void addParamToSlaveTo(Param* param);
    // Leaves the colour unchanged and returns false when the host suggests none.
    bool getSuggestedColour(OfxRGBColourD& colour) const;
    void requestRedraw() const;

    // Each returns true when it drew or used the event.
    virtual bool draw(const DrawArgs& args);
    virtual bool penMotion(const PenArgs& args);
    virtual bool penDown(const PenArgs& args);
    virtual bool penUp(const PenArgs& args);
    virtual bool keyDown(const KeyArgs& args);
    virtual bool keyUp(const KeyArgs& args);
    virtual bool keyRepeat(const KeyArgs& args);
    virtual void gainFocus(const FocusArgs& args);
    virtual void loseFocus(const FocusArgs& args);

protected:
    OfxInteractHandle _handle;
    PropertySet _props;
};

// An interact drawn over an effect's viewer.
class OverlayInteract : public Interact {
public:
    explicit OverlayInteract(OfxInteractHandle handle);

protected:
    ImageEffect* _effect = nullptr;
};

class InteractDescriptor {
public:
    virtual ~InteractDescriptor() = default;

    virtual Interact* createInstance(OfxInteractHandle handle, ImageEffect* effect) = 0;
    virtual OfxPluginEntryPoint* getMainEntry() = 0;
    // Sets describe-time properties; nothing by default.
    virtual void describe() {}

    void setHandle(OfxInteractHandle handle);
    PropertySet& getPropertySet() { return _props; }

private:
    PropertySet _props;
};

class EffectOverlayDescriptor : public InteractDescriptor {};

namespace Private {
// Dispatches an interact action to the descriptor or to the interact instance.
OfxStatus interactMainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                            OfxPropertySetHandle outArgs, InteractDescriptor& desc);
} // namespace Private

// The entry point of an interact class, with one descriptor object made on the first call.
template <class DESC> class InteractMainEntry {
public:
    static OfxStatus overlayMain(const char* action, const void* handle,
                                 OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs) {
        static DESC desc;
        return Private::interactMainEntry(action, handle, inArgs, outArgs, desc);
    }
};

template <class DESC, class INSTANCE>
class DefaultEffectOverlayDescriptor : public EffectOverlayDescriptor,
                                       public InteractMainEntry<DESC> {
public:
    Interact* createInstance(OfxInteractHandle handle, ImageEffect* effect) override {
        return new INSTANCE(handle, effect);
    }
    OfxPluginEntryPoint* getMainEntry() override { return &InteractMainEntry<DESC>::overlayMain; }
};

} // namespace OFX
