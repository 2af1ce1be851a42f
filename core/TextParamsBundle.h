#pragma once

#include "typewriter.h"

#include <pango/pango.h>

#include <string>

// Every text setting of one effect instance at one frame time. Strings and the TypeWriter are
// copied deeply; the font-family array is shared and owned by no record: whoever lists the
// families keeps the array and its font map alive for the rest of the process.
struct TextParamsBundle {
    TextParamsBundle();
    TextParamsBundle(const TextParamsBundle&) = default;
    TextParamsBundle& operator=(const TextParamsBundle&) = default;
    ~TextParamsBundle() = default;

    double time = 0;
    int textCenterOffsetX = 0, textCenterOffsetY = 0;
    int alignment = 0;
    double lineSpacing = 0;
    std::string textMessage;
    PangoFontFamily** fontFamilies = nullptr;
    int fontFamilyCount = 0;
    int fontFamily = 0;
    std::string attrList;
    std::string fontFace;
    int italics = 0;
    int weight = 0;
    int stretch = 0;
    double fontSize = 0;
    double textColorR = 0, textColorG = 0, textColorB = 0, textColorA = 0;
    int underline = 0;
    double letterSpace = 0;
    bool enableTextGradient = false;
    int textGradientType = 0;
    double gradTextStartColorR = 0, gradTextStartColorG = 0, gradTextStartColorB = 0,
           gradTextStartColorA = 0;
    double gradTextStartXPosition = 0, gradTextStartYPosition = 0;
    double gradTextEndColorR = 0, gradTextEndColorG = 0, gradTextEndColorB = 0,
           gradTextEndColorA = 0;
    double gradTextEndXPosition = 0, gradTextEndYPosition = 0;
    double gradTextColorMidpoint = 0;
    bool enableDropShadow = false;
    double dropShadowDirection = 0;
    double dropShadowDistance = 0;
    double dropShadowSoftness = 0;
    double dropShadowColorR = 0, dropShadowColorG = 0, dropShadowColorB = 0, dropShadowColorA = 0;
    double textReveal = 0;
    int revealType = 0;
    bool revealTextOnly = false;
    bool enableHumanize = false;
    int humanizeDuration = 0;
    double typingSpeed = 0;
    double accuracy = 0;
    int randomSeed = 0;
    std::string mistakeCharset;
    TypeWriter typeWriter;
    bool enableTextStroke = false;
    double strokeWidth = 0;
    double strokeR = 0, strokeG = 0, strokeB = 0, strokeA = 0;
    bool disableText = false;
    std::string emojiFont;
    bool enableTextCursor = false;
    int cursorCharacterOffset = 0;
    int cursorPositionOffsetX = 0, cursorPositionOffsetY = 0;
    int cursorBlinkRate = 0;
    double cursorColorR = 0, cursorColorG = 0, cursorColorB = 0, cursorColorA = 0;
    int cursorWidth = 0;
    bool outputAsLinear = false;
    int projectSizeX = 0, projectSizeY = 0;
    bool preColorPass = false;
};
