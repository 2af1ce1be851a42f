#pragma once

#include "PropertySet.h"

#include "ofxInteract.h"

#include <cstdint>

namespace ofxtest {

// An interact descriptor or instance: only its property set is host-side state.
struct Interact {
    static constexpr std::uint32_t magicValue = 0x494E5443; // "INTC"
    std::uint32_t magic = magicValue;
    PropertySet props{"interact"};
    int redraws = 0;

    static Interact* fromHandle(OfxInteractHandle handle) {
        auto* i = reinterpret_cast<Interact*>(handle);
        return i != nullptr && i->magic == magicValue ? i : nullptr;
    }
    OfxInteractHandle handle() const {
        return reinterpret_cast<OfxInteractHandle>(const_cast<Interact*>(this));
    }
};

} // namespace ofxtest
