#include "Effect.h"
#include "PropertyTables.h"
#include "Suites.h"

#include <cstdlib>
#include <string>

namespace ofxtest {

namespace {

OfxStatus getPropertySet(OfxImageEffectHandle handle, OfxPropertySetHandle* props) {
    Effect* effect = Effect::fromHandle(handle);
    if (effect == nullptr || props == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *props = effect->props.handle();
    return kOfxStatOK;
}

OfxStatus getParamSet(OfxImageEffectHandle handle, OfxParamSetHandle* params) {
    Effect* effect = Effect::fromHandle(handle);
    if (effect == nullptr || params == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *params = effect->params.handle();
    return kOfxStatOK;
}

OfxStatus clipDefine(OfxImageEffectHandle handle, const char* name, OfxPropertySetHandle* props) {
    Effect* effect = Effect::fromHandle(handle);
    if (effect == nullptr || effect->isInstance() || name == nullptr) {
        return kOfxStatErrBadHandle;
    }
    if (effect->findClip(name) != nullptr) {
        return kOfxStatErrExists;
    }
    effect->clips.push_back(std::make_unique<Clip>(name, clipDescriptorProperties(name), effect));
    if (props != nullptr) {
        *props = effect->clips.back()->props.handle();
    }
    return kOfxStatOK;
}

OfxStatus clipGetHandle(OfxImageEffectHandle handle, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* props) {
    Effect* effect = Effect::fromHandle(handle);
    if (effect == nullptr || name == nullptr) {
        return kOfxStatErrBadHandle;
    }
    Clip* c = effect->findClip(name);
    if (c == nullptr) {
        return kOfxStatErrBadIndex;
    }
    if (clip != nullptr) {
        *clip = c->handle();
    }
    if (props != nullptr) {
        *props = c->props.handle();
    }
    return kOfxStatOK;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle handle, OfxPropertySetHandle* props) {
    Clip* clip = Clip::fromHandle(handle);
    if (clip == nullptr || props == nullptr) {
        return kOfxStatErrBadHandle;
    }
    *props = clip->props.handle();
    return kOfxStatOK;
}

BitDepth clipDepth(const Clip& clip) {
    return clip.props.getString(kOfxImageEffectPropPixelDepth) == kOfxBitDepthByte
               ? BitDepth::Byte
               : BitDepth::Float;
}

// The Output image exists only while its frame renders; an input clip gives a copy of the
// connected image at the frame's render scale, in the clip's pixel depth.
OfxStatus clipGetImage(OfxImageClipHandle handle, OfxTime time, const OfxRectD* /*region*/,
                       OfxPropertySetHandle* imageProps) {
    Clip* clip = Clip::fromHandle(handle);
    if (clip == nullptr || imageProps == nullptr || !clip->owner()->isInstance()) {
        return kOfxStatErrBadHandle;
    }
    Effect* effect = clip->owner();
    Image* output = nullptr;
    OfxPointD scale{1.0, 1.0};
    const bool inFrame = effect->frameAt(time, &output, &scale);

    auto held = std::make_unique<HeldImage>();
    held->owner = effect;
    Image* pixels = output;
    if (clip->name() == kOfxImageEffectOutputClipName) {
        if (!inFrame) {
            return kOfxStatFailed;
        }
    } else {
        if (!clip->input || clip->props.getInt(kOfxImageClipPropConnected) == 0) {
            return kOfxStatFailed;
        }
        held->pixels = clip->input->scaled(scale).converted(clipDepth(*clip));
        pixels = &held->pixels;
    }
    held->props =
        imagePropertiesOf(*pixels, scale, clip->props.getDouble(kOfxImagePropPixelAspectRatio),
                          clip->props.getString(kOfxImageEffectPropPreMultiplication));
    *imageProps = effect->holdImage(std::move(held))->handle();
    return kOfxStatOK;
}

OfxStatus clipReleaseImage(OfxPropertySetHandle imageProps) {
    PropertySet* props = PropertySet::fromHandle(imageProps);
    if (props == nullptr || props->owner == nullptr) {
        return kOfxStatErrBadHandle;
    }
    auto* held = static_cast<HeldImage*>(props->owner);
    return held->owner->releaseImage(props) ? kOfxStatOK : kOfxStatErrBadHandle;
}

// Canonical region of an input: its pixel bounds at scale 1 stretched by the pixel aspect
// ratio; an unconnected input has the empty region, the Output the project's extent.
OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle handle, OfxTime /*time*/, OfxRectD* bounds) {
    Clip* clip = Clip::fromHandle(handle);
    if (clip == nullptr || bounds == nullptr || !clip->owner()->isInstance()) {
        return kOfxStatErrBadHandle;
    }
    const PropertySet& effectProps = clip->owner()->props;
    if (clip->name() == kOfxImageEffectOutputClipName) {
        const auto& offset = effectProps.getDoubles(kOfxImageEffectPropProjectOffset);
        const auto& extent = effectProps.getDoubles(kOfxImageEffectPropProjectExtent);
        *bounds = OfxRectD{offset[0], offset[1], extent[0], extent[1]};
        return kOfxStatOK;
    }
    if (!clip->input || clip->props.getInt(kOfxImageClipPropConnected) == 0) {
        *bounds = OfxRectD{0.0, 0.0, 0.0, 0.0};
        return kOfxStatOK;
    }
    const double par = clip->props.getDouble(kOfxImagePropPixelAspectRatio);
    const OfxRectI& b = clip->input->bounds();
    *bounds = OfxRectD{b.x1 * par, double(b.y1), b.x2 * par, double(b.y2)};
    return kOfxStatOK;
}

int abortRender(OfxImageEffectHandle /*handle*/) {
    return 0;
}

struct ImageMemory {
    static constexpr std::uint32_t magicValue = 0x494D454D; // "IMEM"
    std::uint32_t magic = magicValue;
    void* data = nullptr;
    int locks = 0;
};

ImageMemory* memoryFromHandle(OfxImageMemoryHandle handle) {
    auto* m = reinterpret_cast<ImageMemory*>(handle);
    return m != nullptr && m->magic == ImageMemory::magicValue ? m : nullptr;
}

OfxStatus imageMemoryAlloc(OfxImageEffectHandle /*instance*/, size_t nBytes,
                           OfxImageMemoryHandle* handle) {
    if (handle == nullptr) {
        return kOfxStatErrBadHandle;
    }
    auto* m = new ImageMemory;
    m->data = std::malloc(nBytes == 0 ? 1 : nBytes);
    if (m->data == nullptr) {
        delete m;
        return kOfxStatErrMemory;
    }
    *handle = reinterpret_cast<OfxImageMemoryHandle>(m);
    return kOfxStatOK;
}

OfxStatus imageMemoryFree(OfxImageMemoryHandle handle) {
    ImageMemory* m = memoryFromHandle(handle);
    if (m == nullptr) {
        return kOfxStatErrBadHandle;
    }
    std::free(m->data);
    m->magic = 0;
    delete m;
    return kOfxStatOK;
}

OfxStatus imageMemoryLock(OfxImageMemoryHandle handle, void** data) {
    ImageMemory* m = memoryFromHandle(handle);
    if (m == nullptr || data == nullptr) {
        return kOfxStatErrBadHandle;
    }
    ++m->locks;
    *data = m->data;
    return kOfxStatOK;
}

OfxStatus imageMemoryUnlock(OfxImageMemoryHandle handle) {
    ImageMemory* m = memoryFromHandle(handle);
    if (m == nullptr) {
        return kOfxStatErrBadHandle;
    }
    if (m->locks > 0) {
        --m->locks;
    }
    return kOfxStatOK;
}

const OfxImageEffectSuiteV1 suite = {
    getPropertySet,     getParamSet,      clipDefine,       clipGetHandle,
    clipGetPropertySet, clipGetImage,     clipReleaseImage, clipGetRegionOfDefinition,
    abortRender,        imageMemoryAlloc, imageMemoryFree,  imageMemoryLock,
    imageMemoryUnlock,
};

} // namespace

const OfxImageEffectSuiteV1* imageEffectSuite() {
    return &suite;
}

} // namespace ofxtest
