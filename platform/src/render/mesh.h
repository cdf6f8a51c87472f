#pragma once

#include <SDL.h>

#include <vector>

#include "platform/display.h"

namespace platform::render {

// Triangles in output pixels, ready for SDL_RenderGeometry. Shapes are built
// in an object's own coordinates and carried out through its transform, so
// scale, mirroring and rotation apply to outlines and stroke widths alike.
struct Mesh {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return indices.empty(); }
};

// A colour of 0-255 components with an extra opacity factor (0-1).
SDL_Color toSdlColor(const Color& c, double opacity);

// A textured or plain quad; corners in the order top-left, bottom-left,
// bottom-right, top-right.
void addQuad(Mesh& mesh, const Affine& m, const Point (&corners)[4], SDL_Color color, float u0 = 0,
             float v0 = 0, float u1 = 1, float v1 = 1);
// A quad whose texture is spread bilinearly over a grid, so that a moved
// corner bends the picture smoothly instead of folding it along a diagonal.
void addGridQuad(Mesh& mesh, const Affine& m, const Point (&corners)[4], SDL_Color color,
                 int cells);
// A convex polygon, as a fan around its centre.
void addConvex(Mesh& mesh, const Affine& m, const std::vector<Point>& outline, SDL_Color color);
// The band between two outlines with the same number of points.
void addRing(Mesh& mesh, const Affine& m, const std::vector<Point>& outer,
             const std::vector<Point>& inner, SDL_Color color);
// A box with rounded corners, clockwise on the stage, starting at the
// top-left corner's arc: segmentsPerCorner + 1 points per corner whatever the
// radius (0 segments gives the four corners).
std::vector<Point> roundedOutline(const Bounds& box, double radius, int segmentsPerCorner);
// An open polyline of the given width, with mitred joins.
void addPolyline(Mesh& mesh, const Affine& m, const std::vector<Point>& points, double width,
                 SDL_Color color);

}  // namespace platform::render
