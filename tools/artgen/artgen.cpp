// Makes the game's stand-in art and sounds from a manifest, one line per file:
//
//   box    PATH W H #RRGGBB[AA] LABEL...
//   fill   PATH W H #RRGGBB[AA]              (one flat colour, nothing else)
//   border PATH W H #RRGGBB[AA] THICKNESS
//   digits PREFIX W H #RRGGBB[AA] CHARS [outline=#RRGGBB]  (PREFIX + char + ".png" each)
//   tone   PATH MILLISECONDS HERTZ
//   pic    PATH W H #RRGGBB[AA] [LABEL...] = LAYER [+ LAYER]... [| TEXT]
//   chara  PATH W H piece|large|cutin        (the character of the file's number)
//   snd    PATH MILLISECONDS HERTZ = SOURCE [from=S] [len=S] [fade=S] [gain=DB]
//
// "pic", "chara" and "snd" take pictures and sounds from the packaged free
// fantasy game data (the folder given by --source). Without it they fall back
// to what the first words describe: a box with the colour and label, or a tone.
// A LAYER is a source (a packaged picture, #RRGGBB[AA], grad:#TOP:#BOTTOM,
// glow:#RRGGBB[AA] (a soft round light) or frame:#RRGGBB:THICKNESS) and options: crop=X,Y,W,H, trim
// (to the opaque part), flip, at=X,Y,W,H (default: the whole picture), fit (default), cover,
// stretch, native or tile=SIZE (mirrored copies), top or bottom (the side a fit or cover keeps),
// tc=#RRGGBB (team colour), tint=#RRGGBBAA (towards the colour by AA),
// alpha=F and outline=#RRGGBB. "| [size=N] [color=#RRGGBB] TEXT" writes an
// outlined text (white unless told) in the middle. A character's look comes from characters.txt
// beside the manifest (number -> sprite and portrait) and its attribute and rarity from the master
// data: the team colour and backdrop by attribute, the frame by rarity.
//
// Blank lines and lines starting with '#' are skipped. Paths are relative to
// the output folder given for the line's kind ("image/document/" and "sound/"
// go to the asset folder, everything else to the resource folder).
// Asset lines carry "tag=N" after the path, their download group; the asset
// folder gets loadfiles.sql, the rows of the server's asset list for them
// (stamped with the manifest's time, so an edit makes every file new).
// With --cache FILE a file whose line and sources are unchanged is not made again;
// --jobs N (4) shares the lines out to that many processes; with --own DIR a file
// that DIR holds at a line's path (the product's own art) is copied instead.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture.h"
#include "rules/chara_table.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

// Bump when the drawing changes, so cached files are made again.
constexpr const char* kDrawVersion = "art-6";

// Halves each channel and makes the result opaque. A caller that wants the old alpha has to put it
// back, as box() does for its rim.
Rgba darker(Rgba c) {
    return {static_cast<Uint8>(c.r / 2), static_cast<Uint8>(c.g / 2), static_cast<Uint8>(c.b / 2),
            255};
}

// Moves each channel the share t of its way to 255 and keeps alpha. With t = 0.18 a channel of 100
// becomes 100 + 155 * 0.18, cut to 127.
Rgba lighter(Rgba c, float t) {
    auto up = [t](Uint8 v) { return static_cast<Uint8>(v + (255 - v) * t); };
    return {up(c.r), up(c.g), up(c.b), c.a};
}

// Weighs the channels by how bright they look; the weights add up to 1000. Yellow 244,208,63 gives
// 202 and gets dark ink, red 224,82,58 gives 121 and gets light ink.
Rgba contrastText(Rgba c) {
    const int lum = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
    return lum > 140 ? Rgba{20, 20, 20, 255} : Rgba{250, 250, 250, 255};
}

const Rgba kInk{16, 12, 20, 255};
const Rgba kWhite{255, 255, 255, 255};

// Paths of the manifest are plain: letters, digits and "/._-+" only.
bool plainPath(const std::string& p) {
    // An absolute path would replace the folder it is joined to, and ".." could climb out of it,
    // so both are refused along with the empty path.
    if (p.empty() || p.front() == '/' || p.find("..") != std::string::npos) return false;
    for (unsigned char c : p)
        if (!std::isalnum(c) && c != '/' && c != '.' && c != '_' && c != '-' && c != '+')
            return false;
    return true;
}

// "sound/" has to lead the path, while "image/document/" may stand anywhere in it. The answer
// picks the output folder and decides whether the line needs a tag.
bool isAssetPath(const std::string& p) {
    return p.rfind("sound/", 0) == 0 || p.find("image/document/") != std::string::npos;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Joins the words from "from" up to, but not including, "to" with single spaces. A "to" past the
// end is cut to the number of words, and an empty range gives an empty string.
std::string joined(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < w.size(); ++i) out += (out.empty() ? "" : " ") + w[i];
    return out;
}

// True only when all four numbers were read. On failure r may already hold some of them, so
// callers use it only after true.
bool parseRect(const std::string& s, Rect& r) {
    return std::sscanf(s.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) == 4;
}

// Mixes one string into a running FNV-1a hash. The extra 0xff step marks the end of the string, so
// "ab" then "c" does not hash like "a" then "bc".
std::uint64_t fnv(std::uint64_t h, const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return (h ^ 0xff) * 1099511628211ull;
}

// One row of the server's asset list. The directory keeps its final slash, so directory + name is
// the manifest's path again.
struct AssetRow {
    std::string directory, name;
    int tag = 0;
};

// Writes one insert per row that turns into an update when the row exists, so the script can be
// run again. Names go between the quotes as they are; main passes only paths that plainPath
// accepted, which hold no quotes.
bool writeAssetRows(const fs::path& file, const std::vector<AssetRow>& rows, long long modified) {
    std::ofstream out(file);
    out << "-- Made by artgen from the art manifest: the asset list of the stand-in files.\n";
    for (const auto& r : rows) {
        out << "INSERT INTO `loadfiles` (`directory`,`name`,`tag`,`flag`,`modified`) VALUES ('"
            << r.directory << "','" << r.name << "'," << r.tag << ",0," << modified
            << ") ON DUPLICATE KEY UPDATE `tag`=VALUES(`tag`),`modified`=VALUES(`modified`);\n";
    }
    // Without rows the script still holds one harmless statement instead of just a comment.
    if (rows.empty()) out << "SELECT 1;\n";
    return static_cast<bool>(out);
}

// WAV numbers are stored low byte first. Writing the bytes one by one gives that order whatever
// the machine's own order is.
void put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Writes a mono 16-bit sine as a complete WAV file, making its folder when needed. It serves the
// tone lines and is also the fallback for sounds that cannot be taken from the package.
bool makeTone(const fs::path& out, int ms, double hz) {
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    const int rate = 22050;
    // At 22050 samples a second, 500 ms is 11025 samples. That makes 22050 bytes of data and a
    // RIFF size of 22086, the 36 header bytes that follow the size field included.
    const int n = rate * ms / 1000;
    std::ofstream f(out, std::ios::binary);
    if (!f) return false;
    f.write("RIFF", 4);
    put32(f, static_cast<std::uint32_t>(36 + n * 2));
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, rate);
    // Bytes per second, then bytes per sample frame and bits per sample. They have to agree with
    // the rate and the mono 16-bit format above.
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, static_cast<std::uint32_t>(n * 2));
    for (int i = 0; i < n; ++i) {
        // A short fade at both ends keeps the tone from clicking.
        const double edge = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
        // The 0.3 keeps the tone well below full scale. The edge factor rises from 0 to 1 over 10
        // ms, about 220 samples, and falls the same way at the end.
        const double v = std::sin(2 * M_PI * hz * i / rate) * 0.3 * edge;
        put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)));
    }
    return static_cast<bool>(f);
}

// Takes the first font file that exists, so bold is preferred. An empty result makes Maker::font
// return null for every size.
std::string findFont() {
    const char* candidates[] = {
        "/usr/share/fonts/truetype/migmix/migmix-1p-bold.ttf",
        "/usr/share/fonts/truetype/migmix/migmix-1p-regular.ttf",
    };
    for (const char* c : candidates)
        if (fs::exists(c)) return c;
    return {};
}

// The attribute colours of the game's art: none, fire, water, wood, light, dark.
Rgba attributeColour(int atb) {
    static const Rgba c[] = {{150, 150, 160, 255}, {224, 82, 58, 255},  {58, 123, 224, 255},
                             {76, 175, 80, 255},   {244, 208, 63, 255}, {142, 68, 173, 255}};
    // A number outside 0 to 5 gets the grey of "none" instead of reading past the table.
    return c[(atb >= 0 && atb <= 5) ? atb : 0];
}

// Frames by rarity: bronze, silver, gold, platinum, rainbow-pink.
Rgba rarityColour(int rare) {
    static const Rgba c[] = {{166, 112, 72, 255},
                             {192, 200, 212, 255},
                             {242, 193, 78, 255},
                             {127, 219, 255, 255},
                             {255, 110, 200, 255}};
    // Rarity counts from 1 and the table from 0. Values outside are pulled to the nearest end: 0
    // gives bronze, 9 gives the fifth colour.
    return c[std::clamp(rare, 1, 5) - 1];
}

// How one character is drawn, read from a row of characters.txt. The options are also kept as
// text, because main puts them into the cache key and so redraws the character when one changes.
struct CharaArt {
    std::string sprite, portrait;  // package paths; portrait may be empty
    bool flip = false;
    bool tint = false;  // towards tintColour, or the attribute's colour when that is unset
    std::optional<Rgba> tintColour;
    std::string options;
};

// Holds the output folders, the package lookup and the fonts and pictures already opened, and
// draws boxes and layers with them. The drawing methods that can fail return false through fail()
// and leave the reason in error.
class Maker {
  public:
    Maker(fs::path source, fs::path res, fs::path assets)
        : source_(std::move(source)), res_(std::move(res)), assets_(std::move(assets)) {
        // The package counts as present only if its core picture folder is there. Otherwise
        // packaged() finds nothing and main goes over to boxes and tones.
        havePackage_ = !source_.empty() && fs::is_directory(source_ / "data/core/images");
        font_ = findFont();
    }
    // Fonts must be closed while the font engine is still running, so a Maker has to be gone
    // before TTF_Quit.
    ~Maker() {
        for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    }

    bool havePackage() const { return havePackage_; }
    fs::path where(const std::string& p) const { return (isAssetPath(p) ? assets_ : res_) / p; }

    // A packaged file by its short path, searched in the package's picture,
    // sound and music folders.
    std::optional<fs::path> packaged(const std::string& rel) const {
        // plainPath also turns away manifest words that are no files, such as "#ff0000" or
        // "at=0,0,8,8", so main may hand in each word of a line when it builds the cache key.
        if (!havePackage_ || !plainPath(rel)) return std::nullopt;
        for (const char* base :
             {"data/core/images/", "images/", "data/core/sounds/", "sounds/", "data/core/music/"}) {
            fs::path p = source_ / base / rel;
            // The first folder that holds the file wins, so a core picture hides one of the same
            // name in the later folders.
            if (fs::is_regular_file(p)) return p;
        }
        return std::nullopt;
    }

    // Opens each size and outline once and keeps it. The size is first held between 6 and 64, so a
    // tall picture's label stops growing at 64. Null means that there is no font or that it could
    // not be opened.
    TTF_Font* font(int size, int outline = 0) {
        if (font_.empty()) return nullptr;
        size = std::clamp(size, 6, 64);
        // Size and outline in one number: size 21 with outline 2 gives 338. The outline takes the
        // part below 16.
        const int key = size * 16 + outline;
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(font_.c_str(), size);
        // The outline is a setting of the font object itself, so the plain and the outlined form
        // of one size need separate entries.
        if (f && outline) TTF_SetFontOutline(f, outline);
        fonts_[key] = f;
        return f;
    }

    // Reads a picture once and hands out a pointer into the map. Later loads leave that pointer
    // valid, because a std::map does not move its entries; makeChara relies on this when it holds
    // sprite and portrait together. A file that cannot be read gives null and is tried again next
    // time.
    const Picture* load(const fs::path& file) {
        auto it = loaded_.find(file.string());
        if (it != loaded_.end()) return &it->second;
        auto p = loadPicture(file);
        if (!p) return nullptr;
        return &loaded_.emplace(file.string(), std::move(*p)).first->second;
    }

    // A panel: a darker rim, a face lit from above and the label, outlined when light.
    Picture box(int w, int h, Rgba fill, const std::string& text) {
        Rgba rim = darker(fill);
        // darker() makes its result opaque, so the fill's alpha is put back and a see-through box
        // keeps a see-through rim.
        rim.a = fill.a;
        Picture p = flat(w, h, rim);
        // The rim is a 24th of the shorter side and at least 1 pixel: 2 for a 48 by 48 box. If it
        // would leave no face, the whole box stays in the rim colour.
        const int border = std::max(1, std::min(w, h) / 24);
        if (w > 2 * border && h > 2 * border)
            over(p, gradient(w - 2 * border, h - 2 * border, lighter(fill, 0.18f), fill), border,
                 border);
        const Rgba ink = contrastText(fill);
        // contrastText returns 20 or 250, so this only tells dark ink from light. Light ink gets a
        // dark outline, for which the second font is opened.
        if (ink.r > 128) {
            label(p, font(h / 3), font(h / 3, std::max(1, h / 30)), text, {0, 0, w, h}, ink, kInk);
        } else {
            label(p, font(h / 3), nullptr, text, {0, 0, w, h}, ink, ink);
        }
        return p;
    }

    // Writes text with an outline a tenth of its size, at least 1 pixel. Both fonts come from the
    // same size so that the outline fits the letters.
    void text(Picture& p, const std::string& t, Rect r, int size, Rgba ink = kWhite) {
        label(p, font(size), font(size, std::max(1, size / 10)), t, r, ink, kInk);
    }

    // The reason for the latest failure, set by fail(); main prints it with the line's place in
    // the manifest.
    std::string error;
    std::optional<Rgba> standIn;  // set when the package is missing

    // Draws one layer's words into the canvas.
    bool layer(Picture& canvas, const std::vector<std::string>& w) {
        if (w.empty()) return fail("an empty layer");
        const std::string& src = w[0];
        // Without at= the layer covers the whole canvas, scaled to fit inside it.
        Rect at{0, 0, canvas.w, canvas.h};
        std::string mode = "fit", side;
        std::optional<Rect> cut;
        std::optional<Rgba> tc, tint, ring;
        bool trim = false, flip = false;
        int tile = 0;
        float alpha = 1;
        // Word 0 is the source, the rest are options in free order. A known key with a value that
        // cannot be read falls through to the last branch, so "tile=0" is reported as an unknown
        // option just like a misspelt word. For a repeated option the last one counts.
        for (std::size_t i = 1; i < w.size(); ++i) {
            const std::string& o = w[i];
            const auto eq = o.find('=');
            const std::string key = o.substr(0, eq),
                              value = eq == std::string::npos ? "" : o.substr(eq + 1);
            Rgba c;
            Rect r;
            if (key == "crop" && parseRect(value, r))
                cut = r;
            else if (key == "at" && parseRect(value, r))
                at = r;
            else if (o == "trim")
                trim = true;
            else if (o == "flip")
                flip = true;
            else if (o == "fit" || o == "cover" || o == "stretch" || o == "native")
                mode = o;
            else if (o == "top" || o == "bottom")
                side = o;
            else if (key == "tile" && (tile = std::atoi(value.c_str())) > 0)
                mode = "tile";
            else if (key == "tc" && parseColor(value, c))
                tc = c;
            else if (key == "tint" && parseColor(value, c))
                tint = c;
            else if (key == "outline" && parseColor(value, c))
                ring = c;
            else if (key == "alpha")
                alpha = std::strtof(value.c_str(), nullptr);
            else
                return fail("unknown option " + o);
        }
        Picture pic;
        Rgba c;
        // Colours are tried before files. Flat colours, gradients and glows are made at the size
        // of the target rectangle, so "native" puts them down without scaling.
        if (parseColor(src, c)) {
            pic = flat(at.w, at.h, c);
            mode = "native";
        } else if (src.rfind("grad:", 0) == 0) {
            Rgba top, bottom;
            // The shortest gradient after "grad:" is two colours of 7 characters and a colon, 15
            // in all. The search from 6 skips the first "#" and finds the colon between the
            // colours.
            if (src.size() < 5 + 15 || !parseColor(src.substr(5, src.find(':', 6) - 5), top) ||
                !parseColor(src.substr(src.find(':', 6) + 1), bottom))
                return fail("bad gradient " + src);
            pic = gradient(at.w, at.h, top, bottom);
            mode = "native";
        } else if (src.rfind("glow:", 0) == 0) {
            if (!parseColor(src.substr(5), c)) return fail("bad glow " + src);
            pic = glow(at.w, at.h, c);
            mode = "native";
        } else if (src.rfind("frame:", 0) == 0) {
            const auto colon = src.find(':', 6);
            if (colon == std::string::npos || !parseColor(src.substr(6, colon - 6), c))
                return fail("bad frame " + src);
            // A frame goes straight onto the canvas and returns, so the options for pictures, such
            // as crop, flip, tint and alpha, play no part in it; only at= does.
            frame(canvas, at, c, std::max(1, std::atoi(src.c_str() + colon + 1)));
            return true;
        } else {
            if (standIn) {
                // Without the package a picture's place shows as a box of the line's colour.
                over(canvas, box(at.w, at.h, *standIn, ""), at.x, at.y);
                return true;
            }
            // Source names are looked up here and not at parsing, so a run without the package
            // never reports a missing picture.
            auto file = packaged(src);
            if (!file) return fail("the package has no " + src);
            const Picture* loaded = load(*file);
            if (!loaded) return fail("cannot read " + file->string());
            // A copy, because the steps below change the picture and the loaded one is shared with
            // other lines.
            pic = *loaded;
        }
        // The order matters: trim looks for opaque pixels only inside the crop, and the tint goes
        // over the team colour, not under it. The tint's own alpha is its strength, so an AA of 80
        // (128 of 255) moves the picture about halfway.
        if (cut) pic = crop(pic, *cut);
        if (trim) pic = crop(pic, opaqueBounds(pic));
        if (flip) pic = flipped(pic);
        if (tc) recolourTeam(pic, *tc);
        if (tint) blend(pic, *tint, tint->a / 255.f);
        place(canvas, pic, at, mode, side, tile, ring, alpha);
        return true;
    }

    // Fits, covers, stretches or tiles a picture into a rectangle of the canvas.
    void place(Picture& canvas, Picture pic, Rect at, const std::string& mode,
               const std::string& side, int tile, std::optional<Rgba> ring, float alpha = 1) {
        // Nothing to draw is not an error; it also keeps the divisions by the picture's width and
        // height below from meeting zero.
        if (pic.empty() || at.w <= 0 || at.h <= 0) return;
        Picture out;
        int x = at.x, y = at.y;
        if (mode == "tile") {
            // Mirrored copies side by side meet edge to like edge: no seams.
            const Picture cell = resized(pic, tile, std::max(1, tile * pic.h / pic.w));
            // Picked by column and row, odd or even: plain, flipped, upside down, both. Column 1
            // of row 1 gives index 1 + 2 = 3. A 32 by 64 picture with tile=16 makes cells of 16 by
            // 32.
            const Picture cells[4] = {cell, flipped(cell), flippedVertically(cell),
                                      flipped(flippedVertically(cell))};
            // The tiles are drawn into a picture of the target's size first, which cuts off those
            // that stick out at the right and bottom.
            out = Picture(at.w, at.h);
            for (int ty = 0, j = 0; ty < at.h; ty += cell.h, ++j)
                for (int tx = 0, i = 0; tx < at.w; tx += cell.w, ++i)
                    over(out, cells[(i % 2) + 2 * (j % 2)], tx, ty);
        } else if (mode == "stretch") {
            out = resized(pic, at.w, at.h);
        } else if (mode == "native") {
            out = pic;
            // Centred in the rectangle. A picture larger than it gets a negative offset and sticks
            // out evenly on both sides.
            x += (at.w - pic.w) / 2;
            y += (at.h - pic.h) / 2;
        } else {
            const float kx = static_cast<float>(at.w) / pic.w,
                        ky = static_cast<float>(at.h) / pic.h;
            // Cover takes the larger scale and fills the rectangle, fit the smaller and stays
            // inside. For 100 by 50 into 40 by 40 the scales are 0.4 and 0.8: fit gives 40 by 20,
            // cover 80 by 40.
            const float k = mode == "cover" ? std::max(kx, ky) : std::min(kx, ky);
            const int w = std::max(1, static_cast<int>(std::lround(pic.w * k)));
            const int h = std::max(1, static_cast<int>(std::lround(pic.h * k)));
            out = resized(pic, w, h);
            // The height left over: positive or zero for fit, negative or zero for cover. "bottom"
            // uses all of it as offset, the default half.
            const int spareY = at.h - h;
            const int dy = side == "top" ? 0 : side == "bottom" ? spareY : spareY / 2;
            if (mode == "cover") {
                // Cutting to the rectangle keeps the surplus off the rest of the canvas. In the 80
                // by 40 case the cut starts at x = 20. As dy is negative when the picture is too
                // tall, -dy is the first row kept.
                out = crop(out, {(w - at.w) / 2, -dy, at.w, at.h});
            } else {
                x += (at.w - w) / 2;
                y += dy;
            }
        }
        // The ring is added after scaling, so its width follows the size drawn and not the size of
        // the source. Alpha comes after it and fades the ring along with the picture.
        if (ring) out = outlined(out, *ring, std::max(1, std::min(out.w, out.h) / 48));
        if (alpha < 1) multiplyAlpha(out, alpha);
        over(canvas, out, x, y);
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }

  private:
    fs::path source_, res_, assets_;
    bool havePackage_ = false;
    std::string font_;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::string, Picture> loaded_;
};

// Splits "LAYER + LAYER ... | TEXT" into layers and the text.
void splitLayers(const std::vector<std::string>& w, std::size_t from,
                 std::vector<std::vector<std::string>>& layers, std::string& text) {
    // Starts with one empty layer, so there is at least one after the call. "+" and "|" count only
    // as words of their own, and two "+" in a row leave an empty layer, which Maker::layer
    // refuses.
    layers.emplace_back();
    for (std::size_t i = from; i < w.size(); ++i) {
        if (w[i] == "|") {
            // Everything after the first "|" is text, so a later "+" or "|" is written out as it
            // stands.
            text = joined(w, i + 1, w.size());
            break;
        }
        if (w[i] == "+") {
            layers.emplace_back();
        } else {
            layers.back().push_back(w[i]);
        }
    }
}

// Reads number, sprite, portrait and options from each row. Bad rows are reported with their line
// number and skipped, so one mistake does not hide the rest; a file that cannot be opened gives an
// empty table.
std::map<int, CharaArt> readCharaTable(const fs::path& file, std::vector<std::string>& problems) {
    std::map<int, CharaArt> table;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#') continue;
        const auto w = words(line);
        if (w.size() < 3 || std::atoi(w[0].c_str()) <= 0) {
            problems.push_back(file.string() + ":" + std::to_string(n) +
                               ": want NO SPRITE PORTRAIT");
            continue;
        }
        // "-" stands for no portrait and is stored as an empty string, which makeChara tests for.
        CharaArt a{w[1], w[2] == "-" ? "" : w[2], false, false, std::nullopt, ""};
        for (std::size_t i = 3; i < w.size(); ++i) {
            Rgba c;
            if (w[i] == "flip") {
                a.flip = true;
            } else if (w[i] == "tint") {
                // Plain "tint" leaves the colour unset, so makeChara uses the colour of the
                // character's attribute.
                a.tint = true;
            } else if (w[i].rfind("tint=", 0) == 0 && parseColor(w[i].substr(5), c)) {
                a.tint = true;
                a.tintColour = c;
            } else {
                problems.push_back(file.string() + ":" + std::to_string(n) + ": unknown option " +
                                   w[i]);
            }
            a.options += " " + w[i];
        }
        // emplace does not replace, so with a repeated number the first row stays in force and the
        // second is reported.
        if (!table.emplace(std::atoi(w[0].c_str()), a).second)
            problems.push_back(file.string() + ":" + std::to_string(n) + ": number again");
    }
    return table;
}

// Null for a number that the master data lacks; callers have to test for it before they use the
// attribute or rarity.
const game::chara_table::Row* charaRow(int no) {
    for (const auto& r : game::chara_table::rows())
        if (r.no == no) return &r;
    return nullptr;
}

// The backdrop of a character's large picture: its attribute's colour, darker below.
Picture charaBackdrop(int w, int h, int atb) {
    const Rgba c = attributeColour(atb);
    Picture p = gradient(w, h, lighter(c, 0.45f), darker(c));
    // A soft ring of light behind the figure.
    Picture glow(w, h);
    // The light sits a little below the middle. For 200 by 300 its centre is 100,165 and its
    // radius 90.
    const float cx = w / 2.f, cy = h * 0.55f, rad = std::min(w, h) * 0.45f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance in radii: 0 at the centre and 1 at the rim. The light falls evenly from
            // 0.35 to nothing, and the clamp keeps pixels outside the circle empty.
            const float d = std::hypot(x - cx, y - cy) / rad;
            const float a = std::clamp(1 - d, 0.f, 1.f) * 0.35f;
            glow.at(x, y) = {a, a, a, a};
        }
    over(p, glow, 0, 0);
    return p;
}

// Draws one character in one of three styles. Row, sprite and portrait are all checked before out
// is first written, so a failure leaves out as it was.
bool makeChara(Maker& m, const std::string& style, int no, const CharaArt& art, int w, int h,
               Picture& out) {
    const auto* row = charaRow(no);
    if (!row) return m.fail("no character " + std::to_string(no) + " in the master data");
    const Rgba team = attributeColour(row->atb);
    const auto spriteFile = m.packaged(art.sprite);
    if (!spriteFile) return m.fail("the package has no " + art.sprite);
    const Picture* spriteLoaded = m.load(*spriteFile);
    if (!spriteLoaded) return m.fail("cannot read " + spriteFile->string());
    // The empty margin is cut off first; otherwise the fit below would scale it too and the figure
    // would come out small.
    Picture sprite = crop(*spriteLoaded, opaqueBounds(*spriteLoaded));
    if (art.flip) sprite = flipped(sprite);
    // Team colour first, then the tint over the whole figure at a fixed strength of 0.45.
    recolourTeam(sprite, team);
    if (art.tint) blend(sprite, art.tintColour.value_or(team), 0.45f);
    const Picture* portrait = nullptr;
    if (!art.portrait.empty()) {
        const auto pf = m.packaged(art.portrait);
        if (!pf) return m.fail("the package has no " + art.portrait);
        portrait = m.load(*pf);
        if (!portrait) return m.fail("cannot read " + pf->string());
    }
    if (style == "piece") {
        out = Picture(w, h);
        // A piece has no backdrop or frame, only the outlined figure standing on the lower edge of
        // its padded area: 4 pixels on each side for a width of 64.
        const int pad = w / 16;
        m.place(out, sprite, {pad, pad, w - 2 * pad, h - 2 * pad}, "fit", "bottom", 0, kInk);
        return true;
    }
    out = charaBackdrop(w, h, row->atb);
    if (portrait) {
        Picture face = crop(*portrait, opaqueBounds(*portrait));
        if (art.flip) face = flipped(face);
        recolourTeam(face, team);
        // The large picture keeps the head and shoulders; the cut-in a band across the face.
        if (style == "cutin") {
            // The face fills the right two thirds and the figure stands in the left third. At a
            // width of 300 the face starts at x = 100 and is 200 wide.
            m.place(out, face, {w / 3, 0, w * 2 / 3, h}, "cover", "top", 0, std::nullopt);
            m.place(out, sprite, {8, h / 4, w / 3, h * 3 / 4 - 8}, "fit", "bottom", 0, kInk);
        } else {
            // Starts an eighth down and keeps the top of the face; what is too tall is cut at the
            // bottom.
            m.place(out, face, {0, h / 8, w, h - h / 8}, "cover", "top", 0, std::nullopt);
        }
    } else {
        // Without a portrait the sprite takes the place of the face, with room left around it for
        // the frame.
        const Rect stage = style == "cutin" ? Rect{w / 4, 8, w / 2, h - 16}
                                            : Rect{w / 10, h / 6, w - w / 5, h - h / 6 - h / 12};
        m.place(out, sprite, stage, "fit", "bottom", 0, kInk);
    }
    // The frame grows with rarity: 4 pixels for rarity 1, 8 for rarity 5. It is drawn last, over
    // the figure. The dark one is 2 wider and goes first, so a dark edge shows around the bright
    // one.
    const int t = 3 + row->rare;
    frame(out, {0, 0, w, h}, darker(rarityColour(row->rare)), t + 2);
    frame(out, {1, 1, w - 2, h - 2}, rarityColour(row->rare), t);
    return true;
}

// One sox call waiting to run. The args are the complete command, program name first; ms and hz
// describe the tone to write if the call fails.
struct SoundJob {
    fs::path out;
    std::vector<std::string> args;
    int ms = 0;
    double hz = 0;
};

// Runs sox on each job, four at a time; a job that fails falls back to its tone. Only
// its own children are waited for: the other workers are the caller's to reap.
int runSoundJobs(const std::vector<SoundJob>& jobs, bool& soxMissing) {
    // Counts only jobs for which the fallback tone could not be written either; a sox failure that
    // ends in a tone is not counted.
    int failed = 0;
    std::map<pid_t, const SoundJob*> running;
    // Waits for one given child and drops it from the map. Exit code 0 means that sox wrote the
    // file; anything else, a signal included, leads to the tone.
    auto reapOne = [&](pid_t pid) {
        int status = 0;
        const bool waited = ::waitpid(pid, &status, 0) == pid;
        const SoundJob* j = running[pid];
        running.erase(pid);
        if (waited && WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        // 127 is the code the child returns itself when execvp could not start the program.
        if (waited && WIFEXITED(status) && WEXITSTATUS(status) == 127) soxMissing = true;
        if (!makeTone(j->out, j->ms, j->hz)) ++failed;
    };
    for (const SoundJob& j : jobs) {
        // At the limit of four, this waits for the child with the lowest process number, even if
        // another one ends sooner.
        if (running.size() >= 4) reapOne(running.begin()->first);
        std::error_code ec;
        fs::create_directories(j.out.parent_path(), ec);
        std::vector<char*> argv;
        // The pointers lead into the job's own strings and the list ends with a null, as execvp
        // requires. It is built before the fork, so the child only has to start the program.
        for (const auto& a : j.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        // No child could be started, so the tone is written at once and the loop goes on.
        if (pid < 0) {
            if (!makeTone(j.out, j.ms, j.hz)) ++failed;
            continue;
        }
        // The map points into the caller's vector, which must not change until this function
        // returns.
        running[pid] = &j;
    }
    while (!running.empty()) reapOne(running.begin()->first);
    return failed;
}

// Looks for an executable sox in the folders of PATH without starting it. Empty entries are
// skipped, and an unset PATH gives false.
bool haveSox() {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((fs::path(d) / "sox").c_str(), X_OK) == 0) return true;
    return false;
}

// Path, size and time of change stand in for the contents, so large sources need not be read to
// notice a new version. The error codes keep a missing file from throwing.
std::string fileStamp(const fs::path& p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    const auto time = fs::last_write_time(p, ec).time_since_epoch().count();
    return p.string() + ":" + std::to_string(size) + ":" + std::to_string(time);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path source, cacheFile, own;
    int jobs = 4;
    std::vector<std::string> plain;
    // An option given last without its value falls into plain, as does an unknown one. The count
    // check then shows the usage text and returns 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--source" && i + 1 < args.size())
            source = args[++i];
        else if (args[i] == "--cache" && i + 1 < args.size())
            cacheFile = args[++i];
        else if (args[i] == "--own" && i + 1 < args.size())
            own = args[++i];
        else if (args[i] == "--jobs" && i + 1 < args.size())
            jobs = std::max(1, std::atoi(args[++i].c_str()));
        else
            plain.push_back(args[i]);
    }
    if (plain.size() != 3) {
        std::cerr << "usage: artgen MANIFEST RESOURCE_DIR ASSET_DIR [--source PACKAGE_DIR] "
                     "[--cache FILE] [--own DIR] [--jobs N]\n";
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path manifest = plain[0];
    std::ifstream in(manifest);
    if (!in) {
        std::cerr << "artgen: cannot read " << manifest << "\n";
        return 1;
    }
    // The dummy driver lets SDL work on a machine without a display.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (TTF_Init() != 0) {
        std::cerr << "artgen: font engine failed: " << TTF_GetError() << "\n";
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    int made = 0, kept = 0, failed = 0;
    {
        // The block around the Maker ends before TTF_Quit, so its fonts are closed in time.
        Maker maker(source, plain[1], plain[2]);
        if (!maker.havePackage()) {
            std::cout << "artgen: the packaged game art (wesnoth-1.16-data) is not at "
                      << (source.empty() ? std::string("any folder given") : source.string())
                      << ": drawing plain boxes and tones instead\n";
        }
        const bool sox = haveSox();
        bool soxMissing = false;
        std::vector<std::string> problems;
        const auto charaArt = readCharaTable(manifest.parent_path() / "characters.txt", problems);
        for (const auto& p : problems) std::cerr << p << "\n";
        // Each bad row counts as a failure: the other files are still made, but the run returns 1
        // and keeps no cache.
        failed += static_cast<int>(problems.size());

        std::map<std::string, std::string> cache, cacheOut;
        if (!cacheFile.empty()) {
            std::ifstream c(cacheFile);
            // Each record is the key and then the path. Reading by words works because manifest
            // paths are words themselves and hold no spaces.
            for (std::string key, path; c >> key >> path;) cache[path] = key;
        }

        // Read whole before the workers start: they would share the file's offset.
        std::vector<std::string> manifestLines;
        for (std::string l; std::getline(in, l);) manifestLines.push_back(l);
        // Workers share the lines out (sounds stay with the first, which runs sox);
        // each reports its counts and cache records in a file of the asset folder.
        const fs::path assetDir = plain[2];
        std::error_code mkdirError;
        fs::create_directories(assetDir, mkdirError);
        // Worker k leaves its results here, and the first process reads and removes the file.
        auto partFile = [&](int k) { return assetDir / (".artgen-worker-" + std::to_string(k)); };
        int worker = 0;
        std::set<int> mine{0};  // the shares this process draws; a failed fork's stay here
        std::vector<std::pair<pid_t, int>> children;
        // This process takes share 0 and starts one child for each further share, three with the
        // default of 4.
        for (int k = 1; k < jobs; ++k) {
            // Text still in the buffer would be copied into the child and printed twice.
            std::cout.flush();
            const pid_t pid = ::fork();
            if (pid == 0) {
                worker = k;
                // A child draws its own share only. It empties the list of children, which holds
                // its siblings, since only their parent can wait for them.
                mine = {k};
                children.clear();
                break;
            }
            // When the fork fails, the share is added to this process, so its lines are still
            // drawn.
            if (pid > 0)
                children.push_back({pid, k});
            else
                mine.insert(k);
        }
        int share = 0;

        int lineNo = 0;
        std::vector<AssetRow> assetRows;
        std::vector<SoundJob> soundJobs;
        for (const std::string& line : manifestLines) {
            // Counted before the skips, so messages give the true line in the manifest.
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            auto w = words(line);
            if (w.size() < 2) continue;
            const std::string kind = w[0], path = w[1];
            const std::string at = manifest.string() + ":" + std::to_string(lineNo) + ": ";
            std::size_t next = 2;
            if (isAssetPath(path)) {
                const std::string tagText = w.size() > 2 ? w[2] : "";
                // The tag is exactly "tag=" and one digit from 0 to 2. Digits are refused because
                // their path is only the start of several names, while the asset list needs whole
                // ones.
                if (tagText.rfind("tag=", 0) != 0 || tagText.size() != 5 || tagText[4] < '0' ||
                    tagText[4] > '2' || !plainPath(path) || kind == "digits") {
                    std::cerr << at << "a downloaded file needs a plain path and tag=0, 1 or 2\n";
                    ++failed;
                    continue;
                }
                const auto slash = path.rfind('/');
                // Collected before the shares are tested, so the first process has a row for each
                // asset line, whoever draws it. "image/document/a.png" splits into
                // "image/document/" and "a.png"; isAssetPath made sure that there is a slash.
                assetRows.push_back(
                    {path.substr(0, slash + 1), path.substr(slash + 1), tagText[4] - '0'});
                next = 3;
            }
            const bool sound = kind == "snd" || kind == "tone";
            if (!mine.count(sound ? 0 : share++ % jobs)) continue;
            const fs::path out = maker.where(path);
            // What the file is made from: the line, the sources it names, the drawing version.
            std::uint64_t key = fnv(14695981039346656037ull, kDrawVersion);
            key = fnv(key, line);
            // A box drawn without the package must not pass for the real picture once the package
            // is there, and the same goes for tones and sox.
            key = fnv(key, maker.havePackage() ? "package" : "boxes");
            if (kind == "snd") key = fnv(key, sox ? "sox" : "tones");
            for (std::size_t i = next; i < w.size(); ++i)
                if (auto f = maker.packaged(w[i])) key = fnv(key, fileStamp(*f));
            int charaNo = 0;
            if (kind == "chara") {
                // The character's number is the file name without its ending; leading zeros do no
                // harm, so "0123.png" is 123.
                charaNo = std::atoi(fs::path(path).stem().string().c_str());
                const auto* row = charaRow(charaNo);
                const auto art = charaArt.find(charaNo);
                // Attribute and rarity choose the colours and the frame but stand in the master
                // data, not in the line, so they need their own place in the key. The same holds
                // for the row of characters.txt below.
                if (row) key = fnv(key, std::to_string(row->atb) + "/" + std::to_string(row->rare));
                if (art != charaArt.end()) {
                    key = fnv(key, art->second.sprite + "|" + art->second.portrait + "|" +
                                       art->second.options);
                    for (const auto& s : {art->second.sprite, art->second.portrait})
                        if (auto f = maker.packaged(s)) key = fnv(key, fileStamp(*f));
                }
            }
            // The product's own file at the same path replaces the stand-in.
            if (!own.empty() && kind != "digits" && fs::is_regular_file(own / path)) {
                std::error_code copyError;
                fs::create_directories(out.parent_path(), copyError);
                fs::copy_file(own / path, out, fs::copy_options::overwrite_existing, copyError);
                if (copyError) {
                    std::cerr << at << "cannot copy " << (own / path).string() << "\n";
                    ++failed;
                }
                ++kept;
                continue;
            }
            const std::string keyText = std::to_string(key);
            // Recorded before the drawing has succeeded; this is harmless because a run with a
            // failure writes no records.
            cacheOut[path] = keyText;
            // Kept only if the key matches and the file is still there, so deleting an output is
            // enough to have it made again. Digits are always drawn, as their path names no single
            // file.
            const bool fresh =
                kind != "digits" && cache.count(path) && cache[path] == keyText && fs::exists(out);
            if (fresh) {
                ++kept;
                continue;
            }

            bool ok = false;
            if (kind == "tone" || kind == "snd") {
                // Missing words give 0, which the next test rejects. A snd line needs both numbers
                // too, for the tone it may fall back to.
                const int ms = w.size() > next ? std::atoi(w[next].c_str()) : 0;
                const double hz = w.size() > next + 1 ? std::atof(w[next + 1].c_str()) : 0;
                if (ms <= 0 || hz <= 0) {
                    std::cerr << at << "bad length or pitch\n";
                    ++failed;
                    continue;
                }
                std::optional<fs::path> src;
                if (kind == "snd") {
                    if (w.size() < next + 4 || w[next + 2] != "=") {
                        std::cerr << at << "want snd PATH MS HZ = SOURCE [options]\n";
                        ++failed;
                        continue;
                    }
                    src = maker.packaged(w[next + 3]);
                    // Only an error when the package is there; without it the line quietly becomes
                    // a tone.
                    if (maker.havePackage() && !src) {
                        std::cerr << at << "the package has no " << w[next + 3] << "\n";
                        ++failed;
                        continue;
                    }
                }
                if (src && !sox) soxMissing = true;
                if (!src || !sox) {
                    ok = makeTone(out, ms, hz);
                } else {
                    // Output at 22050 Hz, mono and 16 bit, the same format makeTone writes. -R and
                    // -D keep repeated runs on the same input from differing through random
                    // dither.
                    SoundJob job{out,
                                 {"sox", "-q", "-D", "-R", src->string(), "-r", "22050", "-c", "1",
                                  "-b", "16", out.string()},
                                 ms,
                                 hz};
                    double from = 0, len = 0, fade = 0, gain = 0;
                    for (std::size_t i = next + 4; i < w.size(); ++i) {
                        const auto eq = w[i].find('=');
                        const std::string k = w[i].substr(0, eq);
                        const double v =
                            eq == std::string::npos ? 0 : std::atof(w[i].c_str() + eq + 1);
                        if (k == "from")
                            from = v;
                        else if (k == "len")
                            len = v;
                        else if (k == "fade")
                            fade = v;
                        else if (k == "gain")
                            gain = v;
                    }
                    // "from=1.5 len=2" becomes trim 1.5 2; without len the sound runs on to its
                    // end. The effects are added in the order in which sox applies them.
                    if (from > 0 || len > 0) {
                        job.args.insert(job.args.end(), {"trim", std::to_string(from)});
                        if (len > 0) job.args.push_back(std::to_string(len));
                    }
                    // The fade out needs to know where the sound ends, so without len there is
                    // none. It comes after the trim, so len counts from the start of the cut.
                    if (fade > 0 && len > 0)
                        job.args.insert(job.args.end(), {"fade", "t", "0.01", std::to_string(len),
                                                         std::to_string(fade)});
                    // Every sound at one loudness, a step below full scale.
                    job.args.insert(job.args.end(), {"gain", "-n", std::to_string(-3 + gain)});
                    // Only queued here; the jobs run together after the loop, several at a time.
                    soundJobs.push_back(std::move(job));
                    ++made;
                    continue;
                }
                made += ok;
            } else if (kind == "chara") {
                int cw = 0, ch = 0;
                const std::string style = w.size() > next + 2 ? w[next + 2] : "";
                if (w.size() > next + 1)
                    cw = std::atoi(w[next].c_str()), ch = std::atoi(w[next + 1].c_str());
                const auto* row = charaRow(charaNo);
                if (cw <= 0 || ch <= 0 || !row ||
                    (style != "piece" && style != "large" && style != "cutin")) {
                    std::cerr << at << "want chara PATH W H piece|large|cutin for a character\n";
                    ++failed;
                    continue;
                }
                Picture p;
                const auto art = charaArt.find(charaNo);
                // Without the package the character is a box in its attribute's colour with its
                // number on it, so characters.txt is not needed.
                if (!maker.havePackage()) {
                    p = maker.box(cw, ch, attributeColour(row->atb), std::to_string(charaNo));
                    ok = true;
                } else if (art == charaArt.end()) {
                    maker.error = "characters.txt has no row for " + std::to_string(charaNo);
                } else {
                    ok = makeChara(maker, style, charaNo, art->second, cw, ch, p);
                }
                // The picture is saved only when drawing succeeded, so a failed line leaves an
                // older file as it was.
                ok = ok && savePicture(p, out);
                if (!ok && !maker.error.empty()) std::cerr << at << maker.error << "\n";
                made += ok;
            } else {
                int pw = 0, ph = 0;
                Rgba color;
                // Width and height are set inside the condition, and the word count is tested
                // first, so none of the three words is read when it is missing.
                if (w.size() < next + 3 || (pw = std::atoi(w[next].c_str())) <= 0 ||
                    (ph = std::atoi(w[next + 1].c_str())) <= 0 || !parseColor(w[next + 2], color)) {
                    std::cerr << at << "bad size or colour\n";
                    ++failed;
                    continue;
                }
                const std::size_t restFrom = next + 3;
                std::size_t restTo = w.size();
                std::vector<std::vector<std::string>> layers;
                std::string text;
                if (kind == "pic") {
                    // The first "=" word ends the label, and all that follows is layers and text.
                    // With no such word the list stays empty and the line is refused.
                    for (std::size_t i = restFrom; i < w.size(); ++i)
                        if (w[i] == "=") {
                            restTo = i;
                            splitLayers(w, i + 1, layers, text);
                            break;
                        }
                    if (layers.empty()) {
                        std::cerr << at << "want pic PATH W H #COLOUR [LABEL] = LAYERS\n";
                        ++failed;
                        continue;
                    }
                }
                // The words between the colour and the "=" or the end of the line: a label for box
                // and pic, the thickness for border.
                const std::string rest = joined(w, restFrom, restTo);
                if (kind == "fill") {
                    ok = savePicture(flat(pw, ph, color), out);
                } else if (kind == "box") {
                    ok = savePicture(maker.box(pw, ph, color, rest), out);
                } else if (kind == "pic") {
                    Picture p(pw, ph);
                    ok = true;
                    maker.standIn = maker.havePackage() ? std::nullopt : std::optional<Rgba>(color);
                    // Layers are painted in order, later ones on top. After the first failure the
                    // rest are skipped and maker.error keeps its reason.
                    for (const auto& l : layers) ok = ok && maker.layer(p, l);
                    // The label only helps to tell the plain boxes apart. If the line has a text
                    // of its own, that is written instead, so the two do not overlap.
                    if (maker.standIn && text.empty()) {
                        const Rgba ink = contrastText(color);
                        label(p, maker.font(ph / 3), nullptr, rest, {0, 0, pw, ph}, ink, ink);
                    }
                    int size = ph / 3;
                    Rgba ink = kWhite;
                    // Leading size=N and color=#RRGGBB words set the text's size and colour.
                    for (bool more = true; more;) {
                        // Each pass takes off one leading word. "size=20 color=#ff0000 GO" sets
                        // 20, then red, and stops at "GO". With an empty text the first word is
                        // empty too, which ends the loop.
                        const auto space = text.find(' ');
                        const std::string first = text.substr(0, space);
                        more = false;
                        if (first.rfind("size=", 0) == 0) {
                            size = std::atoi(first.c_str() + 5);
                            more = true;
                        } else if (first.rfind("color=", 0) == 0 &&
                                   parseColor(first.substr(6), ink)) {
                            more = true;
                        }
                        if (more) text = space == std::string::npos ? "" : text.substr(space + 1);
                    }
                    if (ok && !text.empty()) maker.text(p, text, {0, 0, pw, ph}, size, ink);
                    ok = ok && savePicture(p, out);
                    if (!ok && !maker.error.empty()) std::cerr << at << maker.error << "\n";
                } else if (kind == "border") {
                    Picture p(pw, ph);
                    frame(p, {0, 0, pw, ph}, color, std::max(1, std::atoi(rest.c_str())));
                    ok = savePicture(p, out);
                } else if (kind == "digits") {
                    const auto chars = w.size() > restFrom ? w[restFrom] : "";
                    std::optional<Rgba> ring;
                    Rgba rc;
                    for (std::size_t i = restFrom + 1; i < w.size(); ++i)
                        if (w[i].rfind("outline=", 0) == 0 && parseColor(w[i].substr(8), rc))
                            ring = rc;
                    ok = !chars.empty();
                    for (char c : chars) {
                        Picture p(pw, ph);
                        const int size = ph * 2 / 3;
                        const Rect r{0, 0, pw, ph};
                        // The outlined form needs a second font with the outline set, an eighth of
                        // the size and at least 2 pixels.
                        if (ring) {
                            label(p, maker.font(size), maker.font(size, std::max(2, size / 8)),
                                  std::string(1, c), r, color, *ring);
                        } else {
                            label(p, maker.font(size), nullptr, std::string(1, c), r, color, color);
                        }
                        // Saving stands before "&& ok", so one failed character does not keep the
                        // later ones from being written.
                        ok = savePicture(p, maker.where(path + c + ".png")) && ok;
                        ++made;
                    }
                    if (!ok) std::cerr << at << "could not make the digits " << path << "\n";
                    // Digits do their own counting, one per character, and skip the shared count
                    // below.
                    failed += !ok;
                    continue;
                } else {
                    std::cerr << at << "unknown kind " << kind << "\n";
                }
                made += ok;
            }
            if (!ok) {
                std::cerr << at << "could not make " << path << "\n";
                ++failed;
            }
        }
        // Sound lines belong to share 0, so in the other workers this list is empty.
        failed += runSoundJobs(soundJobs, soxMissing);
        if (worker != 0) {
            std::ofstream part(partFile(worker));
            // The counts come first and the cache records after them, in the order the first
            // process reads them back.
            part << made << " " << kept << " " << failed << "\n";
            for (const auto& [p, k] : cacheOut) part << k << " " << p << "\n";
            // Closed before the exit code is chosen, so a write that fails only at the final flush
            // still shows. _exit runs no destructors, which is why the streams are flushed by
            // hand.
            part.close();
            std::cout.flush();
            std::cerr.flush();
            ::_exit(part ? 0 : 1);
        }
        for (const auto& [pid, k] : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            const fs::path f = partFile(k);
            std::ifstream part(f);
            int m = 0, kk = 0, e = 0;
            // The file is read after the wait, when it is complete. A worker that crashed, could
            // not write it or ended with an error counts as one more failure, since its files may
            // be missing.
            if (!(part >> m >> kk >> e) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
            made += m, kept += kk, failed += e;
            for (std::string key, path; part >> key >> path;) cacheOut[path] = key;
            part.close();
            // Removed after reading, so that the asset folder holds only real files.
            fs::remove(f, mkdirError);
        }
        if (soxMissing)
            std::cout << "artgen: sox is not installed: tones stand in for the packaged sounds\n";
        struct stat info {};
        // The manifest's time of change stamps all rows alike; if it cannot be read, 1 is used.
        const long long modified =
            ::stat(manifest.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : 1;
        std::error_code ec;
        fs::create_directories(plain[2], ec);
        // Written by the first process alone and on every run, even when all files were kept, so
        // the list matches the present manifest.
        if (!writeAssetRows(fs::path(plain[2]) / "loadfiles.sql", assetRows, modified)) {
            std::cerr << "artgen: cannot write the asset list\n";
            ++failed;
        }
        if (!cacheFile.empty()) {
            // A failed run keeps no record, so the next run makes everything again.
            std::ofstream c(cacheFile);
            // Opening the stream has already emptied the file, so skipping the records is enough
            // to forget the old ones.
            if (!failed)
                for (const auto& [p, k] : cacheOut) c << k << " " << p << "\n";
        }
    }
    TTF_Quit();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "artgen: made " << made << " files, kept " << kept << " unchanged, in "
              << static_cast<int>(seconds * 1000) << " ms" << (failed ? "; some failed" : "")
              << "\n";
    // 0 when all went well and 1 when anything failed, so a build that calls this tool can stop;
    // wrong arguments gave 2 above.
    return failed ? 1 : 0;
}
