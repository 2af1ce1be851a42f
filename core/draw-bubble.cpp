#include "draw-bubble.h"

#include "layer-surface.h"
#include "saturating-int.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double radiansPerDegree = 0.017453292519943295;

double rad(double degrees) {
    return degrees * radiansPerDegree;
}

int cellValue(const int* cell) {
    return cell ? *cell : 0;
}

// The inset of the outline from the surface edge.
int bubbleInset(const BubbleParamsBundle& bubble) {
    return bubble.bubbleSizing == 0 ? bubble.borderWidth : bubble.borderWidth / 2;
}

// Fits one side's pair of corner radii to the limit.
void fitCornerPair(int limit, int& first, int& second) {
    if (0LL + first + second <= limit) {
        return;
    }
    if (first >= limit && second >= limit) {
        first = second = limit;
    } else if (first >= limit) {
        first = maxCornerRadiusFromLeeway(limit, first, clampedInt(0LL + limit - second));
    } else if (second >= limit) {
        second = maxCornerRadiusFromLeeway(limit, second, clampedInt(0LL + limit - first));
    }
}

struct Rgba {
    double r, g, b, a;
};

// Linear or radial gradient between two points given in percent of the surface; the radial one
// runs from radius 0 to the distance between the points, both circles on the start point.
cairo_pattern_t* createGradient(int type, double startX, double startY, double endX, double endY,
                                double width, double height) {
    const double x0 = startX * 0.01 * width;
    const double y0 = startY * 0.01 * height;
    const double x1 = endX * 0.01 * width;
    const double y1 = endY * 0.01 * height;
    if (type == 0) {
        return cairo_pattern_create_linear(x0, y0, x1, y1);
    }
    const double dx = (endX - startX) * 0.01 * width;
    const double dy = (endY - startY) * 0.01 * height;
    return cairo_pattern_create_radial(x0, y0, 0.0, x0, y0, std::sqrt(dx * dx + dy * dy));
}

void addStop(cairo_pattern_t* pattern, double offset, const Rgba& colour) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, colour.r, colour.g, colour.b, colour.a);
}

// The outline's corners and edges before a tail replaces some of its steps. The edges are
// whole numbers kept as doubles, so that sums with radii and sizes never overflow.
struct Outline {
    double x0, y0, x1, y1;
    int rBL, rBR, rTR, rTL;
    int mB, mT;
};

void bottomLeftCorner(cairo_t* cr, const Outline& o) {
    cairo_move_to(cr, o.x0, o.y0 + o.mB);
    cairo_arc(cr, o.x0 + o.rBL, o.y0 + o.rBL, o.rBL, rad(180), rad(270));
}

void bottomEdge(cairo_t* cr, const Outline& o) {
    cairo_line_to(cr, o.x1 - o.mB, o.y0);
}

void bottomRightCorner(cairo_t* cr, const Outline& o) {
    cairo_arc(cr, o.x1 - o.rBR, o.y0 + o.rBR, o.rBR, rad(-90), rad(0));
}

void rightEdgeAndTopRightCorner(cairo_t* cr, const Outline& o) {
    cairo_line_to(cr, o.x1, o.y1 - o.mT);
    cairo_arc(cr, o.x1 - o.rTR, o.y1 - o.rTR, o.rTR, rad(0), rad(90));
}

void topEdgeAndTopLeftCorner(cairo_t* cr, const Outline& o) {
    cairo_line_to(cr, o.x0 + o.mT, o.y1);
    cairo_arc(cr, o.x0 + o.rTL, o.y1 - o.rTL, o.rTL, rad(90), rad(180));
}

void drawBasicOutline(cairo_t* cr, const Outline& o) {
    bottomLeftCorner(cr, o);
    bottomEdge(cr, o);
    bottomRightCorner(cr, o);
    rightEdgeAndTopRightCorner(cr, o);
    topEdgeAndTopLeftCorner(cr, o);
    cairo_close_path(cr);
}

void drawTriangleTail(cairo_t* cr, Outline o, int inset, int w, int h,
                      const BubbleParamsBundle& bubble) {
    const double t = h * (0.3 * bubble.tailYScale);
    const double s = w * (0.1 * bubble.tailXScale);
    const int ti = saturatingInt(t);
    const int side = bubble.tailSide;
    if (side == 0 || side == 1) {
        o.y0 = 0.0 + inset + ti;
        o.y1 = o.y0 + h;
    }
    switch (side) {
    case 0:
        cairo_move_to(cr, o.x0, o.y0 - t);
        cairo_line_to(cr, o.x0 + s, o.y0);
        bottomEdge(cr, o);
        bottomRightCorner(cr, o);
        rightEdgeAndTopRightCorner(cr, o);
        topEdgeAndTopLeftCorner(cr, o);
        break;
    case 1:
        bottomLeftCorner(cr, o);
        cairo_line_to(cr, o.x1 - s, o.y0);
        cairo_line_to(cr, o.x1, o.y0 - t);
        cairo_line_to(cr, o.x1, o.y0);
        rightEdgeAndTopRightCorner(cr, o);
        topEdgeAndTopLeftCorner(cr, o);
        break;
    case 2:
        bottomLeftCorner(cr, o);
        bottomEdge(cr, o);
        bottomRightCorner(cr, o);
        cairo_line_to(cr, o.x1, h * (0.3 * bubble.tailYScale + 1.0) + inset);
        cairo_line_to(cr, (1.0 - 0.1 * bubble.tailXScale) * w + inset, o.y1);
        topEdgeAndTopLeftCorner(cr, o);
        break;
    case 3:
        bottomLeftCorner(cr, o);
        bottomEdge(cr, o);
        bottomRightCorner(cr, o);
        rightEdgeAndTopRightCorner(cr, o);
        cairo_line_to(cr, o.x0 + s, o.y1);
        cairo_line_to(cr, o.x0, o.y1 + t);
        break;
    default:
        drawBasicOutline(cr, o);
        return;
    }
    cairo_close_path(cr);
}

void drawWaveyTail(cairo_t* cr, Outline o, int inset, int w, const BubbleParamsBundle& bubble) {
    const int side = bubble.tailSide;
    const int radii[4] = {o.rBL, o.rBR, o.rTR, o.rTL};
    if (side < 0 || side > 3) {
        drawBasicOutline(cr, o);
        return;
    }
    const int r = radii[side];
    const int k = static_cast<int>(r * 0.7071067811865476);
    if (side == 0 || side == 3) {
        o.x0 = 0.0 + inset + k;
        o.x1 = o.x0 + w;
    }
    switch (side) {
    case 0:
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, o.x0 - r, saturatingInt(0.7071067811865475 * r + inset), r, rad(365),
                           rad(325));
        cairo_arc(cr, o.x0 - (r - k), o.y0 + r, r, rad(266), rad(311));
        cairo_arc(cr, o.x0 + r, o.y0 + r, r, rad(235), rad(275));
        bottomEdge(cr, o);
        bottomRightCorner(cr, o);
        rightEdgeAndTopRightCorner(cr, o);
        topEdgeAndTopLeftCorner(cr, o);
        break;
    case 1: {
        bottomLeftCorner(cr, o);
        bottomEdge(cr, o);
        cairo_arc(cr, o.x1 - r, o.y0 + r, r, rad(270), rad(310));
        double px = 0, py = 0;
        cairo_get_current_point(cr, &px, &py);
        cairo_arc(cr, saturatingInt(0.7071067811865476 * r + px), o.y0 + r, r, rad(230), rad(270));
        cairo_arc_negative(cr, o.x1 + r, saturatingInt(-0.29289321881345254 * r + o.y0 + r), r,
                           rad(220), rad(180));
        rightEdgeAndTopRightCorner(cr, o);
        topEdgeAndTopLeftCorner(cr, o);
        break;
    }
    case 2:
        bottomLeftCorner(cr, o);
        bottomEdge(cr, o);
        bottomRightCorner(cr, o);
        cairo_line_to(cr, o.x1, o.y1 - r);
        cairo_arc_negative(cr, o.x1 + r, saturatingInt(0.29289321881345254 * r + (o.y1 - r)), r,
                           rad(180), rad(140));
        cairo_arc(cr, saturatingInt((r + o.x1) - 0.7071067811865476 * r), o.y1 - r, r, rad(85),
                  rad(125));
        cairo_arc(cr, o.x1 - r, o.y1 - r, r, rad(50), rad(90));
        topEdgeAndTopLeftCorner(cr, o);
        break;
    case 3:
        bottomLeftCorner(cr, o);
        bottomEdge(cr, o);
        bottomRightCorner(cr, o);
        rightEdgeAndTopRightCorner(cr, o);
        cairo_line_to(cr, o.x0 + r, o.y1);
        cairo_arc(cr, o.x0 + r, o.y1 - r, r, rad(90), rad(130));
        cairo_arc(cr, saturatingInt(o.x0 - 0.2928932188134524 * r), o.y1 - r, r,
                  (50 + bubble.tailXScale) * radiansPerDegree,
                  (90 + bubble.tailXScale) * radiansPerDegree);
        cairo_arc_negative(cr, o.x0 - r,
                           saturatingInt(0.29289321881345254 * r + (o.y1 - r) + bubble.tailYScale),
                           r, rad(40), rad(0));
        break;
    }
    cairo_close_path(cr);
}

} // namespace

int maxCornerRadiusFromLeeway(int limit, int radius, int leeway) {
    return std::min(radius, limit + leeway);
}

void drawCircle(cairo_t* context, int centerX, int centerY, int radius) {
    cairo_arc(context, centerX, centerY, radius, 0.0, rad(360));
}

void drawRoundedRectangle(cairo_t* context, int width, int height, BubbleParamsBundle bubble) {
    const int inset = bubbleInset(bubble);
    const int limit = std::min(width / 2, height / 2);
    Outline o{};
    o.rTL = bubble.topLeftRadius;
    o.rBL = bubble.bottomLeftRadius;
    o.rTR = bubble.topRightRadius;
    o.rBR = bubble.bottomRightRadius;
    fitCornerPair(limit, o.rTL, o.rBL);
    fitCornerPair(limit, o.rTR, o.rBR);
    o.mB = std::max(o.rBL, o.rBR);
    o.mT = std::max(o.rTL, o.rTR);
    o.x0 = inset;
    o.y0 = inset;
    o.x1 = o.x0 + width;
    o.y1 = o.y0 + height;

    if (!bubble.enableTail || bubble.bubbleSizing != 0) {
        drawBasicOutline(context, o);
    } else if (bubble.tailStyle == 0) {
        drawTriangleTail(context, o, inset, width, height, bubble);
    } else if (bubble.tailStyle == 1) {
        drawWaveyTail(context, o, inset, width, bubble);
    } else {
        drawBasicOutline(context, o);
    }
}

void drawBorderGradient(cairo_t* context, double width, double height, BubbleParamsBundle bubble) {
    if (bubble.borderWidth <= 0) {
        return;
    }
    cairo_pattern_t* gradient = nullptr;
    if (!bubble.borderEnableGrad) {
        cairo_set_source_rgba(context, bubble.borderColorR, bubble.borderColorG,
                              bubble.borderColorB, bubble.borderColorA);
    } else {
        gradient = createGradient(bubble.borderGradientType, bubble.borderGradStartXPosition,
                                  bubble.borderGradStartYPosition, bubble.borderGradEndXPosition,
                                  bubble.borderGradEndYPosition, width, height);
        const Rgba start{bubble.borderStartColorR, bubble.borderStartColorG,
                         bubble.borderStartColorB, bubble.borderStartColorA};
        const Rgba end{bubble.borderEndColorR, bubble.borderEndColorG, bubble.borderEndColorB,
                       bubble.borderEndColorA};
        addStop(gradient, 0.0, end);
        addStop(gradient, bubble.borderGradColorMidpoint, start);
        addStop(gradient, 1.0, end);
        cairo_set_source(context, gradient);
    }
    cairo_set_line_width(context, bubble.borderWidth);
    cairo_stroke_preserve(context);
    if (gradient) {
        cairo_pattern_destroy(gradient);
    }
}

void drawBubbleGradient(cairo_t* context, double width, double height, BubbleParamsBundle bubble) {
    const bool clear = bubble.isolateBorder;
    cairo_pattern_t* gradient = nullptr;
    if (!bubble.enableGradient) {
        cairo_set_source_rgba(context, bubble.bubbleBGColorR, bubble.bubbleBGColorG,
                              bubble.bubbleBGColorB, clear ? 0.0 : bubble.bubbleBGColorA);
    } else {
        gradient = createGradient(bubble.gradientType, bubble.gradStartXPosition,
                                  bubble.gradStartYPosition, bubble.gradEndXPosition,
                                  bubble.gradEndYPosition, width, height);
        const Rgba start{bubble.gradStartColorR, bubble.gradStartColorG, bubble.gradStartColorB,
                         clear ? 0.0 : bubble.gradStartColorA};
        const Rgba end{bubble.gradEndColorR, bubble.gradEndColorG, bubble.gradEndColorB,
                       clear ? 0.0 : bubble.gradEndColorA};
        addStop(gradient, 0.0, end);
        addStop(gradient, bubble.gradColorMidpoint, start);
        addStop(gradient, 1.0, start);
        cairo_set_source(context, gradient);
    }
    cairo_fill(context);
    if (gradient) {
        cairo_pattern_destroy(gradient);
    }
}

namespace {

// The circle, or the rounded rectangle with its tail, added to the path.
void bubbleOutline(cairo_t* context, int width, int height, const BubbleParamsBundle& bubble,
                   long long inset) {
    if (bubble.bubbleShape == 1) {
        drawCircle(context, width / 2, height / 2, clampedInt((width - 2 * inset) / 2));
    } else {
        drawRoundedRectangle(context,
                             clampedInt(width - 2 * inset - cellValue(bubble.tailDeltaRight) -
                                        cellValue(bubble.tailDeltaLeft)),
                             clampedInt(height - 2 * inset - cellValue(bubble.tailDeltaTop) -
                                        cellValue(bubble.tailDeltaBottom)),
                             bubble);
    }
}

// True when every corner of the user-space box lands within cairo's reach on the target.
bool boxWithinFixedPoint(cairo_t* context, double x1, double y1, double x2, double y2) {
    for (int corner = 0; corner < 4; ++corner) {
        double x = corner & 1 ? x2 : x1;
        double y = corner & 2 ? y2 : y1;
        userToTargetPixel(context, &x, &y);
        if (!(std::fabs(x) < kFixedPointReachPixels && std::fabs(y) < kFixedPointReachPixels)) {
            return false;
        }
    }
    return true;
}

struct Point {
    double x, y;
};

// Sutherland-Hodgman: the polygon clipped to the box [x1, x2] x [y1, y2]. Inside the box the
// clipped polygon covers what the polygon covers.
std::vector<Point> clipPolygon(std::vector<Point> polygon, double x1, double y1, double x2,
                               double y2) {
    for (int edge = 0; edge < 4 && !polygon.empty(); ++edge) {
        const auto inside = [&](const Point& p) {
            switch (edge) {
            case 0:
                return p.x >= x1;
            case 1:
                return p.x <= x2;
            case 2:
                return p.y >= y1;
            default:
                return p.y <= y2;
            }
        };
        const auto cross = [&](const Point& a, const Point& b) {
            const bool vertical = edge < 2;
            const double bound = edge == 0 ? x1 : edge == 1 ? x2 : edge == 2 ? y1 : y2;
            const double t = vertical ? (bound - a.x) / (b.x - a.x) : (bound - a.y) / (b.y - a.y);
            return vertical ? Point{bound, a.y + t * (b.y - a.y)}
                            : Point{a.x + t * (b.x - a.x), bound};
        };
        std::vector<Point> out;
        out.reserve(polygon.size() + 4);
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point& a = polygon[i];
            const Point& b = polygon[(i + 1) % polygon.size()];
            if (inside(a)) {
                out.push_back(a);
                if (!inside(b)) {
                    out.push_back(cross(a, b));
                }
            } else if (inside(b)) {
                out.push_back(cross(a, b));
            }
        }
        polygon = std::move(out);
    }
    return polygon;
}

// Adds the outline, which lies within the box (x1, y1, x2, y2), to the path. An outline reaching
// beyond what cairo keeps in fixed point is flattened on a scratch context centred on it (scaled
// down when needed) and clipped, in doubles, to the part of user space over the target grown by
// margin user units; strokes along the clip's edges then lie outside the target.
template <typename Outline>
void addOutline(cairo_t* context, double x1, double y1, double x2, double y2, double margin,
                Outline outline) {
    if (boxWithinFixedPoint(context, x1, y1, x2, y2) ||
        cairo_surface_get_type(cairo_get_target(context)) != CAIRO_SURFACE_TYPE_IMAGE) {
        outline(context);
        return;
    }
    // The target's part of user space.
    double bx1 = 0.0, by1 = 0.0, bx2 = 0.0, by2 = 0.0;
    if (!targetUserBox(context, &bx1, &by1, &bx2, &by2)) {
        return;
    }
    bx1 -= margin;
    by1 -= margin;
    bx2 += margin;
    by2 += margin;
    if (!boxWithinFixedPoint(context, bx1, by1, bx2, by2)) {
        return; // no such box on an image surface of cairo's size
    }

    // The outline's centre at the scratch's origin, and a power of two that brings the rest
    // within reach (1 up to about 15 million pixels); flattened to the usual tolerance.
    const double centerX = std::round((x1 + x2) / 2), centerY = std::round((y1 + y2) / 2);
    const double extent = std::max(x2 - x1, y2 - y1) / 2 + 1.0;
    int exponent = 0;
    std::frexp(extent / (0.9 * 2 * kFixedPointReachPixels), &exponent);
    const double scale = std::ldexp(1.0, -std::max(exponent, 0));
    cairo_surface_t* scratchSurface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* scratch = cairo_create(scratchSurface);
    cairo_scale(scratch, scale, scale);
    cairo_translate(scratch, -centerX, -centerY);
    cairo_set_tolerance(scratch, cairo_get_tolerance(context) * scale);
    outline(scratch);
    cairo_path_t* path = cairo_copy_path_flat(scratch);

    std::vector<Point> polygon;
    bool closed = false;
    const auto flush = [&]() {
        const std::vector<Point> clipped = clipPolygon(polygon, bx1, by1, bx2, by2);
        if (!clipped.empty()) {
            cairo_move_to(context, clipped[0].x, clipped[0].y);
            for (std::size_t i = 1; i < clipped.size(); ++i) {
                cairo_line_to(context, clipped[i].x, clipped[i].y);
            }
            if (closed) {
                cairo_close_path(context);
            }
        }
        polygon.clear();
        closed = false;
    };
    for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data;
         i += path->data[i].header.length) {
        const cairo_path_data_t& data = path->data[i];
        switch (data.header.type) {
        case CAIRO_PATH_MOVE_TO:
            flush();
            polygon.push_back({path->data[i + 1].point.x, path->data[i + 1].point.y});
            break;
        case CAIRO_PATH_LINE_TO:
            polygon.push_back({path->data[i + 1].point.x, path->data[i + 1].point.y});
            break;
        case CAIRO_PATH_CLOSE_PATH:
            closed = true;
            break;
        default:
            break;
        }
    }
    flush();
    cairo_path_destroy(path);
    cairo_destroy(scratch);
    cairo_surface_destroy(scratchSurface);
}

} // namespace

void drawBubble(cairo_t* context, int width, int height, BubbleParamsBundle bubble) {
    const long long inset = bubbleInset(bubble);
    // The outline and tail lie within the bubble's rectangle, the border's stroke half its
    // width beyond; a few pixels more for antialiasing.
    const double reach = std::fabs(static_cast<double>(bubble.borderWidth)) + 8.0;
    addOutline(context, -reach, -reach, width + reach, height + reach, reach,
               [&](cairo_t* cr) { bubbleOutline(cr, width, height, bubble, inset); });
    drawBorderGradient(context, width, height, bubble);
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    drawBubbleGradient(context, width, height, bubble);
    cairo_surface_flush(cairo_get_target(context));
}
