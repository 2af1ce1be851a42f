#include "SupportEnums.h"

#include <ofxCore.h>
#include <ofxImageEffect.h>
#include <ofxParam.h>

namespace OFX {

namespace {
template <class ENUM> struct Name {
    ENUM value;
    const char* text;
};

const Name<ContextEnum> kContexts[] = {
    {eContextNone, ""},
    {eContextGenerator, kOfxImageEffectContextGenerator},
    {eContextFilter, kOfxImageEffectContextFilter},
    {eContextTransition, kOfxImageEffectContextTransition},
    {eContextPaint, kOfxImageEffectContextPaint},
    {eContextGeneral, kOfxImageEffectContextGeneral},
    {eContextRetimer, kOfxImageEffectContextRetimer},
};

const Name<BitDepthEnum> kDepths[] = {
    {eBitDepthNone, kOfxBitDepthNone},    {eBitDepthUByte, kOfxBitDepthByte},
    {eBitDepthUShort, kOfxBitDepthShort}, {eBitDepthHalf, kOfxBitDepthHalf},
    {eBitDepthFloat, kOfxBitDepthFloat},
};

const Name<PixelComponentEnum> kComponents[] = {
    {ePixelComponentNone, kOfxImageComponentNone},
    {ePixelComponentRGBA, kOfxImageComponentRGBA},
    {ePixelComponentRGB, kOfxImageComponentRGB},
    {ePixelComponentAlpha, kOfxImageComponentAlpha},
};

const Name<RenderSafetyEnum> kSafeties[] = {
    {eRenderUnsafe, kOfxImageEffectRenderUnsafe},
    {eRenderInstanceSafe, kOfxImageEffectRenderInstanceSafe},
    {eRenderFullySafe, kOfxImageEffectRenderFullySafe},
};

const Name<PreMultiplicationEnum> kPreMultiplications[] = {
    {eImageOpaque, kOfxImageOpaque},
    {eImagePreMultiplied, kOfxImagePreMultiplied},
    {eImageUnPreMultiplied, kOfxImageUnPreMultiplied},
};

const Name<StringTypeEnum> kStringTypes[] = {
    {eStringTypeSingleLine, kOfxParamStringIsSingleLine},
    {eStringTypeMultiLine, kOfxParamStringIsMultiLine},
    {eStringTypeFilePath, kOfxParamStringIsFilePath},
    {eStringTypeDirectoryPath, kOfxParamStringIsDirectoryPath},
    {eStringTypeLabel, kOfxParamStringIsLabel},
    {eStringTypeRichTextFormat, kOfxParamStringIsRichTextFormat},
};

const Name<InstanceChangeReason> kReasons[] = {
    {eChangeUserEdit, kOfxChangeUserEdited},
    {eChangePluginEdit, kOfxChangePluginEdited},
    {eChangeTime, kOfxChangeTime},
};

template <class ENUM, size_t N> const char* toText(const Name<ENUM> (&table)[N], ENUM value) {
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.text;
    return table[0].text;
}

template <class ENUM, size_t N> ENUM toEnum(const Name<ENUM> (&table)[N], const std::string& text) {
    for (const auto& entry : table)
        if (text == entry.text)
            return entry.value;
    return table[0].value;
}
} // namespace

const char* mapContextEnumToString(ContextEnum context) {
    return toText(kContexts, context);
}
ContextEnum mapContextStringToEnum(const std::string& context) {
    return toEnum(kContexts, context);
}
const char* mapBitDepthEnumToString(BitDepthEnum depth) {
    return toText(kDepths, depth);
}
BitDepthEnum mapBitDepthStringToEnum(const std::string& depth) {
    return toEnum(kDepths, depth);
}
const char* mapPixelComponentEnumToString(PixelComponentEnum components) {
    return toText(kComponents, components);
}
PixelComponentEnum mapPixelComponentStringToEnum(const std::string& components) {
    return toEnum(kComponents, components);
}
const char* mapRenderSafetyEnumToString(RenderSafetyEnum safety) {
    return toText(kSafeties, safety);
}
const char* mapPreMultiplicationEnumToString(PreMultiplicationEnum premultiplication) {
    return toText(kPreMultiplications, premultiplication);
}
const char* mapStringTypeEnumToString(StringTypeEnum type) {
    return toText(kStringTypes, type);
}
InstanceChangeReason mapChangeReasonStringToEnum(const std::string& reason) {
    return toEnum(kReasons, reason);
}

} // namespace OFX
