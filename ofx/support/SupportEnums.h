#pragma once

// Enumerations of the support layer and their OpenFX strings.

#include <string>

namespace OFX {

enum ContextEnum {
    eContextNone,
    eContextGenerator,
    eContextFilter,
    eContextTransition,
    eContextPaint,
    eContextGeneral,
    eContextRetimer
};

enum BitDepthEnum { eBitDepthNone, eBitDepthUByte, eBitDepthUShort, eBitDepthHalf, eBitDepthFloat };

enum PixelComponentEnum {
    ePixelComponentNone,
    ePixelComponentRGBA,
    ePixelComponentRGB,
    ePixelComponentAlpha
};

enum RenderSafetyEnum { eRenderUnsafe, eRenderInstanceSafe, eRenderFullySafe };

enum PreMultiplicationEnum { eImageOpaque, eImagePreMultiplied, eImageUnPreMultiplied };

enum StringTypeEnum {
    eStringTypeSingleLine,
    eStringTypeMultiLine,
    eStringTypeFilePath,
    eStringTypeDirectoryPath,
    eStringTypeLabel,
    eStringTypeRichTextFormat
};

enum InstanceChangeReason { eChangeUserEdit, eChangePluginEdit, eChangeTime };

const char* mapContextEnumToString(ContextEnum context);
ContextEnum mapContextStringToEnum(const std::string& context);
const char* mapBitDepthEnumToString(BitDepthEnum depth);
BitDepthEnum mapBitDepthStringToEnum(const std::string& depth);
const char* mapPixelComponentEnumToString(PixelComponentEnum components);
PixelComponentEnum mapPixelComponentStringToEnum(const std::string& components);
const char* mapRenderSafetyEnumToString(RenderSafetyEnum safety);
const char* mapPreMultiplicationEnumToString(PreMultiplicationEnum premultiplication);
const char* mapStringTypeEnumToString(StringTypeEnum type);
InstanceChangeReason mapChangeReasonStringToEnum(const std::string& reason);

} // namespace OFX
