#include "ParvelinOFXPlugin.h"

#include "ModuleValues.h"
#include "ParameterLimits.h"
#include "draw-text-engine.h"
#include "misc.h"
#include "saturating-int.h"

#include <utility>

namespace {

const char* const kNeighborKeysPath = "/Contents/Resources/json/nkeys.json";

} // namespace

ParvelinOFXPlugin::ParvelinOFXPlugin(OfxImageEffectHandle handle)
    : OFX::ImageEffect(handle), typeWriter(std::make_shared<const TypeWriter>()) {
    outputClip = fetchClip("Output");
    sourceClip = fetchClip("Source");
    fetchParameters();

    {
        std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
        fontsConfText = fcFileAsStr(bundleRoot);
        configureFonts();
    }

    if (enableHumanizeParam->getValue()) {
        updateTypeWriter(
            [](TypeWriter& next) { next.parseNeighborJSONFile(bundleRoot + kNeighborKeysPath); });
        buildTypingTableFromCurrentValues();
    }
}

ParvelinOFXPlugin::~ParvelinOFXPlugin() = default;

void ParvelinOFXPlugin::fetchParameters() {
    presetsParam = fetchChoiceParam("presets");
    positionParam = fetchInt2DParam("position");
    horizontalJustifyParam = fetchChoiceParam("horizontalJustify");
    verticalJustifyParam = fetchChoiceParam("verticalJustify");
    textCenterOffsetParam = fetchInt2DParam("textCenterOffset");
    alignmentParam = fetchChoiceParam("alignment");
    textMessageParam = fetchStringParam("textMessage");
    advancedTextEditParam = fetchPushButtonParam("advancedTextEdit");
    fontSelectorButtonParam = fetchPushButtonParam("fontSelectorButton");
    attrListParam = fetchStringParam("attrList");
    fontFamilyParam = fetchChoiceParam("fontFamily");
    fontFaceParam = fetchStringParam("fontFace");
    fontSizeParam = fetchDoubleParam("fontSize");
    weightParam = fetchChoiceParam("weight");
    fontStretchParam = fetchChoiceParam("fontStretch");
    underlineParam = fetchChoiceParam("underline");
    italicsParam = fetchChoiceParam("italics");
    letterSpaceParam = fetchDoubleParam("letterSpace");
    lineSpacingParam = fetchDoubleParam("lineSpacing");
    colorParam = fetchRGBAParam("color");
    bubbleBGColorParam = fetchRGBAParam("bubbleBGColor");
    disableBubbleParam = fetchBooleanParam("disableBubble");
    disableTextParam = fetchBooleanParam("disableText");
    bubbleShapeParam = fetchChoiceParam("bubbleShape");
    bubbleSizingParam = fetchChoiceParam("bubbleSizing");
    bubbleSizeParam = fetchInt2DParam("bubbleSize");
    bubbleExpansionParam = fetchIntParam("bubbleExpansion");
    individualExpansionParam = fetchBooleanParam("individualExpansion");
    topExpansionParam = fetchIntParam("topExpansion");
    bottomExpansionParam = fetchIntParam("bottomExpansion");
    leftExpansionParam = fetchIntParam("leftExpansion");
    rightExpansionParam = fetchIntParam("rightExpansion");
    cornerRadiusParam = fetchIntParam("cornerRadius");
    individualRoundingParam = fetchBooleanParam("individualRounding");
    topLeftRadiusParam = fetchIntParam("topLeftRadius");
    topRightRadiusParam = fetchIntParam("topRightRadius");
    bottomLeftRadiusParam = fetchIntParam("bottomLeftRadius");
    bottomRightRadiusParam = fetchIntParam("bottomRightRadius");
    borderWidthParam = fetchIntParam("borderWidth");
    borderColorParam = fetchRGBAParam("borderColor");
    enableBorderGradientParam = fetchBooleanParam("enableBorderGradient");
    borderGradientTypeParam = fetchChoiceParam("borderGradientType");
    borderStartColorParam = fetchRGBAParam("borderStartColor");
    borderStartXPositionParam = fetchDoubleParam("borderStartXPosition");
    borderStartYPositionParam = fetchDoubleParam("borderStartYPosition");
    borderEndColorParam = fetchRGBAParam("borderEndColor");
    borderEndXPositionParam = fetchDoubleParam("borderEndXPosition");
    borderEndYPositionParam = fetchDoubleParam("borderEndYPosition");
    borderGradColorMidpointParam = fetchDoubleParam("borderGradColorMidpoint");
    isolateBorderParam = fetchBooleanParam("isolateBorder");
    copyBubbleColorsParam = fetchPushButtonParam("copyBubbleColors");
    enableGradientParam = fetchBooleanParam("enableGradient");
    gradientTypeParam = fetchChoiceParam("gradientType");
    gradStartColorParam = fetchRGBAParam("gradStartColor");
    startXPositionParam = fetchDoubleParam("startXPosition");
    startYPositionParam = fetchDoubleParam("startYPosition");
    grandEndColorParam = fetchRGBAParam("grandEndColor");
    endXPositionParam = fetchDoubleParam("endXPosition");
    endYPositionParam = fetchDoubleParam("endYPosition");
    gradColorMidpointParam = fetchDoubleParam("gradColorMidpoint");
    enableTailParam = fetchBooleanParam("enableTail");
    tailStyleParam = fetchChoiceParam("tailStyle");
    tailSideParam = fetchChoiceParam("tailSide");
    tailYScaleParam = fetchDoubleParam("tailYScale");
    tailXScaleParam = fetchDoubleParam("tailXScale");
    enableDropShadowParam = fetchBooleanParam("enableDropShadow");
    dropShadowDirectionParam = fetchDoubleParam("dropShadowDirection");
    dropShadowDistanceParam = fetchDoubleParam("dropShadowDistance");
    dropShadowSoftnessParam = fetchDoubleParam("dropShadowSoftness");
    dropShadowColorParam = fetchRGBAParam("dropShadowColor");
    enableTextGradientParam = fetchBooleanParam("enableTextGradient");
    textGradientTypeParam = fetchChoiceParam("textGradientType");
    textGradStartColorParam = fetchRGBAParam("textGradStartColor");
    textStartXPositionParam = fetchDoubleParam("textStartXPosition");
    textStartYPositionParam = fetchDoubleParam("textStartYPosition");
    textGradEndColorParam = fetchRGBAParam("textGradEndColor");
    textEndXPositionParam = fetchDoubleParam("textEndXPosition");
    textEndYPositionParam = fetchDoubleParam("textEndYPosition");
    textGradColorMidpointParam = fetchDoubleParam("textGradColorMidpoint");
    enableTextStrokeParam = fetchBooleanParam("enableTextStroke");
    textStrokeWidthParam = fetchDoubleParam("textStrokeWidth");
    textStrokeColorParam = fetchRGBAParam("textStrokeColor");
    textRevealParam = fetchDoubleParam("textReveal");
    revealTypeParam = fetchChoiceParam("revealType");
    revealTextOnlyParam = fetchBooleanParam("revealTextOnly");
    enableHumanizeParam = fetchBooleanParam("enableHumanize");
    humanizeDurationParam = fetchIntParam("humanizeDuration");
    humanizeTypingSpeedParam = fetchDoubleParam("humanizeTypingSpeed");
    humanizeAccuracyParam = fetchDoubleParam("humanizeAccuracy");
    randomSeedParam = fetchIntParam("randomSeed");
    mistakeCharsetParam = fetchStringParam("mistakeCharset");
    enableTextCursorParam = fetchBooleanParam("enableTextCursor");
    cursorOffsetParam = fetchIntParam("cursorOffset");
    cursorPositionOffsetParam = fetchInt2DParam("cursorPositionOffset");
    cursorBlinkRateParam = fetchIntParam("cursorBlinkRate");
    cursorColorParam = fetchRGBAParam("cursorColor");
    cursorWidthParam = fetchIntParam("cursorWidth");
    emojiFontParam = fetchStringParam("emojiFont");
    outputAsLinearParam = fetchBooleanParam("outputAsLinear");
    brightnessRGBParam = fetchDouble3DParam("brightnessRGB");
}

void ParvelinOFXPlugin::configureFonts() {
    std::string emojiFamily;
    emojiFontParam->getValue(emojiFamily);
    setFCSettings(bundleRoot, fontsConfText, emojiFamily, pluginConfig);
}

ParvelinOFXPlugin::TextEngineLock ParvelinOFXPlugin::lockTextEngine() {
    TextEngineLock lock(textEngineMutex());
    configureFonts();
    return lock;
}

void ParvelinOFXPlugin::buildTypingTableFromCurrentValues() {
    int duration = 0;
    humanizeDurationParam->getValue(duration);
    if (duration == 0) {
        OfxRangeD range = outputClip->getFrameRange();
        duration = saturatingInt(range.max - range.min);
    }
    duration = limitedInt("humanizeDuration", duration);
    std::string message, mistakes;
    textMessageParam->getValue(message);
    mistakeCharsetParam->getValue(mistakes);
    int seed = 1;
    randomSeedParam->getValue(seed);
    seed = limitedInt("randomSeed", seed);
    double accuracy = 1, speed = 0.5;
    humanizeAccuracyParam->getValue(accuracy);
    humanizeTypingSpeedParam->getValue(speed);
    accuracy = limitedDouble("humanizeAccuracy", accuracy);
    speed = limitedDouble("humanizeTypingSpeed", speed);
    updateTypeWriter([&](TypeWriter& next) {
        next.setupTypewriterTable(duration, message, seed, speed, accuracy, mistakes);
    });
}

std::shared_ptr<const TypeWriter> ParvelinOFXPlugin::typeWriterSnapshot() const {
    std::lock_guard<std::mutex> lock(typeWriterMutex);
    return typeWriter;
}

void ParvelinOFXPlugin::publishTypeWriter(std::shared_ptr<const TypeWriter> next) {
    std::lock_guard<std::mutex> lock(typeWriterMutex);
    typeWriter = std::move(next);
}

void ParvelinOFXPlugin::getClipPreferences(OFX::ClipPreferencesSetter& clipPreferences) {
    if (OFX::getImageEffectHostDescription()->supportsMultipleClipPARs) {
        double par = getProjectPixelAspectRatio();
        if (sourceClip && sourceClip->isConnected()) {
            par = sourceClip->getPixelAspectRatio();
        }
        clipPreferences.setPixelAspectRatio(*outputClip, par);
    }
    // Everything but the bubble and the text is transparent, whatever is connected.
    clipPreferences.setOutputPremultiplication(OFX::eImagePreMultiplied);
    clipPreferences.setOutputFrameVarying(true);
    clipPreferences.setOutputHasContinuousSamples(true);
}

bool ParvelinOFXPlugin::getTimeDomain(OfxRangeD& range) {
    timeLineGetBounds(range.min, range.max);
    return true;
}
