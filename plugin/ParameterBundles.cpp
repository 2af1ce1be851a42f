// Reading the parameters at a time into the two records, and writing records back.
#include "ModuleValues.h"
#include "ParameterLimits.h"
#include "ParvelinOFXPlugin.h"
#include "saturating-int.h"

namespace {

// Every number is read through the parameter's declared range (ParameterLimits.h).
int intAt(OFX::IntParam* param, double time) {
    int v = 0;
    param->getValueAtTime(time, v);
    return limitedInt(param->getName(), v);
}

int choiceAt(OFX::ChoiceParam* param, double time) {
    int v = 0;
    param->getValueAtTime(time, v);
    return limitedInt(param->getName(), v);
}

double doubleAt(OFX::DoubleParam* param, double time) {
    double v = 0;
    param->getValueAtTime(time, v);
    return limitedDouble(param->getName(), v);
}

void int2DAt(OFX::Int2DParam* param, double time, int& x, int& y) {
    param->getValueAtTime(time, x, y);
    x = limitedInt(param->getName(), x, 0);
    y = limitedInt(param->getName(), y, 1);
}

void rgbaAt(OFX::RGBAParam* param, double time, double& r, double& g, double& b, double& a) {
    param->getValueAtTime(time, r, g, b, a);
    double* components[4] = {&r, &g, &b, &a};
    for (int k = 0; k < 4; ++k) {
        *components[k] = limitedDouble(param->getName(), *components[k], k);
    }
}

bool boolAt(OFX::BooleanParam* param, double time) {
    bool v = false;
    param->getValueAtTime(time, v);
    return v;
}

std::string stringAt(OFX::StringParam* param, double time) {
    std::string v;
    param->getValueAtTime(time, v);
    return v;
}

} // namespace

BubbleParamsBundle ParvelinOFXPlugin::getBubbleParamsBundle(double time) {
    BubbleParamsBundle b{};
    const double t = time;
    b.time = t;
    int2DAt(positionParam, t, b.positionX, b.positionY);
    b.horizontalJustify = choiceAt(horizontalJustifyParam, t);
    b.verticalJustify = choiceAt(verticalJustifyParam, t);
    rgbaAt(bubbleBGColorParam, t, b.bubbleBGColorR, b.bubbleBGColorG, b.bubbleBGColorB,
           b.bubbleBGColorA);
    b.disableBubble = boolAt(disableBubbleParam, t);
    b.bubbleShape = choiceAt(bubbleShapeParam, t);
    b.bubbleSizing = choiceAt(bubbleSizingParam, t);
    int2DAt(bubbleSizeParam, t, b.bubbleSizeX, b.bubbleSizeY);

    b.bubbleExpansion = intAt(bubbleExpansionParam, t);
    b.individualExpansion = boolAt(individualExpansionParam, t);
    if (b.individualExpansion) {
        b.topExpansion = intAt(topExpansionParam, t);
        b.bottomExpansion = intAt(bottomExpansionParam, t);
        b.leftExpansion = intAt(leftExpansionParam, t);
        b.rightExpansion = intAt(rightExpansionParam, t);
    } else {
        b.topExpansion = b.bottomExpansion = b.leftExpansion = b.rightExpansion = b.bubbleExpansion;
    }

    b.cornerRadius = intAt(cornerRadiusParam, t);
    b.individualRounding = boolAt(individualRoundingParam, t);
    if (b.individualRounding) {
        b.topLeftRadius = intAt(topLeftRadiusParam, t);
        b.topRightRadius = intAt(topRightRadiusParam, t);
        b.bottomLeftRadius = intAt(bottomLeftRadiusParam, t);
        b.bottomRightRadius = intAt(bottomRightRadiusParam, t);
    } else {
        b.topLeftRadius = b.topRightRadius = b.bottomLeftRadius = b.bottomRightRadius =
            b.cornerRadius;
    }

    b.borderWidth = intAt(borderWidthParam, t);
    rgbaAt(borderColorParam, t, b.borderColorR, b.borderColorG, b.borderColorB, b.borderColorA);
    b.borderEnableGrad = boolAt(enableBorderGradientParam, t);
    b.borderGradientType = choiceAt(borderGradientTypeParam, t);
    rgbaAt(borderStartColorParam, t, b.borderStartColorR, b.borderStartColorG, b.borderStartColorB,
           b.borderStartColorA);
    b.borderGradStartXPosition = doubleAt(borderStartXPositionParam, t);
    b.borderGradStartYPosition = doubleAt(borderStartYPositionParam, t);
    rgbaAt(borderEndColorParam, t, b.borderEndColorR, b.borderEndColorG, b.borderEndColorB,
           b.borderEndColorA);
    b.borderGradEndXPosition = doubleAt(borderEndXPositionParam, t);
    b.borderGradEndYPosition = doubleAt(borderEndYPositionParam, t);
    b.borderGradColorMidpoint = doubleAt(borderGradColorMidpointParam, t);
    b.isolateBorder = boolAt(isolateBorderParam, t);

    b.enableGradient = boolAt(enableGradientParam, t);
    b.gradientType = choiceAt(gradientTypeParam, t);
    rgbaAt(gradStartColorParam, t, b.gradStartColorR, b.gradStartColorG, b.gradStartColorB,
           b.gradStartColorA);
    b.gradStartXPosition = doubleAt(startXPositionParam, t);
    b.gradStartYPosition = doubleAt(startYPositionParam, t);
    rgbaAt(grandEndColorParam, t, b.gradEndColorR, b.gradEndColorG, b.gradEndColorB,
           b.gradEndColorA);
    b.gradEndXPosition = doubleAt(endXPositionParam, t);
    b.gradEndYPosition = doubleAt(endYPositionParam, t);
    b.gradColorMidpoint = doubleAt(gradColorMidpointParam, t);

    b.enableTail = boolAt(enableTailParam, t);
    b.tailStyle = choiceAt(tailStyleParam, t);
    b.tailSide = choiceAt(tailSideParam, t);
    b.tailYScale = doubleAt(tailYScaleParam, t);
    b.tailXScale = doubleAt(tailXScaleParam, t);

    const OfxPointD projectSize = getProjectSize();
    b.projectSizeX = saturatingInt(projectSize.x);
    b.projectSizeY = saturatingInt(projectSize.y);
    createTailDeltaCells(b);
    return b;
}

TextParamsBundle ParvelinOFXPlugin::getTextParamsBundle(double time) {
    TextParamsBundle x;
    const double t = time;
    x.time = t;
    int2DAt(textCenterOffsetParam, t, x.textCenterOffsetX, x.textCenterOffsetY);
    x.alignment = choiceAt(alignmentParam, t);
    x.lineSpacing = doubleAt(lineSpacingParam, t);
    x.textMessage = stringAt(textMessageParam, t);
    x.fontFamilies = moduleFontFamilies;
    x.fontFamilyCount = moduleFontFamilyCount;
    x.fontFamily = choiceAt(fontFamilyParam, t);
    x.attrList = stringAt(attrListParam, t);
    x.fontFace = stringAt(fontFaceParam, t);
    x.italics = choiceAt(italicsParam, t);
    x.weight = choiceAt(weightParam, t);
    x.stretch = choiceAt(fontStretchParam, t);
    x.fontSize = doubleAt(fontSizeParam, t);
    rgbaAt(colorParam, t, x.textColorR, x.textColorG, x.textColorB, x.textColorA);
    x.underline = choiceAt(underlineParam, t);
    x.letterSpace = doubleAt(letterSpaceParam, t);

    x.enableTextGradient = boolAt(enableTextGradientParam, t);
    x.textGradientType = choiceAt(textGradientTypeParam, t);
    rgbaAt(textGradStartColorParam, t, x.gradTextStartColorR, x.gradTextStartColorG,
           x.gradTextStartColorB, x.gradTextStartColorA);
    x.gradTextStartXPosition = doubleAt(textStartXPositionParam, t);
    x.gradTextStartYPosition = doubleAt(textStartYPositionParam, t);
    rgbaAt(textGradEndColorParam, t, x.gradTextEndColorR, x.gradTextEndColorG, x.gradTextEndColorB,
           x.gradTextEndColorA);
    x.gradTextEndXPosition = doubleAt(textEndXPositionParam, t);
    x.gradTextEndYPosition = doubleAt(textEndYPositionParam, t);
    x.gradTextColorMidpoint = doubleAt(textGradColorMidpointParam, t);

    x.enableDropShadow = boolAt(enableDropShadowParam, t);
    x.dropShadowDirection = doubleAt(dropShadowDirectionParam, t);
    x.dropShadowDistance = doubleAt(dropShadowDistanceParam, t);
    x.dropShadowSoftness = doubleAt(dropShadowSoftnessParam, t);
    rgbaAt(dropShadowColorParam, t, x.dropShadowColorR, x.dropShadowColorG, x.dropShadowColorB,
           x.dropShadowColorA);

    x.textReveal = doubleAt(textRevealParam, t);
    x.revealType = choiceAt(revealTypeParam, t);
    x.revealTextOnly = boolAt(revealTextOnlyParam, t);
    x.enableHumanize = boolAt(enableHumanizeParam, t);
    x.humanizeDuration = intAt(humanizeDurationParam, t);
    x.typingSpeed = doubleAt(humanizeTypingSpeedParam, t);
    x.accuracy = doubleAt(humanizeAccuracyParam, t);
    x.randomSeed = intAt(randomSeedParam, t);
    x.mistakeCharset = stringAt(mistakeCharsetParam, t);
    x.typeWriter = *typeWriterSnapshot();

    x.enableTextStroke = boolAt(enableTextStrokeParam, t);
    x.strokeWidth = doubleAt(textStrokeWidthParam, t);
    rgbaAt(textStrokeColorParam, t, x.strokeR, x.strokeG, x.strokeB, x.strokeA);
    x.disableText = boolAt(disableTextParam, t);
    x.emojiFont = stringAt(emojiFontParam, t);

    x.enableTextCursor = boolAt(enableTextCursorParam, t);
    x.cursorCharacterOffset = intAt(cursorOffsetParam, t);
    int2DAt(cursorPositionOffsetParam, t, x.cursorPositionOffsetX, x.cursorPositionOffsetY);
    x.cursorBlinkRate = intAt(cursorBlinkRateParam, t);
    rgbaAt(cursorColorParam, t, x.cursorColorR, x.cursorColorG, x.cursorColorB, x.cursorColorA);
    x.cursorWidth = intAt(cursorWidthParam, t);
    x.outputAsLinear = boolAt(outputAsLinearParam, t);

    const OfxPointD projectSize = getProjectSize();
    x.projectSizeX = saturatingInt(projectSize.x);
    x.projectSizeY = saturatingInt(projectSize.y);
    x.preColorPass = false;
    return x;
}

void ParvelinOFXPlugin::setParamsFromBubbleBundle(const BubbleParamsBundle& b) {
    horizontalJustifyParam->setValue(b.horizontalJustify);
    verticalJustifyParam->setValue(b.verticalJustify);
    bubbleBGColorParam->setValue(b.bubbleBGColorR, b.bubbleBGColorG, b.bubbleBGColorB,
                                 b.bubbleBGColorA);
    disableBubbleParam->setValue(b.disableBubble);
    bubbleShapeParam->setValue(b.bubbleShape);
    bubbleSizingParam->setValue(b.bubbleSizing);
    bubbleSizeParam->setValue(b.bubbleSizeX, b.bubbleSizeY);
    bubbleExpansionParam->setValue(b.bubbleExpansion);
    individualExpansionParam->setValue(b.individualExpansion);
    topExpansionParam->setValue(b.topExpansion);
    bottomExpansionParam->setValue(b.bottomExpansion);
    leftExpansionParam->setValue(b.leftExpansion);
    rightExpansionParam->setValue(b.rightExpansion);
    cornerRadiusParam->setValue(b.cornerRadius);
    individualRoundingParam->setValue(b.individualRounding);
    topLeftRadiusParam->setValue(b.topLeftRadius);
    topRightRadiusParam->setValue(b.topRightRadius);
    bottomLeftRadiusParam->setValue(b.bottomLeftRadius);
    bottomRightRadiusParam->setValue(b.bottomRightRadius);
    borderWidthParam->setValue(b.borderWidth);
    borderColorParam->setValue(b.borderColorR, b.borderColorG, b.borderColorB, b.borderColorA);
    enableBorderGradientParam->setValue(b.borderEnableGrad);
    borderGradientTypeParam->setValue(b.borderGradientType);
    borderStartColorParam->setValue(b.borderStartColorR, b.borderStartColorG, b.borderStartColorB,
                                    b.borderStartColorA);
    borderStartXPositionParam->setValue(b.borderGradStartXPosition);
    borderStartYPositionParam->setValue(b.borderGradStartYPosition);
    borderEndColorParam->setValue(b.borderEndColorR, b.borderEndColorG, b.borderEndColorB,
                                  b.borderEndColorA);
    borderEndXPositionParam->setValue(b.borderGradEndXPosition);
    borderEndYPositionParam->setValue(b.borderGradEndYPosition);
    borderGradColorMidpointParam->setValue(b.borderGradColorMidpoint);
    isolateBorderParam->setValue(b.isolateBorder);
    enableGradientParam->setValue(b.enableGradient);
    gradientTypeParam->setValue(b.gradientType);
    gradStartColorParam->setValue(b.gradStartColorR, b.gradStartColorG, b.gradStartColorB,
                                  b.gradStartColorA);
    startXPositionParam->setValue(b.gradStartXPosition);
    startYPositionParam->setValue(b.gradStartYPosition);
    grandEndColorParam->setValue(b.gradEndColorR, b.gradEndColorG, b.gradEndColorB,
                                 b.gradEndColorA);
    endXPositionParam->setValue(b.gradEndXPosition);
    endYPositionParam->setValue(b.gradEndYPosition);
    gradColorMidpointParam->setValue(b.gradColorMidpoint);
    enableTailParam->setValue(b.enableTail);
    tailStyleParam->setValue(b.tailStyle);
    tailSideParam->setValue(b.tailSide);
    tailYScaleParam->setValue(b.tailYScale);
    tailXScaleParam->setValue(b.tailXScale);
}

void ParvelinOFXPlugin::setParamsFromTextBundle(const TextParamsBundle& x) {
    textCenterOffsetParam->setValue(x.textCenterOffsetX, x.textCenterOffsetY);
    lineSpacingParam->setValue(x.lineSpacing);
    italicsParam->setValue(x.italics);
    weightParam->setValue(x.weight);
    fontStretchParam->setValue(x.stretch);
    fontSizeParam->setValue(x.fontSize);
    alignmentParam->setValue(x.alignment);
    attrListParam->setValue(x.attrList);
    colorParam->setValue(x.textColorR, x.textColorG, x.textColorB, x.textColorA);
    underlineParam->setValue(x.underline);
    letterSpaceParam->setValue(x.letterSpace);
    enableTextGradientParam->setValue(x.enableTextGradient);
    textGradientTypeParam->setValue(x.textGradientType);
    textGradStartColorParam->setValue(x.gradTextStartColorR, x.gradTextStartColorG,
                                      x.gradTextStartColorB, x.gradTextStartColorA);
    textStartXPositionParam->setValue(x.gradTextStartXPosition);
    textStartYPositionParam->setValue(x.gradTextStartYPosition);
    textGradEndColorParam->setValue(x.gradTextEndColorR, x.gradTextEndColorG, x.gradTextEndColorB,
                                    x.gradTextEndColorA);
    textEndXPositionParam->setValue(x.gradTextEndXPosition);
    textEndYPositionParam->setValue(x.gradTextEndYPosition);
    textGradColorMidpointParam->setValue(x.gradTextColorMidpoint);
    textRevealParam->setValue(x.textReveal);
    revealTypeParam->setValue(x.revealType);
    revealTextOnlyParam->setValue(x.revealTextOnly);
    enableHumanizeParam->setValue(x.enableHumanize);
    humanizeDurationParam->setValue(x.humanizeDuration);
    humanizeTypingSpeedParam->setValue(x.typingSpeed);
    humanizeAccuracyParam->setValue(x.accuracy);
    randomSeedParam->setValue(x.randomSeed);
    mistakeCharsetParam->setValue(x.mistakeCharset);
    enableTextStrokeParam->setValue(x.enableTextStroke);
    textStrokeWidthParam->setValue(x.strokeWidth);
    textStrokeColorParam->setValue(x.strokeR, x.strokeG, x.strokeB, x.strokeA);
    enableDropShadowParam->setValue(x.enableDropShadow);
    dropShadowDirectionParam->setValue(x.dropShadowDirection);
    dropShadowDistanceParam->setValue(x.dropShadowDistance);
    dropShadowSoftnessParam->setValue(x.dropShadowSoftness);
    dropShadowColorParam->setValue(x.dropShadowColorR, x.dropShadowColorG, x.dropShadowColorB,
                                   x.dropShadowColorA);
    disableTextParam->setValue(x.disableText);
    enableTextCursorParam->setValue(x.enableTextCursor);
    cursorOffsetParam->setValue(x.cursorCharacterOffset);
    cursorPositionOffsetParam->setValue(x.cursorPositionOffsetX, x.cursorPositionOffsetY);
    cursorBlinkRateParam->setValue(x.cursorBlinkRate);
    cursorColorParam->setValue(x.cursorColorR, x.cursorColorG, x.cursorColorB, x.cursorColorA);
    cursorWidthParam->setValue(x.cursorWidth);
}
