/*
 * Appends triangles to a Mesh for the shapes the renderer draws: quads, bent grids, convex fans,
 * rings and thick polylines. Each builder notes how many vertices the mesh already holds, pushes
 * its own corners through the object's transform, then adds indices counted from that starting
 * point. Several shapes can therefore share one mesh and be painted in the order they were added.
 * Outlines and stroke offsets are computed before the transform, and roundedOutline supplies point
 * lists that addConvex fills and addRing pairs up.
 */
#include "mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform::render {

namespace {

// Rounds before clamping, so 127.5 becomes 128, 300 becomes 255 and -4 becomes 0 instead of
// wrapping round in the cast.
Uint8 channel(double v) {
    return static_cast<Uint8>(std::clamp(std::lround(v), 0L, 255L));
}

SDL_Vertex vertex(const Affine& m, Point p, SDL_Color c, float u, float v) {
    const Point o = m.apply(p);
    return SDL_Vertex{{static_cast<float>(o.x), static_cast<float>(o.y)}, c, {u, v}};
}

int base(const Mesh& mesh) {
    return static_cast<int>(mesh.vertices.size());
}

Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

SDL_Color toSdlColor(const Color& c, double opacity) {
    return SDL_Color{channel(c.r), channel(c.g), channel(c.b), channel(c.a * opacity)};
}

void addQuad(Mesh& mesh, const Affine& m, const Point (&corners)[4], SDL_Color color, float u0,
             float v0, float u1, float v1) {
    // Must be read before the pushes below: it is the index that corner 0 is about to get.
    const int b = base(mesh);
    mesh.vertices.push_back(vertex(m, corners[0], color, u0, v0));
    mesh.vertices.push_back(vertex(m, corners[1], color, u0, v1));
    mesh.vertices.push_back(vertex(m, corners[2], color, u1, v1));
    mesh.vertices.push_back(vertex(m, corners[3], color, u1, v0));
    for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(b + i);
}

void addGridQuad(Mesh& mesh, const Affine& m, const Point (&corners)[4], SDL_Color color,
                 int cells) {
    // At least one cell, because the steps below divide by this number.
    cells = std::max(1, cells);
    const int b = base(mesh);
    const int row = cells + 1;
    for (int j = 0; j <= cells; ++j) {
        const double v = static_cast<double>(j) / cells;
        // The left and right edges are both cut at v, and the row of points runs between the two
        // cuts. Eight cells give 81 shared vertices and 128 triangles.
        const Point left = lerp(corners[0], corners[1], v);
        const Point right = lerp(corners[3], corners[2], v);
        for (int i = 0; i <= cells; ++i) {
            const double u = static_cast<double>(i) / cells;
            mesh.vertices.push_back(vertex(m, lerp(left, right, u), color, static_cast<float>(u),
                                           static_cast<float>(v)));
        }
    }
    // All the lower triangles first, then the upper ones: SDL's software
    // renderer turns a pair of triangles that forms an upright rectangle into
    // a blit snapped to whole pixels, which leaves gaps between small cells.
    for (const auto& tri :
         {std::array<int, 3>{0, row, row + 1}, std::array<int, 3>{0, row + 1, 1}}) {
        for (int j = 0; j < cells; ++j) {
            for (int i = 0; i < cells; ++i) {
                // The cell's top-left vertex; adding row steps down one line of vertices. With two
                // cells a row holds 3, so the first cell gives 0, 3, 4 in the first pass and 0, 4,
                // 1 in the second.
                const int k = b + j * row + i;
                for (int d : tri) mesh.indices.push_back(k + d);
            }
        }
    }
}

void addConvex(Mesh& mesh, const Affine& m, const std::vector<Point>& outline, SDL_Color color) {
    if (outline.size() < 3) return;
    Point c{0, 0};
    for (const auto& p : outline) {
        c.x += p.x;
        c.y += p.y;
    }
    // The mean of the corners lies inside a convex outline, so the fan's triangles do not overlap
    // and a translucent fill is blended once.
    c.x /= static_cast<double>(outline.size());
    c.y /= static_cast<double>(outline.size());
    const int b = base(mesh);
    mesh.vertices.push_back(vertex(m, c, color, 0, 0));
    for (const auto& p : outline) mesh.vertices.push_back(vertex(m, p, color, 0, 0));
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) {
        mesh.indices.push_back(b);
        mesh.indices.push_back(b + 1 + i);
        // The modulo closes the fan by joining the last point to the first. Four points give 5
        // vertices and 4 triangles.
        mesh.indices.push_back(b + 1 + (i + 1) % n);
    }
}

void addRing(Mesh& mesh, const Affine& m, const std::vector<Point>& outer,
             const std::vector<Point>& inner, SDL_Color color) {
    // Points are paired by position, so any extra ones in the longer outline are left out.
    const int n = static_cast<int>(std::min(outer.size(), inner.size()));
    if (n < 2) return;
    const int b = base(mesh);
    for (int i = 0; i < n; ++i) {
        mesh.vertices.push_back(vertex(m, outer[static_cast<std::size_t>(i)], color, 0, 0));
        mesh.vertices.push_back(vertex(m, inner[static_cast<std::size_t>(i)], color, 0, 0));
    }
    for (int i = 0; i < n; ++i) {
        // Vertices alternate outer, inner: pair i sits at b + 2i and b + 2i + 1, and the last pair
        // joins back to the first.
        const int a0 = b + 2 * i, a1 = b + 2 * ((i + 1) % n);
        for (int k : {a0, a0 + 1, a1 + 1, a0, a1 + 1, a1}) mesh.indices.push_back(k);
    }
}

std::vector<Point> roundedOutline(const Bounds& box, double radius, int segmentsPerCorner) {
    // Arcs may take up at most half the shorter side, or opposite corners would overlap: a 10 by 4
    // box with radius 5 gets 2.
    const double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
    // The count never depends on the radius, so two outlines always pair up.
    const int seg = std::max(0, segmentsPerCorner);
    // Corner centres, with the angle each arc starts at (y down: clockwise).
    const struct {
        double cx, cy, start;
    } corners[4] = {{box.xMin + r, box.yMin + r, std::numbers::pi},
                    {box.xMax - r, box.yMin + r, 1.5 * std::numbers::pi},
                    {box.xMax - r, box.yMax - r, 0},
                    {box.xMin + r, box.yMax - r, 0.5 * std::numbers::pi}};
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(4 * (seg + 1)));
    for (const auto& c : corners) {
        for (int i = 0; i <= seg; ++i) {
            // Both ends of the quarter turn are included: with 2 segments the first corner gets
            // 180, 225 and 270 degrees. The test avoids dividing by zero when there are no
            // segments.
            const double a = c.start + (seg ? (std::numbers::pi / 2) * i / seg : 0);
            out.push_back({c.cx + std::cos(a) * r, c.cy + std::sin(a) * r});
        }
    }
    return out;
}

void addPolyline(Mesh& mesh, const Affine& m, const std::vector<Point>& points, double width,
                 SDL_Color color) {
    // Repeated points give no direction: drop them.
    std::vector<Point> pts;
    for (const auto& p : points)
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9)
            pts.push_back(p);
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    if (pts.size() < 2 || !(width > 0)) return;
    const double hw = width / 2;
    const std::size_t n = pts.size();
    // Divides by the segment's length, which is above zero only because repeated points were
    // dropped first. Valid up to i = n - 2.
    auto normal = [&](std::size_t i) {  // of the segment from pts[i] to pts[i + 1]
        const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
        const double len = std::hypot(dx, dy);
        return Point{-dy / len, dx / len};
    };
    const int b = base(mesh);
    for (std::size_t i = 0; i < n; ++i) {
        Point off;
        if (i == 0 || i == n - 1) {
            const Point nn = normal(i == 0 ? 0 : n - 2);
            off = {nn.x * hw, nn.y * hw};
        } else {
            const Point n0 = normal(i - 1), n1 = normal(i);
            Point mi{n0.x + n1.x, n0.y + n1.y};
            const double len = std::hypot(mi.x, mi.y);
            // Opposite normals cancel out, leaving no direction to normalise.
            if (len < 1e-9) {
                mi = n0;  // the line turns straight back
            } else {
                mi = {mi.x / len, mi.y / len};
            }
            // Sharp turns are capped at four half-widths.
            const double d = std::max(mi.x * n0.x + mi.y * n0.y, 0.25);
            // d is the cosine of half the turn, and dividing by it keeps both segments at full
            // width through the join: a right angle gives about 0.707, so the corner moves out
            // 1.41 half-widths.
            off = {mi.x * hw / d, mi.y * hw / d};
        }
        mesh.vertices.push_back(vertex(m, {pts[i].x + off.x, pts[i].y + off.y}, color, 0, 0));
        mesh.vertices.push_back(vertex(m, {pts[i].x - off.x, pts[i].y - off.y}, color, 0, 0));
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int k = b + 2 * static_cast<int>(i);
        for (int d : {0, 1, 3, 0, 3, 2}) mesh.indices.push_back(k + d);
    }
}

}  // namespace platform::render
