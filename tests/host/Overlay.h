#pragma once

#include "Instance.h"
#include "Interact.h"
#include "PropertySet.h"

#include "ofxCore.h"

#include <array>
#include <memory>
#include <string>

namespace ofxtest {

// What a viewer tells an overlay with each event.
struct OverlayView {
    double time = 0.0;
    OfxPointD renderScale{1.0, 1.0};
    OfxPointD pixelScale{1.0, 1.0};
    std::array<double, 3> background{0.0, 0.0, 0.0};
};

// The plug-in's overlay interact on one instance, as a viewer drives it: construction
// describes the overlay and creates its interact instance, destruction destroys it. Each event
// returns whether the plug-in used it (kOfxStatOK) or left it (kOfxStatReplyDefault); other
// statuses throw ActionError. No OpenGL context is current while the plug-in draws.
class Overlay {
public:
    using View = OverlayView;

    explicit Overlay(Instance& instance);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    bool draw(const View& view = {});
    bool penDown(OfxPointD position, const View& view = {});
    bool penMotion(OfxPointD position, const View& view = {});
    bool penUp(OfxPointD position, const View& view = {});
    bool keyDown(int symbol, const std::string& text, const View& view = {});
    bool keyUp(int symbol, const std::string& text, const View& view = {});
    void gainFocus(const View& view = {});
    void loseFocus(const View& view = {});

    const PropertySet& properties() const { return interact_.props; }
    int redrawRequests() const { return interact_.redraws; }

private:
    PropertySet arguments(const View& view) const;
    bool send(const char* action, PropertySet& args);
    bool pen(const char* action, OfxPointD position, const View& view);
    bool key(const char* action, int symbol, const std::string& text, const View& view);

    OfxPluginEntryPoint* entry_ = nullptr;
    OfxImageEffectHandle effect_ = nullptr;
    Interact descriptor_;
    Interact interact_;
    bool created_ = false;
};

} // namespace ofxtest
