#pragma once

// An image fetched from a clip; the destructor hands it back to the host.

#include "PropertySet.h"
#include "SupportEnums.h"

#include <ofxCore.h>

namespace OFX {

class Image {
public:
    explicit Image(OfxPropertySetHandle props);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    PropertySet& getPropertySet() { return _props; }

    void* getPixelData() const { return _data; }
    // Pixels that exist in memory.
    const OfxRectI& getBounds() const { return _bounds; }
    const OfxRectI& getRegionOfDefinition() const { return _rod; }
    int getRowBytes() const { return _rowBytes; }
    BitDepthEnum getPixelDepth() const { return _depth; }
    PixelComponentEnum getPixelComponents() const { return _components; }
    int getPixelComponentCount() const;
    int getPixelBytes() const;

    // Address of pixel (x, y), or null outside the bounds or without pixel data.
    void* getPixelAddress(int x, int y) const;

private:
    PropertySet _props;
    void* _data = nullptr;
    OfxRectI _bounds{0, 0, 0, 0};
    OfxRectI _rod{0, 0, 0, 0};
    int _rowBytes = 0;
    BitDepthEnum _depth = eBitDepthNone;
    PixelComponentEnum _components = ePixelComponentNone;
};

} // namespace OFX
