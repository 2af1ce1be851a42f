#pragma once

// The overlay descriptor describe hands to the host; it makes one MyPositionInteract per
// effect instance and viewer.

#include "MyPositionInteract.h"

namespace OFX {

template <class PARAM>
class MyPositionOverlayDescriptor
    : public DefaultEffectOverlayDescriptor<MyPositionOverlayDescriptor<PARAM>,
                                            MyPositionInteract<PARAM>> {};

} // namespace OFX

using MyPositionOverlayDescriptor = OFX::MyPositionOverlayDescriptor<PositionPointParam>;
