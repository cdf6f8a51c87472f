/*
 * Draws a stage's tree of objects through SDL, fitted into the output with black bars around it.
 * Renderer::draw sets up the frame and drawObject walks the tree, multiplying transforms and
 * opacities on the way down; each visible object fills the shared mesh, and flush empties it
 * again. With the software renderer flush only records the draw, and drawGathered later replays
 * those that still show; otherwise submit draws at once. Masked groups take a detour through
 * drawMasked, which temporarily swaps the render target. clip has to match the current target
 * throughout, since flush, submit and drawMasked all read it.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "blit_cache.h"
#include "mask.h"
#include "mesh.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/stage.h"
#include "texture_cache.h"

namespace platform {

using render::Mesh;

namespace {

// Cells of the grid a distorted image is drawn on.
constexpr int kDistortionCells = 8;

// Scaling and mirroring pass. A quarter turn does not, although it too maps boxes to boxes.
bool upright(const Affine& m) {
    return m.b == 0 && m.c == 0;
}

// The square root of the area factor, a mean of the two scales: 2 across and 8 down give 4.
// Rotation and mirroring do not change it.
double outputScale(const Affine& m) {
    return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

// Whole output pixels, half open.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

int pixelOf(double v) {
    // Clamped first because casting a double outside the range of int is undefined. The limit also
    // leaves room for the one or two pixels that callers add.
    return static_cast<int>(std::clamp(v, -1e7, 1e7));
}

// Pixels the rasteriser may touch for a shape within these bounds, whatever its rounding.
PixelBox touchedPixels(double x0, double y0, double x1, double y1, const SDL_Rect& clip) {
    // An extent from 10.3 to 20.2 gives 9 to 22, cut to the clip. Erring on the large side is
    // required here: a box too small could let a draw that still shows be skipped.
    return {std::max(clip.x, pixelOf(std::floor(x0)) - 1),
            std::max(clip.y, pixelOf(std::floor(y0)) - 1),
            std::min(clip.x + clip.w, pixelOf(std::ceil(x1)) + 1),
            std::min(clip.y + clip.h, pixelOf(std::ceil(y1)) + 1)};
}

// Pixels an upright box surely paints, whether it is blitted snapped to whole pixels or
// filled as triangles: whole-pixel edges exactly, others with a margin for the snapping.
void surelyPainted(double lo, double hi, int& from, int& to) {
    if (lo == std::floor(lo) && hi == std::floor(hi)) {
        from = pixelOf(lo);
        to = pixelOf(hi);
    } else {
        // Errs on the small side, the opposite of touchedPixels: 10.3 to 20.6 gives 12 to 18. A
        // narrow box may end with from at or past to, which PixelBox counts as empty.
        from = pixelOf(std::ceil(lo)) + 1;
        to = pixelOf(std::floor(hi)) - 2;
    }
}

// Whether the boxes together paint every pixel of `box`. Only boxes spanning its whole width
// are counted: enough for stacked backgrounds, and cheap.
bool coveredBy(const PixelBox& box, const std::vector<PixelBox>& covers,
               std::vector<std::pair<int, int>>& spans) {
    spans.clear();
    for (const auto& c : covers)
        if (c.x0 <= box.x0 && c.x1 >= box.x1 && c.y1 > box.y0 && c.y0 < box.y1)
            spans.emplace_back(c.y0, c.y1);
    // Sorted by top edge, so one pass finds any gap. For rows 0 to 100, spans 0-40 and 30-100
    // cover the box, while 0-40 and 50-100 fail because 50 lies beyond the 40 reached so far.
    std::sort(spans.begin(), spans.end());
    int y = box.y0;
    for (const auto& [from, to] : spans) {
        if (from > y) return false;
        y = std::max(y, to);
        if (y >= box.y1) return true;
    }
    return y >= box.y1;
}

Bounds grow(const Bounds& b, double by) {
    Bounds o{b.xMin - by, b.yMin - by, b.xMax + by, b.yMax + by};
    // A negative `by` shrinks the box, and one shrunk past nothing collapses to its middle instead
    // of turning inside out: 0 to 4 shrunk by 3 would run from 3 to 1 and becomes 2 to 2.
    if (o.xMin > o.xMax) o.xMin = o.xMax = (b.xMin + b.xMax) / 2;
    if (o.yMin > o.yMax) o.yMin = o.yMax = (b.yMin + b.yMax) / 2;
    return o;
}

}  // namespace

struct Renderer::Impl {
    Impl(SDL_Renderer* r, Fonts& f) : sdl(r), fonts(f), blits(r), cache(r, f) {
        SDL_RendererInfo info{};
        // If the query fails this stays false, so draws are submitted directly and nothing is
        // gathered.
        software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        // A destroyed texture's address may be handed to a new one, so blits must drop what it
        // knows under that pointer.
        cache.onDestroy = [this](SDL_Texture* t) { blits.forget(t); };
    }

    SDL_Renderer* sdl;
    Fonts& fonts;
    render::BlitCache blits;  // before the textures it copies, so it outlives them
    bool fastBlits = true;
    render::TextureCache cache;
    Letterbox box;
    Mesh mesh;
    SDL_Rect clip{0, 0, 0, 0};  // of the current target, in its pixels

    // On the software renderer a frame is first gathered as a list of draws, so that draws
    // off the output or hidden under later opaque boxes (stacked backgrounds) are left out:
    // every pixel comes out as if all were drawn.
    struct Draw {
        SDL_Texture* tex = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        // Ranges within gathered, kept as offsets because its vectors may move as they grow. The
        // indices themselves still count from the draw's own first vertex, v0.
        std::size_t v0 = 0, vn = 0, i0 = 0, in = 0;
        // When set, the draw is replayed through drawMasked with m and alpha, and the vertex
        // ranges stay unused.
        const Group* masked = nullptr;
        Affine m;
        double alpha = 1;
        PixelBox touched;
        bool cover = false;
        // Filled in only when cover is true.
        PixelBox painted;
    };
    bool software = false;
    bool skipHidden = true;
    bool gathering = false;
    std::vector<Draw> draws;
    Mesh gathered;
    std::vector<PixelBox> covers;
    std::vector<std::pair<int, int>> spans;
    std::vector<char> hidden;

    // `cover`: as for flush.
    void submit(SDL_Texture* tex, SDL_BlendMode blend, const SDL_Vertex* v, std::size_t vn,
                const int* idx, std::size_t in, bool cover) {
        // When blits.draw returns true the draw is done; otherwise SDL's general triangle path
        // takes it.
        if (software && fastBlits && blits.draw(tex, blend, v, vn, idx, in, cover, clip)) return;
        if (tex) SDL_SetTextureBlendMode(tex, blend);
        // SDL takes the blend mode from the texture for textured geometry and from the renderer
        // for plain geometry, so both are set.
        SDL_SetRenderDrawBlendMode(sdl, blend);
        SDL_RenderGeometry(sdl, tex, v, static_cast<int>(vn), idx, static_cast<int>(in));
    }

    // `cover`: the mesh is one upright box whose every pixel ends up the same whatever lay
    // beneath.
    void flush(SDL_Texture* tex, SDL_BlendMode blend, bool cover = false) {
        if (mesh.empty()) return;
        if (!gathering) {
            submit(tex, blend, mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(),
                   mesh.indices.size(), cover);
            mesh.clear();
            return;
        }
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        bool finite = true;
        for (const auto& v : mesh.vertices) {
            // Checked separately because the min and max below pass over a NaN and would leave
            // bounds that look normal.
            finite = finite && std::isfinite(v.position.x) && std::isfinite(v.position.y);
            x0 = std::min<double>(x0, v.position.x);
            y0 = std::min<double>(y0, v.position.y);
            x1 = std::max<double>(x1, v.position.x);
            y1 = std::max<double>(y1, v.position.y);
        }
        Draw d;
        // A broken position leaves the draw to the rasteriser, as when nothing is skipped.
        d.touched = finite ? touchedPixels(x0, y0, x1, y1, clip)
                           : PixelBox{clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
        // Without finite positions there are no bounds to derive painted from, so the draw may not
        // hide others.
        cover = cover && finite;
        // A draw wholly outside the clip is not recorded, but the mesh is still cleared below for
        // the next object.
        if (!d.touched.empty()) {
            d.tex = tex;
            d.blend = blend;
            d.v0 = gathered.vertices.size();
            d.vn = mesh.vertices.size();
            d.i0 = gathered.indices.size();
            d.in = mesh.indices.size();
            d.cover = cover;
            if (cover) {
                surelyPainted(x0, x1, d.painted.x0, d.painted.x1);
                surelyPainted(y0, y1, d.painted.y0, d.painted.y1);
            }
            gathered.vertices.insert(gathered.vertices.end(), mesh.vertices.begin(),
                                     mesh.vertices.end());
            gathered.indices.insert(gathered.indices.end(), mesh.indices.begin(),
                                    mesh.indices.end());
            draws.push_back(d);
        }
        mesh.clear();
    }

    void drawGathered() {
        hidden.assign(draws.size(), 0);
        covers.clear();
        // Runs from the last draw to the first, so covers holds only boxes painted later, on top
        // of draw i. A draw's own box is added after its test, or it would hide itself.
        for (std::size_t i = draws.size(); i-- > 0;) {
            const Draw& d = draws[i];
            if (coveredBy(d.touched, covers, spans)) hidden[i] = 1;
            if (d.cover && !d.painted.empty()) covers.push_back(d.painted);
        }
        // Must be off before the replay: drawMasked calls drawObject again, and those flushes have
        // to reach the mask's target at once instead of growing the list being walked.
        gathering = false;
        for (std::size_t i = 0; i < draws.size(); ++i) {
            if (hidden[i]) continue;
            const Draw& d = draws[i];
            if (d.masked) {
                drawMasked(*d.masked, d.m, d.alpha);
                continue;
            }
            submit(d.tex, d.blend, gathered.vertices.data() + d.v0, d.vn,
                   gathered.indices.data() + d.i0, d.in, d.cover);
        }
        draws.clear();
        gathered.clear();
    }

    void drawObject(const DisplayObject& o, const Affine& parent, double parentAlpha) {
        if (o.removed() || !o.isVisible) return;
        const double alpha = parentAlpha * std::clamp(o.alpha, 0.0, 1.0);
        // Skips the whole subtree. Opacities multiply, so 0.5 inside 0.5 draws at 0.25; the
        // negated test also stops a NaN.
        if (!(alpha > 0)) return;
        // The object's own transform applies first, then its parent's.
        const Affine m = parent * o.localTransform();
        switch (o.kind()) {
            case DisplayKind::Group: {
                const auto& g = static_cast<const Group&>(o);
                if (g.mask() && gathering) {
                    // Drawn in its turn; it may land anywhere within the output.
                    Draw d;
                    d.masked = &g;
                    d.m = m;
                    d.alpha = alpha;
                    // The whole clip, so only later boxes that cover all of it can hide the group.
                    // cover stays false, so the group itself hides nothing.
                    d.touched = {clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
                    draws.push_back(d);
                } else if (g.mask())
                    drawMasked(g, m, alpha);
                else
                    for (const auto& c : g.children()) drawObject(*c, m, alpha);
                break;
            }
            case DisplayKind::Image:
                drawImage(static_cast<const Image&>(o), m, alpha);
                break;
            case DisplayKind::Rect:
            case DisplayKind::RoundedRect:
                drawRect(static_cast<const Rect&>(o), m, alpha);
                break;
            case DisplayKind::Line:
                drawLine(static_cast<const Line&>(o), m, alpha);
                break;
            case DisplayKind::Text:
                drawText(static_cast<const Text&>(o), m, alpha);
                break;
            case DisplayKind::Emitter:
                drawEmitter(static_cast<const Emitter&>(o), m, alpha);
                break;
        }
    }

    void drawImage(const Image& img, const Affine& m, double alpha) {
        bool opaque = false;
        // The cache also reports through opaque whether the image may count as a cover.
        SDL_Texture* tex = img.loaded() ? cache.image(img.data(), img.filter, &opaque) : nullptr;
        if (!tex) return;
        const Bounds b = img.localBounds();
        Point c[4] = {{b.xMin, b.yMin}, {b.xMin, b.yMax}, {b.xMax, b.yMax}, {b.xMax, b.yMin}};
        const SDL_Color color = render::toSdlColor(img.fill, alpha);
        const Distortion& d = img.distortion;
        if (d.enabled) {
            // The distortion moves each corner in the image's own units, before the transform, in
            // the order addGridQuad expects: top-left, bottom-left, bottom-right, top-right.
            c[0].x += d.x1;
            c[0].y += d.y1;
            c[1].x += d.x2;
            c[1].y += d.y2;
            c[2].x += d.x3;
            c[2].y += d.y3;
            c[3].x += d.x4;
            c[3].y += d.y4;
            render::addGridQuad(mesh, m, c, color, kDistortionCells);
        } else {
            render::addQuad(mesh, m, c, color);
        }
        // Counts as a cover only if nothing beneath can show through. The rounded colour is
        // tested, as that is what gets drawn: a full fill at 0.999 opacity gives 254.7, which
        // rounds to 255.
        flush(tex, SDL_BLENDMODE_BLEND, opaque && color.a == 255 && !d.enabled && upright(m));
    }

    void drawRect(const Rect& r, const Affine& m, double alpha) {
        const Bounds b = r.localBounds();
        const bool rounded = r.kind() == DisplayKind::RoundedRect;
        const double radius = rounded ? static_cast<const RoundedRect&>(r).radius : 0;
        // One segment for every two output pixels of radius, from 2 to 16: radius 10 at scale 2
        // gives 10, radius 3 at scale 1 gives 2.
        const int seg =
            rounded ? std::clamp(static_cast<int>(std::ceil(radius * outputScale(m) / 2)), 2, 16)
                    : 0;
        const double sw = std::max(0.0, r.strokeWidth);
        bool solid = false;
        if (r.fill.a > 0) {
            const SDL_Color fill = render::toSdlColor(r.fill, alpha);
            render::addConvex(mesh, m, render::roundedOutline(b, radius, seg), fill);
            solid = fill.a == 255 && !rounded && upright(m);
        }
        // The stroke sits across the edge, half inside and half outside.
        if (sw > 0 && r.stroke.a > 0) {
            // With a stroke the mesh is no longer one box of a single opaque colour: its bounds
            // reach out to the stroke, which may be translucent.
            solid = false;
            render::addRing(
                mesh, m, render::roundedOutline(grow(b, sw / 2), radius + sw / 2, seg),
                render::roundedOutline(grow(b, -sw / 2), std::max(0.0, radius - sw / 2), seg),
                render::toSdlColor(r.stroke, alpha));
        }
        // Fill and stroke go out as one draw; the fill was added first, so the stroke lies on top.
        flush(nullptr, SDL_BLENDMODE_BLEND, solid);
    }

    void drawLine(const Line& l, const Affine& m, double alpha) {
        render::addPolyline(mesh, m, l.points, l.strokeWidth, render::toSdlColor(l.fill, alpha));
        flush(nullptr, SDL_BLENDMODE_BLEND);
    }

    void drawText(const Text& t, const Affine& m, double alpha) {
        const TextLayout& layout = t.layout();
        if (layout.lines.empty()) return;
        // Lines are rendered at the size they appear in the output, so text
        // stays sharp in a large window; layout stays in points.
        const double size = t.options().size;
        const int layoutPx = std::max(1, static_cast<int>(std::lround(size)));
        const int px = std::max(1, static_cast<int>(std::lround(size * box.scale)));
        // At size 20 and a window scale of 1.5, layoutPx is 20 and px is 30, so a texture pixel
        // spans 2/3 of a point and a texture 90 wide covers 60 points.
        const double unit = static_cast<double>(layoutPx) / px;  // points per texture pixel
        const Bounds b = t.localBounds();
        const SDL_Color color = render::toSdlColor(t.fill, alpha);
        // The snapping below divides by m.a and m.d, and makes sense only without rotation or
        // mirroring.
        const bool axisAligned = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
        for (const auto& line : layout.lines) {
            const auto* tex = cache.text(line.text, px);
            if (!tex) continue;
            double x0 = b.xMin + line.x, y0 = b.yMin + line.y;
            if (axisAligned) {
                // Whole output pixels keep unscaled glyphs crisp.
                const Point o = m.apply({x0, y0});
                // The rounding error is measured in output pixels and divided back into the text's
                // units: at 100.4 with scale 2, x0 moves by -0.2 and the line starts at 100.
                x0 += (std::round(o.x) - o.x) / m.a;
                y0 += (std::round(o.y) - o.y) / m.d;
            }
            const double w = tex->width * unit, h = tex->height * unit;
            const Point c[4] = {{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}};
            render::addQuad(mesh, m, c, color);
            // Each line has its own texture, so lines cannot share a draw as particles do.
            flush(tex->texture, SDL_BLENDMODE_BLEND);
        }
    }

    void drawEmitter(const Emitter& e, const Affine& m, double alpha) {
        const EmitterParams& p = e.params();
        SDL_Texture* tex = cache.image(p.texture, Filter{});
        if (!tex || e.particles().empty()) return;
        for (const auto& q : e.particles()) {
            const double hs = q.size / 2;
            // Also skips sizes that are negative or NaN.
            if (!(hs > 0)) continue;
            // Authored with y up: drawn the same way up on the y-down stage.
            const double cx = q.x, cy = -q.y;
            const double a = q.rotation * std::numbers::pi / 180.0;
            // Half the size is already folded into the sine and cosine, so `at` takes corners as
            // plain -1 or 1.
            const double cs = std::cos(a) * hs, sn = std::sin(a) * hs;
            auto at = [&](double ux, double uy) {
                return Point{cx + ux * cs - uy * sn, cy + ux * sn + uy * cs};
            };
            const Point c[4] = {at(-1, -1), at(-1, 1), at(1, 1), at(1, -1)};
            // The particle's colour scales the emitter's fill, and the product is read on the
            // 0-255 scale: 0.5 times 255 is stored as 128.
            const Color col{q.color.r * e.fill.r, q.color.g * e.fill.g, q.color.b * e.fill.b,
                            q.color.a * e.fill.a};
            render::addQuad(mesh, m, c, render::toSdlColor(col, alpha));
        }
        // All particles use one texture, so the whole emitter is a single draw.
        flush(tex, p.additive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    }

    // Masks by the pixels they identify; a few are in use at once.
    std::vector<std::pair<std::string, render::MaskLuminance>> masks;
    const render::MaskLuminance& luminanceOf(const ImageData& image) {
        for (const auto& [key, lum] : masks)
            if (key == image.key()) return lum;
        // Drops the entry added first, however recently it was used.
        if (masks.size() >= 8) masks.erase(masks.begin());
        masks.emplace_back(image.key(), render::luminanceOf(image.surface()));
        return masks.back().second;
    }

    // The group is drawn into a texture of its own, read back, multiplied by
    // the mask and blended in. Only the mask's box is drawn: outside the mask
    // nothing shows.
    void drawMasked(const Group& g, const Affine& m, double alpha) {
        SDL_Surface* mask = g.mask()->surface();
        if (!mask) return;
        const render::MaskLuminance& lum = luminanceOf(*g.mask());
        const double mw = mask->w, mh = mask->h;
        // Centres the mask on maskX, maskY: a mask 200 wide at scale 0.5 with maskX 100 runs from
        // 50 to 150.
        const Affine maskToGroup{g.maskScaleX,
                                 0,
                                 0,
                                 g.maskScaleY,
                                 g.maskX - mw / 2 * g.maskScaleX,
                                 g.maskY - mh / 2 * g.maskScaleY};
        const Affine maskToOut = m * maskToGroup;
        const auto outToMask = maskToOut.inverse();
        // A mask squashed flat has no inverse and covers no area, so the group is not drawn.
        if (!outToMask) return;
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        // All four corners are needed, since rotation or mirroring can make any of them the
        // outermost.
        for (Point p : {Point{0, 0}, Point{mw, 0}, Point{0, mh}, Point{mw, mh}}) {
            const Point o = maskToOut.apply(p);
            x0 = std::min(x0, o.x);
            y0 = std::min(y0, o.y);
            x1 = std::max(x1, o.x);
            y1 = std::max(y1, o.y);
        }
        // Limited to the clip, then rounded outwards: 10.4 to 20.2 gives x 10 and width 11.
        SDL_Rect r{static_cast<int>(std::floor(std::max<double>(x0, clip.x))),
                   static_cast<int>(std::floor(std::max<double>(y0, clip.y))), 0, 0};
        r.w = static_cast<int>(std::ceil(std::min<double>(x1, clip.x + clip.w))) - r.x;
        r.h = static_cast<int>(std::ceil(std::min<double>(y1, clip.y + clip.h))) - r.y;
        if (r.w <= 0 || r.h <= 0) return;

        MaskTextures& t = maskTexturesOf(r.w, r.h);
        SDL_Texture* target = t.target;
        if (!target) {
            Log::get().once(LogLevel::Error, "mask-target",
                            std::string("mask not drawn: ") + SDL_GetError());
            return;
        }
        // Inside another mask this is the outer mask's texture, not the screen, so it must be put
        // back rather than reset to null.
        SDL_Texture* previous = SDL_GetRenderTarget(sdl);
        const SDL_Rect savedClip = clip;
        SDL_SetRenderTarget(sdl, target);
        // The target's pixels start at zero, and the flushes of the children read clip.
        clip = {0, 0, r.w, r.h};
        SDL_RenderSetClipRect(sdl, &clip);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        // Clears to transparent black, which also wipes the last frame from a reused texture.
        // Blending onto it leaves colours premultiplied, as applyMask expects.
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderClear(sdl);
        // Moves output point (r.x, r.y) to the target's origin.
        const Affine shift{1, 0, 0, 1, -static_cast<double>(r.x), -static_cast<double>(r.y)};
        const Affine inner = shift * m;
        // A mask among the children then takes the next pair of textures instead of drawing over
        // this one.
        ++maskDepth;
        // The group's opacity is handed to the children here, so the finished texture is blended
        // without a further factor.
        for (const auto& c : g.children()) drawObject(*c, inner, alpha);
        --maskDepth;
        std::vector<std::uint8_t>& pixels = t.pixels;
        pixels.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4);
        // Has to happen while the target is still set, as SDL reads from the current one.
        const bool read =
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), r.w * 4) == 0;
        SDL_SetRenderTarget(sdl, previous);
        clip = savedClip;
        SDL_RenderSetClipRect(sdl, &clip);
        // Tested only after target and clip are restored, so a failed read does not disturb the
        // objects drawn next.
        if (!read) return;

        render::applyMask(pixels, r.w, r.h, r.x, r.y, lum, *outToMask);
        SDL_Texture* composed = t.composed;
        if (!composed) return;
        SDL_UpdateTexture(composed, nullptr, pixels.data(), r.w * 4);
        SDL_SetTextureBlendMode(composed, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(sdl, composed, nullptr, &r);
    }

    // The two textures of a masked draw, kept while their size holds: a cut-in draws its
    // masked group every frame. One pair per level of masks drawn inside masks.
    struct MaskTextures {
        SDL_Texture* target = nullptr;
        SDL_Texture* composed = nullptr;
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
    };
    std::deque<MaskTextures> maskTextures;  // growing keeps references to the outer levels
    std::size_t maskDepth = 0;
    MaskTextures& maskTexturesOf(int w, int h) {
        if (maskTextures.size() <= maskDepth) maskTextures.resize(maskDepth + 1);
        MaskTextures& t = maskTextures[maskDepth];
        // A missing texture also counts as a mismatch, so a failed creation is tried again at the
        // next masked draw.
        if (t.w != w || t.h != h || !t.target || !t.composed) {
            release(t);
            t.target =
                SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            t.composed =
                SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
            t.w = w;
            t.h = h;
        }
        return t;
    }
    static void release(MaskTextures& t) {
        if (t.target) SDL_DestroyTexture(t.target);
        if (t.composed) SDL_DestroyTexture(t.composed);
        t = {};
    }
    void releaseMaskTextures() {
        for (auto& t : maskTextures) release(t);
        maskTextures.clear();
    }
    // These textures belong to an SDL renderer that is not owned here, so it must still exist when
    // the Renderer is destroyed.
    ~Impl() { releaseMaskTextures(); }
};

Renderer::Renderer(SDL_Renderer* renderer, Fonts& fonts)
    : impl_(std::make_unique<Impl>(renderer, fonts)) {}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
Renderer::~Renderer() = default;

const Letterbox& Renderer::letterbox() const {
    return impl_->box;
}

void Renderer::clearCaches() {
    // Everything dropped here is built again on demand by later draws.
    impl_->cache.clear();
    impl_->blits.clear();
    impl_->masks.clear();
    impl_->releaseMaskTextures();
}

void Renderer::setSkipHidden(bool on) {
    // Read once at the start of draw, and matters only with the software renderer.
    impl_->skipHidden = on;
}

void render::setFastBlits(Renderer& renderer, bool on) {
    // With this off, submit sends every draw to SDL.
    renderer.impl_->fastBlits = on;
}

void Renderer::draw(const Stage& stage) {
    Impl& d = *impl_;
    d.cache.beginFrame();
    d.blits.beginFrame();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.sdl, &w, &h);
    d.box = Letterbox::fit(w, h);
    SDL_SetRenderDrawBlendMode(d.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(d.sdl, 0, 0, 0, 255);
    // Blackens the entire output, bars included, before the clip confines drawing to the stage.
    SDL_RenderClear(d.sdl);
    // Objects may stand outside the stage (bars, veils): the bars stay black.
    const Point tl = d.box.toOutput({0, 0});
    const Point br = d.box.toOutput({kStageWidth, kStageHeight});
    d.clip = {static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), 0, 0};
    // Both edges are rounded and the size is their difference: 10.4 to 110.6 gives 10 to 111,
    // width 101, where rounding the width itself would give 100.
    d.clip.w = static_cast<int>(std::lround(br.x)) - d.clip.x;
    d.clip.h = static_cast<int>(std::lround(br.y)) - d.clip.y;
    SDL_RenderSetClipRect(d.sdl, &d.clip);
    const Affine toOutput{d.box.scale, 0, 0, d.box.scale, d.box.offsetX, d.box.offsetY};
    d.gathering = d.software && d.skipHidden;
    if (const auto& root = stage.root()) d.drawObject(*root, toOutput, 1.0);
    // Still inside the clip, since the gathered draws reach SDL only now.
    if (d.gathering) d.drawGathered();
    // Lifts the clip so that it does not limit what the caller draws next.
    SDL_RenderSetClipRect(d.sdl, nullptr);
}

}  // namespace platform
