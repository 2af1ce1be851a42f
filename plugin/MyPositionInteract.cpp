#include "MyPositionInteract.h"

#include <GL/gl.h>

#include <cmath>

namespace OFX {

namespace {
// One step of the rounding grid for a pixel scale: ten to the power floor(log10(scale)).
double roundingStep(double pixelScale) {
    double k = std::floor(std::log10(pixelScale));
    return std::exp(k * 2.302585092994046);
}

int roundToStep(double value, double step) {
    return int(step * std::floor(value / step + 0.5));
}
} // namespace

template <class PARAM>
MyPositionInteract<PARAM>::MyPositionInteract(OfxInteractHandle handle, ImageEffect* effect)
    : OverlayInteract(handle) {
    positionParam = effect->fetchInt2DParam("position");
    addParamToSlaveTo(positionParam);
    hostNativeHandle = positionParam->getHostHasNativeOverlayHandle();
}

template <class PARAM> bool MyPositionInteract<PARAM>::isPassive() const {
    return hostNativeHandle || positionParam->getIsSecret() || !positionParam->getIsEnable();
}

template <class PARAM> bool MyPositionInteract<PARAM>::draw(const DrawArgs& args) {
    if (isPassive())
        return false;
    OfxRGBColourD suggested{0.8, 0.8, 0.8};
    getSuggestedColour(suggested);

    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double sx = 2.0 / (viewport[2] * projection[0]);
    const double sy = 2.0 / (viewport[3] * projection[5]);

    int x = 0, y = 0;
    float r = 0, g = 1, b = 0;
    if (state == ePicked) {
        x = int(penPosition.x);
        y = int(penPosition.y);
    } else {
        positionParam->getValueAtTime(args.time, x, y);
        if (state == eInActive) {
            r = float(suggested.r);
            g = float(suggested.g);
            b = float(suggested.b);
        }
    }

    glPointSize(10);
    // Shadow one screen pixel right of and below the point.
    glMatrixMode(GL_PROJECTION);
    glTranslated(sx, -sy, 0);
    glMatrixMode(GL_MODELVIEW);
    glColor3f(0, 0, 0);
    glBegin(GL_POINTS);
    glVertex2d(x, y);
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glTranslated(-sx, sy, 0);
    glMatrixMode(GL_MODELVIEW);
    glColor3f(r, g, b);
    glBegin(GL_POINTS);
    glVertex2d(x, y);
    glEnd();
    return true;
}

template <class PARAM> bool MyPositionInteract<PARAM>::penMotion(const PenArgs& args) {
    if (isPassive())
        return false;
    if (state == ePicked) {
        penPosition = args.penPosition;
        requestRedraw();
        return true;
    }
    int x = 0, y = 0;
    positionParam->getValueAtTime(args.time, x, y);
    const bool within = std::fabs(args.penPosition.x - x) <= 6 * args.pixelScale.x &&
                        std::fabs(args.penPosition.y - y) <= 6 * args.pixelScale.y;
    const StateEnum next = within ? ePoised : eInActive;
    if (next != state) {
        state = next;
        requestRedraw();
    }
    return state == ePoised;
}

template <class PARAM> bool MyPositionInteract<PARAM>::penDown(const PenArgs& args) {
    if (!positionParam || isPassive())
        return false;
    penMotion(args);
    if (state != ePoised)
        return false;
    state = ePicked;
    penPosition = args.penPosition;
    return true;
}

template <class PARAM> bool MyPositionInteract<PARAM>::penUp(const PenArgs& args) {
    if (!positionParam || isPassive() || state != ePicked)
        return false;
    positionParam->setValue(roundToStep(penPosition.x, roundingStep(args.pixelScale.x)),
                            roundToStep(penPosition.y, roundingStep(args.pixelScale.y)));
    penMotion(args);
    state = eInActive;
    requestRedraw();
    return true;
}

template <class PARAM> void MyPositionInteract<PARAM>::loseFocus(const FocusArgs&) {
    if (state != eInActive) {
        state = eInActive;
        requestRedraw();
    }
}

template class MyPositionInteract<PositionPointParam>;

} // namespace OFX
