// Reading the parameters at a time into the two records, and writing records back.
#include "ModuleValues.h"
#include "ParvelinOFXPlugin.h"

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba colorAt(OFX::RGBAParam* param, double time) {
    Rgba c;
    param->getValueAtTime(time, c.r, c.g, c.b, c.a);
    return c;
}

int intAt(OFX::IntParam* param, double time) {
    int v = 0;
    param->getValueAtTime(time, v);
    return v;
}

int choiceAt(OFX::ChoiceParam* param, double time) {
    int v = 0;
    param->getValueAtTime(time, v);
    return v;
}

double doubleAt(OFX::DoubleParam* param, double time) {
    double v = 0;
    param->getValueAtTime(time, v);
    return v;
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

void setColor(OFX::RGBAParam* param, double r, double g, double b, double a) {
    param->setValue(r, g, b, a);
}

} // namespace

BubbleParamsBundle ParvelinOFXPlugin::getBubbleParamsBundle(double time) {
    BubbleParamsBundle b{};
    const double t = time;
    b.time = t;
    positionParam->getValueAtTime(t, b.positionX, b.positionY);
    b.horizontalJustify = choiceAt(horizontalJustifyParam, t);
    b.verticalJustify = choiceAt(verticalJustifyParam, t);
    const Rgba bg = colorAt(bubbleBGColorParam, t);
    b.bubbleBGColorR = bg.r, b.bubbleBGColorG = bg.g, b.bubbleBGColorB = bg.b;
    b.bubbleBGColorA = bg.a;
    b.disableBubble = boolAt(disableBubbleParam, t);
    b.bubbleShape = choiceAt(bubbleShapeParam, t);
    b.bubbleSizing = choiceAt(bubbleSizingParam, t);
    bubbleSizeParam->getValueAtTime(t, b.bubbleSizeX, b.bubbleSizeY);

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
    const Rgba border = colorAt(borderColorParam, t);
    b.borderColorR = border.r, b.borderColorG = border.g, b.borderColorB = border.b;
    b.borderColorA = border.a;
    b.borderEnableGrad = boolAt(enableBorderGradientParam, t);
    b.borderGradientType = choiceAt(borderGradientTypeParam, t);
    const Rgba borderStart = colorAt(borderStartColorParam, t);
    b.borderStartColorR = borderStart.r, b.borderStartColorG = borderStart.g;
    b.borderStartColorB = borderStart.b, b.borderStartColorA = borderStart.a;
    b.borderGradStartXPosition = doubleAt(borderStartXPositionParam, t);
    b.borderGradStartYPosition = doubleAt(borderStartYPositionParam, t);
    const Rgba borderEnd = colorAt(borderEndColorParam, t);
    b.borderEndColorR = borderEnd.r, b.borderEndColorG = borderEnd.g;
    b.borderEndColorB = borderEnd.b, b.borderEndColorA = borderEnd.a;
    b.borderGradEndXPosition = doubleAt(borderEndXPositionParam, t);
    b.borderGradEndYPosition = doubleAt(borderEndYPositionParam, t);
    b.borderGradColorMidpoint = doubleAt(borderGradColorMidpointParam, t);
    b.isolateBorder = boolAt(isolateBorderParam, t);

    b.enableGradient = boolAt(enableGradientParam, t);
    b.gradientType = choiceAt(gradientTypeParam, t);
    const Rgba gradStart = colorAt(gradStartColorParam, t);
    b.gradStartColorR = gradStart.r, b.gradStartColorG = gradStart.g;
    b.gradStartColorB = gradStart.b, b.gradStartColorA = gradStart.a;
    b.gradStartXPosition = doubleAt(startXPositionParam, t);
    b.gradStartYPosition = doubleAt(startYPositionParam, t);
    const Rgba gradEnd = colorAt(grandEndColorParam, t);
    b.gradEndColorR = gradEnd.r, b.gradEndColorG = gradEnd.g;
    b.gradEndColorB = gradEnd.b, b.gradEndColorA = gradEnd.a;
    b.gradEndXPosition = doubleAt(endXPositionParam, t);
    b.gradEndYPosition = doubleAt(endYPositionParam, t);
    b.gradColorMidpoint = doubleAt(gradColorMidpointParam, t);

    b.enableTail = boolAt(enableTailParam, t);
    b.tailStyle = choiceAt(tailStyleParam, t);
    b.tailSide = choiceAt(tailSideParam, t);
    b.tailYScale = doubleAt(tailYScaleParam, t);
    b.tailXScale = doubleAt(tailXScaleParam, t);

    const OfxPointD projectSize = getProjectSize();
    b.projectSizeX = static_cast<int>(projectSize.x);
    b.projectSizeY = static_cast<int>(projectSize.y);
    createTailDeltaCells(b);
    return b;
}

TextParamsBundle ParvelinOFXPlugin::getTextParamsBundle(double time) {
    TextParamsBundle x;
    const double t = time;
    x.time = t;
    textCenterOffsetParam->getValueAtTime(t, x.textCenterOffsetX, x.textCenterOffsetY);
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
    const Rgba color = colorAt(colorParam, t);
    x.textColorR = color.r, x.textColorG = color.g, x.textColorB = color.b;
    x.textColorA = color.a;
    x.underline = choiceAt(underlineParam, t);
    x.letterSpace = doubleAt(letterSpaceParam, t);

    x.enableTextGradient = boolAt(enableTextGradientParam, t);
    x.textGradientType = choiceAt(textGradientTypeParam, t);
    const Rgba gradStart = colorAt(textGradStartColorParam, t);
    x.gradTextStartColorR = gradStart.r, x.gradTextStartColorG = gradStart.g;
    x.gradTextStartColorB = gradStart.b, x.gradTextStartColorA = gradStart.a;
    x.gradTextStartXPosition = doubleAt(textStartXPositionParam, t);
    x.gradTextStartYPosition = doubleAt(textStartYPositionParam, t);
    const Rgba gradEnd = colorAt(textGradEndColorParam, t);
    x.gradTextEndColorR = gradEnd.r, x.gradTextEndColorG = gradEnd.g;
    x.gradTextEndColorB = gradEnd.b, x.gradTextEndColorA = gradEnd.a;
    x.gradTextEndXPosition = doubleAt(textEndXPositionParam, t);
    x.gradTextEndYPosition = doubleAt(textEndYPositionParam, t);
    x.gradTextColorMidpoint = doubleAt(textGradColorMidpointParam, t);

    x.enableDropShadow = boolAt(enableDropShadowParam, t);
    x.dropShadowDirection = doubleAt(dropShadowDirectionParam, t);
    x.dropShadowDistance = doubleAt(dropShadowDistanceParam, t);
    x.dropShadowSoftness = doubleAt(dropShadowSoftnessParam, t);
    const Rgba shadow = colorAt(dropShadowColorParam, t);
    x.dropShadowColorR = shadow.r, x.dropShadowColorG = shadow.g, x.dropShadowColorB = shadow.b;
    x.dropShadowColorA = shadow.a;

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
    const Rgba stroke = colorAt(textStrokeColorParam, t);
    x.strokeR = stroke.r, x.strokeG = stroke.g, x.strokeB = stroke.b, x.strokeA = stroke.a;
    x.disableText = boolAt(disableTextParam, t);
    x.emojiFont = stringAt(emojiFontParam, t);

    x.enableTextCursor = boolAt(enableTextCursorParam, t);
    x.cursorCharacterOffset = intAt(cursorOffsetParam, t);
    cursorPositionOffsetParam->getValueAtTime(t, x.cursorPositionOffsetX, x.cursorPositionOffsetY);
    x.cursorBlinkRate = intAt(cursorBlinkRateParam, t);
    const Rgba cursor = colorAt(cursorColorParam, t);
    x.cursorColorR = cursor.r, x.cursorColorG = cursor.g, x.cursorColorB = cursor.b;
    x.cursorColorA = cursor.a;
    x.cursorWidth = intAt(cursorWidthParam, t);
    x.outputAsLinear = boolAt(outputAsLinearParam, t);

    const OfxPointD projectSize = getProjectSize();
    x.projectSizeX = static_cast<int>(projectSize.x);
    x.projectSizeY = static_cast<int>(projectSize.y);
    x.preColorPass = false;
    return x;
}

void ParvelinOFXPlugin::setParamsFromBubbleBundle(const BubbleParamsBundle& b) {
    horizontalJustifyParam->setValue(b.horizontalJustify);
    verticalJustifyParam->setValue(b.verticalJustify);
    setColor(bubbleBGColorParam, b.bubbleBGColorR, b.bubbleBGColorG, b.bubbleBGColorB,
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
    setColor(borderColorParam, b.borderColorR, b.borderColorG, b.borderColorB, b.borderColorA);
    enableBorderGradientParam->setValue(b.borderEnableGrad);
    borderGradientTypeParam->setValue(b.borderGradientType);
    setColor(borderStartColorParam, b.borderStartColorR, b.borderStartColorG, b.borderStartColorB,
             b.borderStartColorA);
    borderStartXPositionParam->setValue(b.borderGradStartXPosition);
    borderStartYPositionParam->setValue(b.borderGradStartYPosition);
    setColor(borderEndColorParam, b.borderEndColorR, b.borderEndColorG, b.borderEndColorB,
             b.borderEndColorA);
    borderEndXPositionParam->setValue(b.borderGradEndXPosition);
    borderEndYPositionParam->setValue(b.borderGradEndYPosition);
    borderGradColorMidpointParam->setValue(b.borderGradColorMidpoint);
    isolateBorderParam->setValue(b.isolateBorder);
    enableGradientParam->setValue(b.enableGradient);
    gradientTypeParam->setValue(b.gradientType);
    setColor(gradStartColorParam, b.gradStartColorR, b.gradStartColorG, b.gradStartColorB,
             b.gradStartColorA);
    startXPositionParam->setValue(b.gradStartXPosition);
    startYPositionParam->setValue(b.gradStartYPosition);
    setColor(grandEndColorParam, b.gradEndColorR, b.gradEndColorG, b.gradEndColorB,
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
    setColor(colorParam, x.textColorR, x.textColorG, x.textColorB, x.textColorA);
    underlineParam->setValue(x.underline);
    letterSpaceParam->setValue(x.letterSpace);
    enableTextGradientParam->setValue(x.enableTextGradient);
    textGradientTypeParam->setValue(x.textGradientType);
    setColor(textGradStartColorParam, x.gradTextStartColorR, x.gradTextStartColorG,
             x.gradTextStartColorB, x.gradTextStartColorA);
    textStartXPositionParam->setValue(x.gradTextStartXPosition);
    textStartYPositionParam->setValue(x.gradTextStartYPosition);
    setColor(textGradEndColorParam, x.gradTextEndColorR, x.gradTextEndColorG, x.gradTextEndColorB,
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
    setColor(textStrokeColorParam, x.strokeR, x.strokeG, x.strokeB, x.strokeA);
    enableDropShadowParam->setValue(x.enableDropShadow);
    dropShadowDirectionParam->setValue(x.dropShadowDirection);
    dropShadowDistanceParam->setValue(x.dropShadowDistance);
    dropShadowSoftnessParam->setValue(x.dropShadowSoftness);
    setColor(dropShadowColorParam, x.dropShadowColorR, x.dropShadowColorG, x.dropShadowColorB,
             x.dropShadowColorA);
    disableTextParam->setValue(x.disableText);
    enableTextCursorParam->setValue(x.enableTextCursor);
    cursorOffsetParam->setValue(x.cursorCharacterOffset);
    cursorPositionOffsetParam->setValue(x.cursorPositionOffsetX, x.cursorPositionOffsetY);
    cursorBlinkRateParam->setValue(x.cursorBlinkRate);
    setColor(cursorColorParam, x.cursorColorR, x.cursorColorG, x.cursorColorB, x.cursorColorA);
    cursorWidthParam->setValue(x.cursorWidth);
}
