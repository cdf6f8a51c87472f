#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

double outputScale(const Affine& m) {
    return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

Bounds grow(const Bounds& b, double by) {
    Bounds o{b.xMin - by, b.yMin - by, b.xMax + by, b.yMax + by};
    if (o.xMin > o.xMax) o.xMin = o.xMax = (b.xMin + b.xMax) / 2;
    if (o.yMin > o.yMax) o.yMin = o.yMax = (b.yMin + b.yMax) / 2;
    return o;
}

}  // namespace

struct Renderer::Impl {
    Impl(SDL_Renderer* r, Fonts& f) : sdl(r), fonts(f), cache(r, f) {}

    SDL_Renderer* sdl;
    Fonts& fonts;
    render::TextureCache cache;
    Letterbox box;
    Mesh mesh;
    SDL_Rect clip{0, 0, 0, 0};  // of the current target, in its pixels

    void flush(SDL_Texture* tex, SDL_BlendMode blend) {
        if (mesh.empty()) return;
        if (tex) SDL_SetTextureBlendMode(tex, blend);
        SDL_SetRenderDrawBlendMode(sdl, blend);
        SDL_RenderGeometry(sdl, tex, mesh.vertices.data(), static_cast<int>(mesh.vertices.size()),
                           mesh.indices.data(), static_cast<int>(mesh.indices.size()));
        mesh.clear();
    }

    void drawObject(const DisplayObject& o, const Affine& parent, double parentAlpha) {
        if (o.removed() || !o.isVisible) return;
        const double alpha = parentAlpha * std::clamp(o.alpha, 0.0, 1.0);
        if (!(alpha > 0)) return;
        const Affine m = parent * o.localTransform();
        switch (o.kind()) {
            case DisplayKind::Group: {
                const auto& g = static_cast<const Group&>(o);
                if (g.mask())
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
        SDL_Texture* tex = img.loaded() ? cache.image(img.data(), img.filter) : nullptr;
        if (!tex) return;
        const Bounds b = img.localBounds();
        Point c[4] = {{b.xMin, b.yMin}, {b.xMin, b.yMax}, {b.xMax, b.yMax}, {b.xMax, b.yMin}};
        const SDL_Color color = render::toSdlColor(img.fill, alpha);
        const Distortion& d = img.distortion;
        if (d.enabled) {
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
        flush(tex, SDL_BLENDMODE_BLEND);
    }

    void drawRect(const Rect& r, const Affine& m, double alpha) {
        const Bounds b = r.localBounds();
        const bool rounded = r.kind() == DisplayKind::RoundedRect;
        const double radius = rounded ? static_cast<const RoundedRect&>(r).radius : 0;
        const int seg =
            rounded ? std::clamp(static_cast<int>(std::ceil(radius * outputScale(m) / 2)), 2, 16)
                    : 0;
        const double sw = std::max(0.0, r.strokeWidth);
        if (r.fill.a > 0) {
            render::addConvex(mesh, m, render::roundedOutline(b, radius, seg),
                              render::toSdlColor(r.fill, alpha));
        }
        // The stroke sits across the edge, half inside and half outside.
        if (sw > 0 && r.stroke.a > 0) {
            render::addRing(
                mesh, m, render::roundedOutline(grow(b, sw / 2), radius + sw / 2, seg),
                render::roundedOutline(grow(b, -sw / 2), std::max(0.0, radius - sw / 2), seg),
                render::toSdlColor(r.stroke, alpha));
        }
        flush(nullptr, SDL_BLENDMODE_BLEND);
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
        const double unit = static_cast<double>(layoutPx) / px;  // points per texture pixel
        const Bounds b = t.localBounds();
        const SDL_Color color = render::toSdlColor(t.fill, alpha);
        const bool axisAligned = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
        for (const auto& line : layout.lines) {
            const auto* tex = cache.text(line.text, px);
            if (!tex) continue;
            double x0 = b.xMin + line.x, y0 = b.yMin + line.y;
            if (axisAligned) {
                // Whole output pixels keep unscaled glyphs crisp.
                const Point o = m.apply({x0, y0});
                x0 += (std::round(o.x) - o.x) / m.a;
                y0 += (std::round(o.y) - o.y) / m.d;
            }
            const double w = tex->width * unit, h = tex->height * unit;
            const Point c[4] = {{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}};
            render::addQuad(mesh, m, c, color);
            flush(tex->texture, SDL_BLENDMODE_BLEND);
        }
    }

    void drawEmitter(const Emitter& e, const Affine& m, double alpha) {
        const EmitterParams& p = e.params();
        SDL_Texture* tex = cache.image(p.texture, Filter{});
        if (!tex || e.particles().empty()) return;
        for (const auto& q : e.particles()) {
            const double hs = q.size / 2;
            if (!(hs > 0)) continue;
            // Authored with y up: drawn the same way up on the y-down stage.
            const double cx = q.x, cy = -q.y;
            const double a = q.rotation * std::numbers::pi / 180.0;
            const double cs = std::cos(a) * hs, sn = std::sin(a) * hs;
            auto at = [&](double ux, double uy) {
                return Point{cx + ux * cs - uy * sn, cy + ux * sn + uy * cs};
            };
            const Point c[4] = {at(-1, -1), at(-1, 1), at(1, 1), at(1, -1)};
            const Color col{q.color.r * e.fill.r, q.color.g * e.fill.g, q.color.b * e.fill.b,
                            q.color.a * e.fill.a};
            render::addQuad(mesh, m, c, render::toSdlColor(col, alpha));
        }
        flush(tex, p.additive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    }

    // The group is drawn into a texture of its own, read back, multiplied by
    // the mask and blended in. Only the mask's box is drawn: outside the mask
    // nothing shows.
    void drawMasked(const Group& g, const Affine& m, double alpha) {
        SDL_Surface* mask = g.mask()->surface();
        if (!mask) return;
        const double mw = mask->w, mh = mask->h;
        const Affine maskToGroup{g.maskScaleX,
                                 0,
                                 0,
                                 g.maskScaleY,
                                 g.maskX - mw / 2 * g.maskScaleX,
                                 g.maskY - mh / 2 * g.maskScaleY};
        const Affine maskToOut = m * maskToGroup;
        const auto outToMask = maskToOut.inverse();
        if (!outToMask) return;
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (Point p : {Point{0, 0}, Point{mw, 0}, Point{0, mh}, Point{mw, mh}}) {
            const Point o = maskToOut.apply(p);
            x0 = std::min(x0, o.x);
            y0 = std::min(y0, o.y);
            x1 = std::max(x1, o.x);
            y1 = std::max(y1, o.y);
        }
        SDL_Rect r{static_cast<int>(std::floor(std::max<double>(x0, clip.x))),
                   static_cast<int>(std::floor(std::max<double>(y0, clip.y))), 0, 0};
        r.w = static_cast<int>(std::ceil(std::min<double>(x1, clip.x + clip.w))) - r.x;
        r.h = static_cast<int>(std::ceil(std::min<double>(y1, clip.y + clip.h))) - r.y;
        if (r.w <= 0 || r.h <= 0) return;

        SDL_Texture* target =
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, r.w, r.h);
        if (!target) {
            Log::get().once(LogLevel::Error, "mask-target",
                            std::string("mask not drawn: ") + SDL_GetError());
            return;
        }
        SDL_Texture* previous = SDL_GetRenderTarget(sdl);
        const SDL_Rect savedClip = clip;
        SDL_SetRenderTarget(sdl, target);
        clip = {0, 0, r.w, r.h};
        SDL_RenderSetClipRect(sdl, &clip);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
        SDL_RenderClear(sdl);
        const Affine shift{1, 0, 0, 1, -static_cast<double>(r.x), -static_cast<double>(r.y)};
        const Affine inner = shift * m;
        for (const auto& c : g.children()) drawObject(*c, inner, alpha);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(r.w) *
                                         static_cast<std::size_t>(r.h) * 4);
        const bool read =
            SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), r.w * 4) == 0;
        SDL_SetRenderTarget(sdl, previous);
        clip = savedClip;
        SDL_RenderSetClipRect(sdl, &clip);
        SDL_DestroyTexture(target);
        if (!read) return;

        render::applyMask(pixels, r.w, r.h, r.x, r.y, mask, *outToMask);
        SDL_Texture* composed =
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, r.w, r.h);
        if (!composed) return;
        SDL_UpdateTexture(composed, nullptr, pixels.data(), r.w * 4);
        SDL_SetTextureBlendMode(composed, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(sdl, composed, nullptr, &r);
        SDL_DestroyTexture(composed);
    }
};

Renderer::Renderer(SDL_Renderer* renderer, Fonts& fonts)
    : impl_(std::make_unique<Impl>(renderer, fonts)) {}

Renderer::~Renderer() = default;

const Letterbox& Renderer::letterbox() const {
    return impl_->box;
}

void Renderer::clearCaches() {
    impl_->cache.clear();
}

void Renderer::draw(const Stage& stage) {
    Impl& d = *impl_;
    d.cache.beginFrame();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(d.sdl, &w, &h);
    d.box = Letterbox::fit(w, h);
    SDL_SetRenderDrawBlendMode(d.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(d.sdl, 0, 0, 0, 255);
    SDL_RenderClear(d.sdl);
    // Objects may stand outside the stage (bars, veils): the bars stay black.
    const Point tl = d.box.toOutput({0, 0});
    const Point br = d.box.toOutput({kStageWidth, kStageHeight});
    d.clip = {static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), 0, 0};
    d.clip.w = static_cast<int>(std::lround(br.x)) - d.clip.x;
    d.clip.h = static_cast<int>(std::lround(br.y)) - d.clip.y;
    SDL_RenderSetClipRect(d.sdl, &d.clip);
    const Affine toOutput{d.box.scale, 0, 0, d.box.scale, d.box.offsetX, d.box.offsetY};
    if (const auto& root = stage.root()) d.drawObject(*root, toOutput, 1.0);
    SDL_RenderSetClipRect(d.sdl, nullptr);
}

}  // namespace platform
