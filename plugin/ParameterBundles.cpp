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

// Every number is written through the parameter's declared range as well, so a record from a
// preset never sets a value the reads would have to correct.
void setInt(OFX::IntParam* param, int v) {
    param->setValue(limitedInt(param->getName(), v));
}

void setChoice(OFX::ChoiceParam* param, int v) {
    param->setValue(limitedChoice(*param, v));
}

void setDouble(OFX::DoubleParam* param, double v) {
    param->setValue(limitedDouble(param->getName(), v));
}

void setInt2D(OFX::Int2DParam* param, int x, int y) {
    param->setValue(limitedInt(param->getName(), x, 0), limitedInt(param->getName(), y, 1));
}

void setRgba(OFX::RGBAParam* param, double r, double g, double b, double a) {
    const std::string& name = param->getName();
    param->setValue(limitedDouble(name, r, 0), limitedDouble(name, g, 1), limitedDouble(name, b, 2),
                    limitedDouble(name, a, 3));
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
    setChoice(horizontalJustifyParam, b.horizontalJustify);
    setChoice(verticalJustifyParam, b.verticalJustify);
    setRgba(bubbleBGColorParam, b.bubbleBGColorR, b.bubbleBGColorG, b.bubbleBGColorB,
            b.bubbleBGColorA);
    disableBubbleParam->setValue(b.disableBubble);
    setChoice(bubbleShapeParam, b.bubbleShape);
    setChoice(bubbleSizingParam, b.bubbleSizing);
    setInt2D(bubbleSizeParam, b.bubbleSizeX, b.bubbleSizeY);
    setInt(bubbleExpansionParam, b.bubbleExpansion);
    individualExpansionParam->setValue(b.individualExpansion);
    setInt(topExpansionParam, b.topExpansion);
    setInt(bottomExpansionParam, b.bottomExpansion);
    setInt(leftExpansionParam, b.leftExpansion);
    setInt(rightExpansionParam, b.rightExpansion);
    setInt(cornerRadiusParam, b.cornerRadius);
    individualRoundingParam->setValue(b.individualRounding);
    setInt(topLeftRadiusParam, b.topLeftRadius);
    setInt(topRightRadiusParam, b.topRightRadius);
    setInt(bottomLeftRadiusParam, b.bottomLeftRadius);
    setInt(bottomRightRadiusParam, b.bottomRightRadius);
    setInt(borderWidthParam, b.borderWidth);
    setRgba(borderColorParam, b.borderColorR, b.borderColorG, b.borderColorB, b.borderColorA);
    enableBorderGradientParam->setValue(b.borderEnableGrad);
    setChoice(borderGradientTypeParam, b.borderGradientType);
    setRgba(borderStartColorParam, b.borderStartColorR, b.borderStartColorG, b.borderStartColorB,
            b.borderStartColorA);
    setDouble(borderStartXPositionParam, b.borderGradStartXPosition);
    setDouble(borderStartYPositionParam, b.borderGradStartYPosition);
    setRgba(borderEndColorParam, b.borderEndColorR, b.borderEndColorG, b.borderEndColorB,
            b.borderEndColorA);
    setDouble(borderEndXPositionParam, b.borderGradEndXPosition);
    setDouble(borderEndYPositionParam, b.borderGradEndYPosition);
    setDouble(borderGradColorMidpointParam, b.borderGradColorMidpoint);
    isolateBorderParam->setValue(b.isolateBorder);
    enableGradientParam->setValue(b.enableGradient);
    setChoice(gradientTypeParam, b.gradientType);
    setRgba(gradStartColorParam, b.gradStartColorR, b.gradStartColorG, b.gradStartColorB,
            b.gradStartColorA);
    setDouble(startXPositionParam, b.gradStartXPosition);
    setDouble(startYPositionParam, b.gradStartYPosition);
    setRgba(grandEndColorParam, b.gradEndColorR, b.gradEndColorG, b.gradEndColorB, b.gradEndColorA);
    setDouble(endXPositionParam, b.gradEndXPosition);
    setDouble(endYPositionParam, b.gradEndYPosition);
    setDouble(gradColorMidpointParam, b.gradColorMidpoint);
    enableTailParam->setValue(b.enableTail);
    setChoice(tailStyleParam, b.tailStyle);
    setChoice(tailSideParam, b.tailSide);
    setDouble(tailYScaleParam, b.tailYScale);
    setDouble(tailXScaleParam, b.tailXScale);
}

void ParvelinOFXPlugin::setParamsFromTextBundle(const TextParamsBundle& x) {
    setInt2D(textCenterOffsetParam, x.textCenterOffsetX, x.textCenterOffsetY);
    setDouble(lineSpacingParam, x.lineSpacing);
    setChoice(italicsParam, x.italics);
    setChoice(weightParam, x.weight);
    setChoice(fontStretchParam, x.stretch);
    setDouble(fontSizeParam, x.fontSize);
    setChoice(alignmentParam, x.alignment);
    attrListParam->setValue(x.attrList);
    setRgba(colorParam, x.textColorR, x.textColorG, x.textColorB, x.textColorA);
    setChoice(underlineParam, x.underline);
    setDouble(letterSpaceParam, x.letterSpace);
    enableTextGradientParam->setValue(x.enableTextGradient);
    setChoice(textGradientTypeParam, x.textGradientType);
    setRgba(textGradStartColorParam, x.gradTextStartColorR, x.gradTextStartColorG,
            x.gradTextStartColorB, x.gradTextStartColorA);
    setDouble(textStartXPositionParam, x.gradTextStartXPosition);
    setDouble(textStartYPositionParam, x.gradTextStartYPosition);
    setRgba(textGradEndColorParam, x.gradTextEndColorR, x.gradTextEndColorG, x.gradTextEndColorB,
            x.gradTextEndColorA);
    setDouble(textEndXPositionParam, x.gradTextEndXPosition);
    setDouble(textEndYPositionParam, x.gradTextEndYPosition);
    setDouble(textGradColorMidpointParam, x.gradTextColorMidpoint);
    setDouble(textRevealParam, x.textReveal);
    setChoice(revealTypeParam, x.revealType);
    revealTextOnlyParam->setValue(x.revealTextOnly);
    enableHumanizeParam->setValue(x.enableHumanize);
    setInt(humanizeDurationParam, x.humanizeDuration);
    setDouble(humanizeTypingSpeedParam, x.typingSpeed);
    setDouble(humanizeAccuracyParam, x.accuracy);
    setInt(randomSeedParam, x.randomSeed);
    mistakeCharsetParam->setValue(x.mistakeCharset);
    enableTextStrokeParam->setValue(x.enableTextStroke);
    setDouble(textStrokeWidthParam, x.strokeWidth);
    setRgba(textStrokeColorParam, x.strokeR, x.strokeG, x.strokeB, x.strokeA);
    enableDropShadowParam->setValue(x.enableDropShadow);
    setDouble(dropShadowDirectionParam, x.dropShadowDirection);
    setDouble(dropShadowDistanceParam, x.dropShadowDistance);
    setDouble(dropShadowSoftnessParam, x.dropShadowSoftness);
    setRgba(dropShadowColorParam, x.dropShadowColorR, x.dropShadowColorG, x.dropShadowColorB,
            x.dropShadowColorA);
    disableTextParam->setValue(x.disableText);
    enableTextCursorParam->setValue(x.enableTextCursor);
    setInt(cursorOffsetParam, x.cursorCharacterOffset);
    setInt2D(cursorPositionOffsetParam, x.cursorPositionOffsetX, x.cursorPositionOffsetY);
    setInt(cursorBlinkRateParam, x.cursorBlinkRate);
    setRgba(cursorColorParam, x.cursorColorR, x.cursorColorG, x.cursorColorB, x.cursorColorA);
    setInt(cursorWidthParam, x.cursorWidth);
}
