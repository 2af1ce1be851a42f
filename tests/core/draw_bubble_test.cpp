#include "draw-bubble.h"
#include "layer-surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A bubble record with an opaque red border and an opaque blue fill, square corners, no tail.
BubbleParamsBundle plainBubble() {
    BubbleParamsBundle bubble{};
    createTailDeltaCells(bubble);
    bubble.borderColorR = 1.0;
    bubble.borderColorA = 1.0;
    bubble.bubbleBGColorB = 1.0;
    bubble.bubbleBGColorA = 1.0;
    bubble.tailXScale = 1.0;
    bubble.tailYScale = 1.0;
    bubble.gradColorMidpoint = 1.0;
    bubble.borderGradColorMidpoint = 1.0;
    return bubble;
}

struct Pixel {
    float r, g, b, a;
};

// Draws the bubble on a layer surface of W x H and keeps a float copy of its pixels.
class DrawnBubble {
public:
    DrawnBubble(int width, int height, const BubbleParamsBundle& bubble)
        : width_(width), height_(height), image_(width, height) {
        cairo_surface_t* surface = createLayerSurface(width, height);
        cairo_t* context = cairo_create(surface);
        drawBubble(context, width, height, bubble);
        operatorAfter = cairo_get_operator(context);
        pathEmptyAfter = !cairo_has_current_point(context);
        cairo_destroy(context);
        LayerPixels layer(surface);
        const FloatImageView from = layer.view();
        const FloatImageView to = image_.view();
        for (int y = 0; y < height; ++y) {
            std::copy(from.row(y), from.row(y) + 4 * width, to.row(y));
        }
        cairo_surface_destroy(surface);
    }

    // Pixel whose centre is (x + 0.5, y + 0.5) in the drawing space.
    Pixel at(int x, int y) {
        const float* p = image_.view().pixel(x, y);
        return Pixel{p[0], p[1], p[2], p[3]};
    }
    bool isBorder(int x, int y) { return near(at(x, y), {1, 0, 0, 1}); }
    bool isFill(int x, int y) { return near(at(x, y), {0, 0, 1, 1}); }
    bool isClear(int x, int y) { return at(x, y).a == 0.0f; }

    static bool near(const Pixel& p, const Pixel& q, float tolerance = 0.02f) {
        return std::fabs(p.r - q.r) <= tolerance && std::fabs(p.g - q.g) <= tolerance &&
               std::fabs(p.b - q.b) <= tolerance && std::fabs(p.a - q.a) <= tolerance;
    }

    cairo_operator_t operatorAfter;
    bool pathEmptyAfter;

private:
    int width_, height_;
    FloatImage image_;
};

TEST(DrawBubble, OutlineInsetByTheBorderKeepsTheOuterHalfOfTheLine) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.borderWidth = 6;
    DrawnBubble drawn(212, 112, bubble);
    // Outline x 6..206, y 6..106; the line is 6 wide, its outer 3 pixels remain.
    for (int y : {10, 56, 100}) {
        for (int x : {0, 1, 2, 209, 210, 211}) {
            EXPECT_TRUE(drawn.isClear(x, y)) << x << "," << y;
        }
        for (int x : {3, 4, 5, 206, 207, 208}) {
            EXPECT_TRUE(drawn.isBorder(x, y)) << x << "," << y;
        }
        for (int x : {6, 100, 205}) {
            EXPECT_TRUE(drawn.isFill(x, y)) << x << "," << y;
        }
    }
    for (int y : {3, 5, 106, 108}) {
        EXPECT_TRUE(drawn.isBorder(100, y)) << y;
    }
    EXPECT_TRUE(drawn.isClear(100, 2));
    EXPECT_TRUE(drawn.isClear(100, 109));
    EXPECT_TRUE(drawn.isFill(100, 6));
    EXPECT_TRUE(drawn.isFill(100, 105));
    EXPECT_EQ(drawn.operatorAfter, CAIRO_OPERATOR_SOURCE);
    EXPECT_TRUE(drawn.pathEmptyAfter);
}

TEST(DrawBubble, FixedSizingInsetsByHalfTheBorder) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.bubbleSizing = 1;
    bubble.borderWidth = 7;
    DrawnBubble drawn(100, 50, bubble);
    EXPECT_TRUE(drawn.isBorder(0, 25));
    EXPECT_TRUE(drawn.isBorder(2, 25));
    EXPECT_TRUE(drawn.isFill(3, 25));
    EXPECT_TRUE(drawn.isFill(96, 25));
    EXPECT_TRUE(drawn.isBorder(97, 25));
    EXPECT_TRUE(drawn.isBorder(50, 2));
    EXPECT_TRUE(drawn.isFill(50, 3));
}

TEST(DrawBubble, CircleCentreAndRadius) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.bubbleShape = 1;
    bubble.bubbleSizing = 1;
    bubble.borderWidth = 4;
    DrawnBubble drawn(300, 200, bubble);
    // Centre (150, 100), radius 148; the full 4-pixel line leaves a ring from 148 to 150.
    EXPECT_TRUE(drawn.isBorder(0, 99));
    EXPECT_TRUE(drawn.isBorder(1, 100));
    EXPECT_TRUE(drawn.isFill(2, 100));
    EXPECT_TRUE(drawn.isBorder(298, 100));
    EXPECT_TRUE(drawn.isBorder(299, 99));
    EXPECT_TRUE(drawn.isFill(297, 100));
    EXPECT_TRUE(drawn.isFill(150, 0));
    EXPECT_TRUE(drawn.isFill(150, 199));
    // Corners lie outside the circle.
    EXPECT_TRUE(drawn.isClear(5, 5));
    EXPECT_TRUE(drawn.isClear(294, 194));
}

TEST(DrawBubble, IsolatedBorderClearsTheInside) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.borderWidth = 4;
    bubble.isolateBorder = true;
    bubble.topLeftRadius = bubble.topRightRadius = 10;
    bubble.bottomLeftRadius = bubble.bottomRightRadius = 10;
    DrawnBubble drawn(100, 60, bubble);
    for (int x : {4, 20, 50, 95}) {
        for (int y : {4, 30, 55}) {
            EXPECT_TRUE(drawn.isClear(x, y)) << x << "," << y;
        }
    }
    for (int x : {2, 3, 96, 97}) {
        EXPECT_TRUE(drawn.isBorder(x, 30)) << x;
    }
    EXPECT_TRUE(drawn.isBorder(50, 2));
    EXPECT_TRUE(drawn.isBorder(50, 57));
    EXPECT_TRUE(drawn.isClear(1, 30));
    EXPECT_TRUE(drawn.isClear(50, 58));
}

TEST(DrawBubble, EnableTailWithFixedSizingDrawsNoTail) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.bubbleSizing = 1;
    bubble.enableTail = true;
    DrawnBubble drawn(80, 40, bubble);
    for (int x : {0, 40, 79}) {
        for (int y : {0, 20, 39}) {
            EXPECT_TRUE(drawn.isFill(x, y)) << x << "," << y;
        }
    }
}

// The points of the move-to and line-to elements of a path, in order.
std::vector<std::pair<double, double>> straightPoints(cairo_t* context) {
    std::vector<std::pair<double, double>> points;
    cairo_path_t* path = cairo_copy_path(context);
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& header = path->data[i];
        if (header.header.type == CAIRO_PATH_MOVE_TO || header.header.type == CAIRO_PATH_LINE_TO) {
            points.emplace_back(path->data[i + 1].point.x, path->data[i + 1].point.y);
        }
    }
    cairo_path_destroy(path);
    return points;
}

struct CornerCase {
    int topLeft, bottomLeft, topRight, bottomRight; // radii asked for
    int fitted[4];                                  // the same corners after fitting
};

// Along the diagonal into a corner of radius r, the pixel i steps in is covered when its
// centre lies inside the arc: i >= r (1 - 1/sqrt 2) - 0.5.
void expectCornerRadius(DrawnBubble& drawn, int corner, int radius, int width, int height,
                        const std::string& name) {
    const double edge = radius * (1.0 - 1.0 / std::sqrt(2.0)) - 0.5;
    const int inside = static_cast<int>(std::ceil(edge + 1.5));
    const int outside = static_cast<int>(std::floor(edge - 1.5));
    auto probe = [&](int i) {
        const int x = (corner == 0 || corner == 1) ? i : width - 1 - i;
        const int y = (corner == 1 || corner == 2) ? i : height - 1 - i;
        return drawn.at(x, y).a;
    };
    const char* names[] = {"top left", "bottom left", "bottom right", "top right"};
    EXPECT_GT(probe(inside), 0.9f) << name << " " << names[corner] << " r " << radius;
    if (outside >= 0) {
        EXPECT_LT(probe(outside), 0.1f) << name << " " << names[corner] << " r " << radius;
    }
}

TEST(DrawRoundedRectangle, FitsEachSidesCornerPairToTheRectangle) {
    // 200 x 60 with no border: the limit is 30. Fitted order: top left, bottom left, bottom
    // right, top right.
    const CornerCase cases[] = {
        {40, 30, 0, 0, {30, 30, 0, 0}},     // both at least 30: both become 30
        {40, 10, 0, 0, {40, 10, 0, 0}},     // top left becomes min(40, 60 - 10)
        {55, 10, 0, 0, {50, 10, 0, 0}},     // top left becomes min(55, 60 - 10)
        {20, 20, 0, 0, {20, 20, 0, 0}},     // both below the limit: unchanged
        {10, 15, 0, 0, {10, 15, 0, 0}},     // sum within the limit: unchanged
        {0, 0, 45, 30, {0, 0, 30, 30}},     // the right pair is fitted the same way
        {0, 0, 8, 56, {0, 0, 52, 8}},       //
        {40, 10, 20, 20, {40, 10, 20, 20}}, // pairs are fitted on their own
    };
    for (const CornerCase& c : cases) {
        BubbleParamsBundle bubble = plainBubble();
        bubble.topLeftRadius = c.topLeft;
        bubble.bottomLeftRadius = c.bottomLeft;
        bubble.topRightRadius = c.topRight;
        bubble.bottomRightRadius = c.bottomRight;
        DrawnBubble drawn(200, 60, bubble);
        const std::string name = std::to_string(c.topLeft) + "/" + std::to_string(c.bottomLeft) +
                                 "/" + std::to_string(c.bottomRight) + "/" +
                                 std::to_string(c.topRight);
        for (int corner = 0; corner < 4; ++corner) {
            expectCornerRadius(drawn, corner, c.fitted[corner], 200, 60, name);
        }
    }
    EXPECT_EQ(maxCornerRadiusFromLeeway(30, 40, 20), 40);
    EXPECT_EQ(maxCornerRadiusFromLeeway(30, 70, 20), 50);
}

TEST(DrawRoundedRectangle, TriangleTailTipOnTheBottomLeft) {
    // h 81, tailYScale 1, B 6: t = 24.3, the rectangle starts at y = 30, the tip at 30 - t.
    BubbleParamsBundle bubble = plainBubble();
    bubble.borderWidth = 6;
    bubble.enableTail = true;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* context = cairo_create(surface);
    drawRoundedRectangle(context, 200, 81, bubble);
    const auto points = straightPoints(context);
    ASSERT_GE(points.size(), 2u);
    // Cairo keeps path points in 24.8 fixed point.
    const double fixedStep = 1.0 / 256;
    EXPECT_NEAR(points[0].first, 6.0, fixedStep);
    EXPECT_NEAR(points[0].second, 30 - 81 * 0.3, fixedStep);
    EXPECT_NEAR(points[1].first, 6.0 + 200 * 0.1, fixedStep);
    EXPECT_NEAR(points[1].second, 30.0, fixedStep);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

struct TailCase {
    int style, side;
    int deltaLeft, deltaRight, deltaBottom, deltaTop; // the room measuring reserves
};

// Every tail lies inside its surface and sticks out of the rectangle on its own side; the
// filled tail reaches beyond the rectangle there.
TEST(DrawBubble, EachTailStaysInsideTheSurfaceOnItsSide) {
    const int w = 200, h = 100, b = 4, r = 20;
    const int k = static_cast<int>(r * 0.7071067811865476);
    const int t = static_cast<int>(h * 0.3);
    const TailCase cases[] = {
        {0, 0, 0, 0, t, 0}, {0, 1, 0, 0, t, 0}, {0, 2, 0, 0, 0, t}, {0, 3, 0, 0, 0, t},
        {1, 0, k, 0, 0, 0}, {1, 1, 0, k, 0, 0}, {1, 2, 0, k, 0, 0}, {1, 3, k, 0, 0, 0},
    };
    for (const TailCase& c : cases) {
        BubbleParamsBundle bubble = plainBubble();
        bubble.borderWidth = b;
        bubble.borderColorA = 0.0; // the fill alone shows the outline
        bubble.enableTail = true;
        bubble.tailStyle = c.style;
        bubble.tailSide = c.side;
        bubble.topLeftRadius = bubble.topRightRadius = r;
        bubble.bottomLeftRadius = bubble.bottomRightRadius = r;
        *bubble.tailDeltaLeft = c.deltaLeft;
        *bubble.tailDeltaRight = c.deltaRight;
        *bubble.tailDeltaBottom = c.deltaBottom;
        *bubble.tailDeltaTop = c.deltaTop;
        const int W = w + 2 * b + c.deltaLeft + c.deltaRight;
        const int H = h + 2 * b + c.deltaBottom + c.deltaTop;

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
        cairo_t* context = cairo_create(surface);
        drawRoundedRectangle(context, w, h, bubble);
        double x1, y1, x2, y2;
        cairo_path_extents(context, &x1, &y1, &x2, &y2);
        cairo_destroy(context);
        cairo_surface_destroy(surface);
        const std::string name =
            "style " + std::to_string(c.style) + " side " + std::to_string(c.side);
        EXPECT_GE(x1, 0.0) << name;
        EXPECT_GE(y1, 0.0) << name;
        EXPECT_LE(x2, W) << name;
        EXPECT_LE(y2, H) << name;
        // The rectangle itself spans x0..x0 + w, y0..y0 + h.
        const int x0 = b + c.deltaLeft, y0 = b + c.deltaBottom;
        const double beyond = 2.0;
        switch (c.side) {
        case 0:
            EXPECT_TRUE(c.style == 0 ? y1 < y0 - beyond : x1 < x0 - beyond) << name;
            break;
        case 1:
            EXPECT_TRUE(c.style == 0 ? y1 < y0 - beyond : x2 > x0 + w + beyond) << name;
            break;
        case 2:
            EXPECT_TRUE(c.style == 0 ? y2 > y0 + h + beyond : x2 > x0 + w + beyond) << name;
            break;
        case 3:
            EXPECT_TRUE(c.style == 0 ? y2 > y0 + h + beyond : x1 < x0 - beyond) << name;
            break;
        }

        DrawnBubble drawn(W, H, bubble);
        EXPECT_TRUE(drawn.isFill(W / 2, H / 2)) << name;
    }
}

TEST(DrawBubble, TriangleTailsAreFilledBetweenTipAndRectangle) {
    const int w = 200, h = 100, b = 4;
    const int t = 30, s = 20;
    struct Probe {
        int side;
        int insideX, insideY, outsideX, outsideY;
    };
    // Sides 0 and 1: the rectangle is raised by t, the tip t below it at the left or right edge.
    // Sides 2 and 3: the tip lies t above the rectangle.
    const Probe probes[] = {
        {0, b + s / 4, b + t - t / 4, b + s - 2, b + 2},
        {1, b + w - s / 4, b + t - t / 4, b + w - s + 2, b + 2},
        {2, b + w - s / 4, b + h + t / 4, b + w - s + 2, b + h + t - 2},
        {3, b + s / 4, b + h + t / 4, b + s - 2, b + h + t - 2},
    };
    for (const Probe& p : probes) {
        BubbleParamsBundle bubble = plainBubble();
        bubble.borderWidth = b;
        bubble.borderColorA = 0.0;
        bubble.enableTail = true;
        bubble.tailSide = p.side;
        (p.side < 2 ? *bubble.tailDeltaBottom : *bubble.tailDeltaTop) = t;
        DrawnBubble drawn(w + 2 * b, h + 2 * b + t, bubble);
        EXPECT_TRUE(drawn.isFill(p.insideX, p.insideY)) << p.side;
        EXPECT_TRUE(drawn.isClear(p.outsideX, p.outsideY)) << p.side;
    }
}

// A 200 x 100 bubble outline with corner radii 30 and a wavey tail: its extents, the area its
// flattened path encloses, and sums over the points of its path (ends and curve control points),
// plain and weighted by their order, which every arc's centre, radius and angles move.
struct Outline {
    double x1, y1, x2, y2, area, sumX, sumY, orderedSumX, orderedSumY;
};

Outline waveyOutline(int side, double xScale, double yScale) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.enableTail = true;
    bubble.tailStyle = 1;
    bubble.tailSide = side;
    bubble.tailXScale = xScale;
    bubble.tailYScale = yScale;
    bubble.topLeftRadius = bubble.topRightRadius = 30;
    bubble.bottomLeftRadius = bubble.bottomRightRadius = 30;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* context = cairo_create(surface);
    drawRoundedRectangle(context, 200, 100, bubble);
    Outline o{};
    cairo_path_extents(context, &o.x1, &o.y1, &o.x2, &o.y2);

    cairo_path_t* path = cairo_copy_path(context);
    int order = 0;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        for (int j = 1; j < path->data[i].header.length; ++j) {
            const cairo_path_data_t& point = path->data[i + j];
            ++order;
            o.sumX += point.point.x;
            o.sumY += point.point.y;
            o.orderedSumX += order * point.point.x;
            o.orderedSumY += order * point.point.y;
        }
    }
    cairo_path_destroy(path);

    cairo_path_t* flat = cairo_copy_path_flat(context);
    double twiceArea = 0, px = 0, py = 0, sx = 0, sy = 0;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t& d = flat->data[i];
        double x = sx, y = sy;
        if (d.header.type != CAIRO_PATH_CLOSE_PATH) {
            x = flat->data[i + 1].point.x;
            y = flat->data[i + 1].point.y;
        }
        if (d.header.type == CAIRO_PATH_MOVE_TO) {
            sx = x;
            sy = y;
        } else {
            twiceArea += px * y - x * py;
        }
        px = x;
        py = y;
    }
    o.area = std::fabs(twiceArea) / 2;
    cairo_path_destroy(flat);
    cairo_destroy(context);
    cairo_surface_destroy(surface);
    return o;
}

TEST(DrawBubble, WaveyTailOutlineOfEverySide) {
    // The rounded rectangle alone encloses 19227 square units; each tail adds its curl.
    const struct {
        int side;
        Outline expected;
    } cases[] = {
        {0, {9.9, 0.0, 221.0, 100.0, 19384.3, 2165.715, 849.262, 33706.969, 16121.664}},
        {1, {0.0, 0.0, 210.0, 100.0, 19379.2, 3172.934, 849.359, 39900.418, 16254.977}},
        {2, {0.0, 0.0, 210.6, 100.0, 19402.3, 3174.719, 1609.727, 39447.906, 25776.602}},
        {3, {11.5, 0.0, 221.0, 100.0, 19385.8, 2154.129, 1611.324, 20779.070, 25817.605}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const Outline o = waveyOutline(c.side, 1, 1);
        EXPECT_NEAR(o.x1, c.expected.x1, 0.1);
        EXPECT_NEAR(o.y1, c.expected.y1, 0.1);
        EXPECT_NEAR(o.x2, c.expected.x2, 0.1);
        EXPECT_NEAR(o.y2, c.expected.y2, 0.1);
        EXPECT_NEAR(o.area, c.expected.area, 0.5);
        EXPECT_NEAR(o.sumX, c.expected.sumX, 0.05);
        EXPECT_NEAR(o.sumY, c.expected.sumY, 0.05);
        EXPECT_NEAR(o.orderedSumX, c.expected.orderedSumX, 0.05);
        EXPECT_NEAR(o.orderedSumY, c.expected.orderedSumY, 0.05);
    }
    // Only the top-left tail follows the scales.
    EXPECT_GT(std::fabs(waveyOutline(3, 2, 3).sumY - waveyOutline(3, 1, 1).sumY), 1.0);
}

Pixel pixelAt(int width, int height, const BubbleParamsBundle& bubble, int x, int y) {
    DrawnBubble drawn(width, height, bubble);
    return drawn.at(x, y);
}

TEST(DrawBubble, LinearFillGradientRunsFromEndColourToStartColour) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.enableGradient = true;
    bubble.gradStartColorR = 1.0;
    bubble.gradStartColorA = 1.0;
    bubble.gradEndColorG = 1.0;
    bubble.gradEndColorA = 1.0;
    bubble.gradStartXPosition = 0;
    bubble.gradStartYPosition = 50;
    bubble.gradEndXPosition = 100;
    bubble.gradEndYPosition = 50;
    DrawnBubble drawn(200, 20, bubble);
    EXPECT_TRUE(DrawnBubble::near(drawn.at(0, 10), {0, 1, 0, 1}, 0.01f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(199, 10), {1, 0, 0, 1}, 0.01f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(99, 10), {0.5f, 0.5f, 0, 1}, 0.01f));

    // With the midpoint at 0.5 the start colour is reached half way and kept to the end.
    bubble.gradColorMidpoint = 0.5;
    EXPECT_TRUE(DrawnBubble::near(pixelAt(200, 20, bubble, 49, 10), {0.5f, 0.5f, 0, 1}, 0.01f));
    EXPECT_TRUE(DrawnBubble::near(pixelAt(200, 20, bubble, 150, 10), {1, 0, 0, 1}, 0.01f));
}

TEST(DrawBubble, RadialFillGradientReachesTheEndPoint) {
    // From (50, 0) to (50, 100) percent of 400 x 100: centre (200, 0), outer radius 100.
    BubbleParamsBundle bubble = plainBubble();
    bubble.enableGradient = true;
    bubble.gradientType = 1;
    bubble.gradStartColorR = 1.0;
    bubble.gradStartColorA = 1.0;
    bubble.gradEndColorB = 1.0;
    bubble.gradEndColorA = 1.0;
    bubble.gradStartXPosition = 50;
    bubble.gradStartYPosition = 0;
    bubble.gradEndXPosition = 50;
    bubble.gradEndYPosition = 100;
    DrawnBubble drawn(400, 100, bubble);
    EXPECT_TRUE(DrawnBubble::near(drawn.at(199, 0), {0, 0, 1, 1}, 0.02f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(199, 49), {0.5f, 0, 0.5f, 1}, 0.02f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(149, 0), {0.5f, 0, 0.5f, 1}, 0.02f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(0, 50), {1, 0, 0, 1}, 0.01f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(399, 99), {1, 0, 0, 1}, 0.01f));
}

TEST(DrawBubble, BorderGradientHasTheEndColourAtBothEnds) {
    BubbleParamsBundle bubble = plainBubble();
    bubble.bubbleSizing = 1;
    bubble.borderWidth = 20;
    bubble.bubbleBGColorA = 0.0;
    bubble.borderEnableGrad = true;
    bubble.borderStartColorR = 1.0;
    bubble.borderStartColorA = 1.0;
    bubble.borderEndColorG = 1.0;
    bubble.borderEndColorA = 1.0;
    bubble.borderGradStartXPosition = 0;
    bubble.borderGradStartYPosition = 50;
    bubble.borderGradEndXPosition = 100;
    bubble.borderGradEndYPosition = 50;
    bubble.borderGradColorMidpoint = 0.5;
    // The outer half of the 20-pixel line, 10 pixels, runs along the bottom edge.
    DrawnBubble drawn(200, 100, bubble);
    EXPECT_TRUE(DrawnBubble::near(drawn.at(0, 5), {0, 1, 0, 1}, 0.02f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(99, 5), {1, 0, 0, 1}, 0.02f));
    EXPECT_TRUE(DrawnBubble::near(drawn.at(199, 5), {0, 1, 0, 1}, 0.02f));
    EXPECT_TRUE(drawn.isClear(100, 50));
}

} // namespace
