// Makes the game's stand-in art and sounds from a manifest: flat PNGs with a
// frame and a short label, digit sets, frames with a clear middle, and short
// tones. Each manifest line is one of:
//
//   box    PATH W H #RRGGBB[AA] LABEL...
//   fill   PATH W H #RRGGBB[AA]              (one flat colour, nothing else)
//   border PATH W H #RRGGBB[AA] THICKNESS
//   digits PREFIX W H #RRGGBB[AA] CHARS      (PREFIX + char + ".png" for each char)
//   tone   PATH MILLISECONDS HERTZ
//
// Blank lines and lines starting with '#' are skipped. Paths are relative to
// the output folder given for the line's kind ("image/document/" and "sound/"
// go to the asset folder, everything else to the resource folder).
// Asset lines carry "tag=N" after the path, their download group; the asset
// folder gets loadfiles.sql, the rows of the server's asset list for them
// (stamped with the manifest's time, so an edit makes every file new).
#include <SDL.h>
#include <sys/stat.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rgba {
    Uint8 r = 200, g = 200, b = 200, a = 255;
};

bool parseColor(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    auto hex = [&](std::size_t i) { return static_cast<Uint8>(std::stoi(s.substr(i, 2), nullptr, 16)); };
    out.r = hex(1);
    out.g = hex(3);
    out.b = hex(5);
    out.a = s.size() == 9 ? hex(7) : 255;
    return true;
}

Uint32 mapColor(SDL_Surface* s, Rgba c) { return SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a); }

Rgba darker(Rgba c) {
    return {static_cast<Uint8>(c.r / 2), static_cast<Uint8>(c.g / 2), static_cast<Uint8>(c.b / 2), 255};
}

Rgba contrastText(Rgba c) {
    const int lum = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
    return lum > 140 ? Rgba{20, 20, 20, 255} : Rgba{250, 250, 250, 255};
}

bool ensureParent(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return !ec;
}

void drawLabel(SDL_Surface* target, TTF_Font* font, const std::string& label, Rgba color) {
    if (!font || label.empty()) return;
    SDL_Color c{color.r, color.g, color.b, 255};
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, label.c_str(), c);
    if (!text) return;
    SDL_Rect dst{(target->w - text->w) / 2, (target->h - text->h) / 2, text->w, text->h};
    // Shrink a label that is wider than the image.
    if (text->w > target->w - 4 && target->w > 8) {
        const double k = static_cast<double>(target->w - 4) / text->w;
        dst.w = static_cast<int>(text->w * k);
        dst.h = static_cast<int>(text->h * k);
        dst.x = (target->w - dst.w) / 2;
        dst.y = (target->h - dst.h) / 2;
        SDL_BlitScaled(text, nullptr, target, &dst);
    } else {
        SDL_BlitSurface(text, nullptr, target, &dst);
    }
    SDL_FreeSurface(text);
}

SDL_Surface* newSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

bool savePng(SDL_Surface* s, const fs::path& out) {
    if (!ensureParent(out)) return false;
    return IMG_SavePNG(s, out.string().c_str()) == 0;
}

bool makeFill(const fs::path& out, int w, int h, Rgba fill) {
    SDL_Surface* s = newSurface(w, h);
    if (!s) return false;
    SDL_FillRect(s, nullptr, mapColor(s, fill));
    const bool ok = savePng(s, out);
    SDL_FreeSurface(s);
    return ok;
}

bool makeBox(const fs::path& out, int w, int h, Rgba fill, const std::string& label, TTF_Font* font) {
    SDL_Surface* s = newSurface(w, h);
    if (!s) return false;
    SDL_FillRect(s, nullptr, mapColor(s, darker(fill)));
    const int border = std::max(1, std::min(w, h) / 24);
    SDL_Rect inner{border, border, w - 2 * border, h - 2 * border};
    if (inner.w > 0 && inner.h > 0) SDL_FillRect(s, &inner, mapColor(s, fill));
    drawLabel(s, font, label, contrastText(fill));
    const bool ok = savePng(s, out);
    SDL_FreeSurface(s);
    return ok;
}

bool makeBorder(const fs::path& out, int w, int h, Rgba color, int thickness) {
    SDL_Surface* s = newSurface(w, h);
    if (!s) return false;
    SDL_FillRect(s, nullptr, mapColor(s, color));
    SDL_Rect inner{thickness, thickness, w - 2 * thickness, h - 2 * thickness};
    if (inner.w > 0 && inner.h > 0) SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    const bool ok = savePng(s, out);
    SDL_FreeSurface(s);
    return ok;
}

bool makeGlyph(const fs::path& out, int w, int h, Rgba color, const std::string& ch, TTF_Font* font) {
    SDL_Surface* s = newSurface(w, h);
    if (!s) return false;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    drawLabel(s, font, ch, color);
    const bool ok = savePng(s, out);
    SDL_FreeSurface(s);
    return ok;
}

void put16(std::ofstream& f, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}
void put32(std::ofstream& f, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool makeTone(const fs::path& out, int ms, double hz) {
    if (!ensureParent(out)) return false;
    const int rate = 22050;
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
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, static_cast<std::uint32_t>(n * 2));
    for (int i = 0; i < n; ++i) {
        // A short fade at both ends keeps the tone from clicking.
        const double edge = std::min(1.0, std::min(i, n - i) / (rate * 0.01));
        const double v = std::sin(2 * M_PI * hz * i / rate) * 0.3 * edge;
        put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32767)));
    }
    return static_cast<bool>(f);
}

std::string findFont() {
    const char* candidates[] = {
        "/usr/share/fonts/truetype/migmix/migmix-1p-regular.ttf",
        "/usr/share/fonts/truetype/migmix/migmix-1p-bold.ttf",
    };
    for (const char* c : candidates)
        if (fs::exists(c)) return c;
    return {};
}

bool isAssetPath(const std::string& p) {
    return p.rfind("sound/", 0) == 0 || p.find("image/document/") != std::string::npos;
}

struct AssetRow {
    std::string directory, name;
    int tag = 0;
};

// Paths of the manifest are plain: letters, digits and "/._-" only.
bool plainPath(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find("..") != std::string::npos) return false;
    for (unsigned char c : p)
        if (!std::isalnum(c) && c != '/' && c != '.' && c != '_' && c != '-') return false;
    return true;
}

bool writeAssetRows(const fs::path& file, const std::vector<AssetRow>& rows, long long modified) {
    std::ofstream out(file);
    out << "-- Made by artgen from the art manifest: the asset list of the stand-in files.\n";
    for (const auto& r : rows) {
        out << "INSERT INTO `loadfiles` (`directory`,`name`,`tag`,`flag`,`modified`) VALUES ('"
            << r.directory << "','" << r.name << "'," << r.tag << ",0," << modified
            << ") ON DUPLICATE KEY UPDATE `tag`=VALUES(`tag`),`modified`=VALUES(`modified`);\n";
    }
    if (rows.empty()) out << "SELECT 1;\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: artgen MANIFEST RESOURCE_DIR ASSET_DIR\n";
        return 2;
    }
    const fs::path manifest = argv[1];
    const fs::path resDir = argv[2];
    const fs::path assetDir = argv[3];
    std::ifstream in(manifest);
    if (!in) {
        std::cerr << "artgen: cannot read " << manifest << "\n";
        return 1;
    }
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (TTF_Init() != 0) {
        std::cerr << "artgen: font engine failed: " << TTF_GetError() << "\n";
        return 1;
    }
    const std::string fontPath = findFont();
    std::vector<TTF_Font*> fonts;
    auto fontFor = [&](int h) -> TTF_Font* {
        if (fontPath.empty()) return nullptr;
        const int size = std::max(6, std::min(64, h / 3));
        TTF_Font* f = TTF_OpenFont(fontPath.c_str(), size);
        if (f) fonts.push_back(f);
        return f;
    };

    std::string line;
    int lineNo = 0, made = 0, failed = 0;
    std::vector<AssetRow> assetRows;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind, path;
        ls >> kind >> path;
        if (isAssetPath(path)) {
            std::string tagText;
            ls >> tagText;
            if (tagText.rfind("tag=", 0) != 0 || tagText.size() != 5 || tagText[4] < '0' ||
                tagText[4] > '2' || !plainPath(path)) {
                std::cerr << manifest.string() << ":" << lineNo
                          << ": a downloaded file needs a plain path and tag=0, 1 or 2\n";
                ++failed;
                continue;
            }
            const auto slash = path.rfind('/');
            const int tag = tagText[4] - '0';
            if (kind == "digits") {
                std::cerr << manifest.string() << ":" << lineNo << ": digits are not downloaded\n";
                ++failed;
                continue;
            }
            assetRows.push_back({path.substr(0, slash + 1), path.substr(slash + 1), tag});
        }
        auto where = [&](const std::string& p) { return (isAssetPath(p) ? assetDir : resDir) / p; };
        bool ok = false;
        if (kind == "tone") {
            int ms = 0;
            double hz = 0;
            ls >> ms >> hz;
            ok = ms > 0 && hz > 0 && makeTone(where(path), ms, hz);
            made += ok;
        } else {
            int w = 0, h = 0;
            std::string colorText;
            ls >> w >> h >> colorText;
            Rgba color;
            if (w <= 0 || h <= 0 || !parseColor(colorText, color)) {
                std::cerr << manifest.string() << ":" << lineNo << ": bad size or colour\n";
                ++failed;
                continue;
            }
            std::string rest;
            std::getline(ls, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, rest.find_first_not_of(' '));
            if (kind == "fill") {
                ok = makeFill(where(path), w, h, color);
                made += ok;
            } else if (kind == "box") {
                ok = makeBox(where(path), w, h, color, rest, fontFor(h));
                made += ok;
            } else if (kind == "border") {
                ok = makeBorder(where(path), w, h, color, std::max(1, std::atoi(rest.c_str())));
                made += ok;
            } else if (kind == "digits") {
                TTF_Font* f = fontFor(h * 2);
                ok = !rest.empty();
                for (char ch : rest) {
                    if (ch == ' ') continue;
                    const std::string c(1, ch);
                    ok = makeGlyph(where(path + c + ".png"), w, h, color, c, f) && ok;
                    ++made;
                }
            } else {
                std::cerr << manifest.string() << ":" << lineNo << ": unknown kind " << kind << "\n";
            }
        }
        if (!ok) {
            std::cerr << manifest.string() << ":" << lineNo << ": could not make " << path << "\n";
            ++failed;
        }
    }
    struct stat info {};
    const long long modified =
        ::stat(manifest.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : 1;
    std::error_code ec;
    fs::create_directories(assetDir, ec);
    if (!writeAssetRows(assetDir / "loadfiles.sql", assetRows, modified)) {
        std::cerr << "artgen: cannot write the asset list\n";
        ++failed;
    }
    for (TTF_Font* f : fonts) TTF_CloseFont(f);
    TTF_Quit();
    std::cout << "artgen: made " << made << " files" << (failed ? ", some failed" : "") << "\n";
    return failed ? 1 : 0;
}
