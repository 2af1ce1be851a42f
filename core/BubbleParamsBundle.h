#pragma once

#include <memory>

// Every bubble setting of one effect instance at one frame time. A plain record: copies share
// the four tail-delta cells, through which the tail geometry reports the room a tail adds.
struct BubbleParamsBundle {
    double time;
    int positionX, positionY;
    int horizontalJustify;
    int verticalJustify;
    double bubbleBGColorR, bubbleBGColorG, bubbleBGColorB, bubbleBGColorA;
    int bubbleShape;
    int bubbleSizing;
    int bubbleSizeX, bubbleSizeY;
    int bubbleExpansion;
    bool individualExpansion;
    int topExpansion, bottomExpansion, leftExpansion, rightExpansion;
    int cornerRadius;
    bool individualRounding;
    int topLeftRadius, topRightRadius, bottomLeftRadius, bottomRightRadius;
    int borderWidth;
    double borderColorR, borderColorG, borderColorB, borderColorA;
    bool borderEnableGrad;
    int borderGradientType;
    double borderStartColorR, borderStartColorG, borderStartColorB, borderStartColorA;
    double borderGradStartXPosition, borderGradStartYPosition;
    double borderEndColorR, borderEndColorG, borderEndColorB, borderEndColorA;
    double borderGradEndXPosition, borderGradEndYPosition;
    double borderGradColorMidpoint;
    bool isolateBorder;
    bool enableGradient;
    int gradientType;
    double gradStartColorR, gradStartColorG, gradStartColorB, gradStartColorA;
    double gradStartXPosition, gradStartYPosition;
    double gradEndColorR, gradEndColorG, gradEndColorB, gradEndColorA;
    double gradEndXPosition, gradEndYPosition;
    double gradColorMidpoint;
    bool enableTail;
    int tailStyle;
    int tailSide;
    double tailYScale, tailXScale;
    bool disableBubble;
    int projectSizeX, projectSizeY;
    int* tailDeltaLeft;
    int* tailDeltaRight;
    int* tailDeltaBottom;
    int* tailDeltaTop;
    // Owns the four cells above; every copy holds it, so the cells live as long as any copy.
    std::shared_ptr<int[]> tailDeltaCells;
};

// Creates the four tail-delta cells of a record, each starting at 0, and points the record's
// four cell members at them.
void createTailDeltaCells(BubbleParamsBundle& bundle);
