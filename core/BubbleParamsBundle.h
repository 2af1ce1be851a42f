#pragma once

#include <memory>

// Every bubble setting of one effect instance at one frame time. A plain record whose members
// start at zero, false and null: copies share the four tail-delta cells, through which the tail
// geometry reports the room a tail adds.
struct BubbleParamsBundle {
    double time = 0;
    int positionX = 0, positionY = 0;
    int horizontalJustify = 0;
    int verticalJustify = 0;
    double bubbleBGColorR = 0, bubbleBGColorG = 0, bubbleBGColorB = 0, bubbleBGColorA = 0;
    int bubbleShape = 0;
    int bubbleSizing = 0;
    int bubbleSizeX = 0, bubbleSizeY = 0;
    int bubbleExpansion = 0;
    bool individualExpansion = false;
    int topExpansion = 0, bottomExpansion = 0, leftExpansion = 0, rightExpansion = 0;
    int cornerRadius = 0;
    bool individualRounding = false;
    int topLeftRadius = 0, topRightRadius = 0, bottomLeftRadius = 0, bottomRightRadius = 0;
    int borderWidth = 0;
    double borderColorR = 0, borderColorG = 0, borderColorB = 0, borderColorA = 0;
    bool borderEnableGrad = false;
    int borderGradientType = 0;
    double borderStartColorR = 0, borderStartColorG = 0, borderStartColorB = 0,
           borderStartColorA = 0;
    double borderGradStartXPosition = 0, borderGradStartYPosition = 0;
    double borderEndColorR = 0, borderEndColorG = 0, borderEndColorB = 0, borderEndColorA = 0;
    double borderGradEndXPosition = 0, borderGradEndYPosition = 0;
    double borderGradColorMidpoint = 0;
    bool isolateBorder = false;
    bool enableGradient = false;
    int gradientType = 0;
    double gradStartColorR = 0, gradStartColorG = 0, gradStartColorB = 0, gradStartColorA = 0;
    double gradStartXPosition = 0, gradStartYPosition = 0;
    double gradEndColorR = 0, gradEndColorG = 0, gradEndColorB = 0, gradEndColorA = 0;
    double gradEndXPosition = 0, gradEndYPosition = 0;
    double gradColorMidpoint = 0;
    bool enableTail = false;
    int tailStyle = 0;
    int tailSide = 0;
    double tailYScale = 0, tailXScale = 0;
    bool disableBubble = false;
    int projectSizeX = 0, projectSizeY = 0;
    int* tailDeltaLeft = nullptr;
    int* tailDeltaRight = nullptr;
    int* tailDeltaBottom = nullptr;
    int* tailDeltaTop = nullptr;
    // Owns the four cells above; every copy holds it, so the cells live as long as any copy.
    std::shared_ptr<int[]> tailDeltaCells;
};

// Creates the four tail-delta cells of a record, each starting at 0, and points the record's
// four cell members at them.
void createTailDeltaCells(BubbleParamsBundle& bundle);
