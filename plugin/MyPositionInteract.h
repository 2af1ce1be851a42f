#pragma once

// The on-screen handle of the "position" parameter: an OpenGL point the user drags in the
// host's viewer; on release the position is written, rounded to a step that follows the zoom.

#include <OfxSupport.h>

// Stands for the parameter "position" as the template argument of the handle classes.
struct PositionPointParam {};

namespace OFX {

template <class PARAM> class MyPositionInteract : public OverlayInteract {
public:
    enum StateEnum { eInActive = 0, ePoised = 1, ePicked = 2 };

    MyPositionInteract(OfxInteractHandle handle, ImageEffect* effect);

    bool draw(const DrawArgs& args) override;
    bool penMotion(const PenArgs& args) override;
    bool penDown(const PenArgs& args) override;
    bool penUp(const PenArgs& args) override;
    void loseFocus(const FocusArgs& args) override;

private:
    // True when the host or the parameter's state leaves the pen to the host.
    bool isPassive() const;

    StateEnum state = eInActive;
    Int2DParam* positionParam = nullptr;
    OfxPointD penPosition{0, 0};
    bool hostNativeHandle = false;
};

} // namespace OFX
