#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/types.h"

namespace platform {

class Files;
class Images;
class ImageData;

// An emitter description in the published ".pex" XML format. Its motion is
// authored with y pointing up (as the editors show it: angle 90 emits
// upwards, a negative gravity y pulls down); the emitter draws it on the
// y-down stage the same way up.
struct EmitterParams {
    struct Rgba {
        double r = 1, g = 1, b = 1, a = 1;  // 0-1, as the format writes them
    };
    enum class Type { Gravity = 0, Radial = 1 };

    // The texture: its name in the file, its path next to the .pex (relative
    // to textureBase) and the pixels (nothing when it did not load).
    std::string textureName;
    std::string texturePath;
    BaseDir textureBase = BaseDir::Resource;
    std::shared_ptr<ImageData> texture;

    Type emitterType = Type::Gravity;
    int maxParticles = 100;
    double duration = -1;     // seconds; -1 emits until stopped
    double emissionRate = 0;  // per second; 0 takes maxParticles / lifespan
    Point sourcePositionVariance;
    double lifespan = 1, lifespanVariance = 0;  // seconds
    double angle = 0, angleVariance = 0;        // degrees
    double speed = 0, speedVariance = 0;        // points per second
    Point gravity;                              // points per second squared
    double radialAcceleration = 0, radialAccelVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelVariance = 0;
    // Radial mode: from maxRadius to minRadius over the life, turning.
    double maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0;  // degrees
    Rgba startColor, startColorVariance{0, 0, 0, 0};
    Rgba finishColor, finishColorVariance{0, 0, 0, 0};
    // Points across; a finish size of -1 keeps the start size.
    double startSize = 1, startSizeVariance = 0, finishSize = 1, finishSizeVariance = 0;
    double rotationStart = 0, rotationStartVariance = 0;  // degrees, clockwise
    double rotationEnd = 0, rotationEndVariance = 0;
    // GL blend factors as written: 770/1 adds, 770/771 and 1/771 blend.
    int blendSource = 770, blendDestination = 771;
    bool additive() const { return blendDestination == 1; }

    // Particles emitted per second.
    double rate() const;

    // Reads the XML; nothing when it is not an emitter description. The
    // texture path is resolved next to pexPath but not loaded.
    static std::optional<EmitterParams> parse(std::string_view xml, const std::string& pexPath,
                                              BaseDir base = BaseDir::Resource);
    // Reads the file and loads its texture (a texture that fails to load
    // leaves texture empty and the emitter draws nothing).
    static std::optional<EmitterParams> load(const Files& files, Images& images,
                                             const std::string& pexPath,
                                             BaseDir base = BaseDir::Resource);
};

// One live particle, in the emitter's coordinates (y up, as authored).
struct Emitter::Particle {
    double x = 0, y = 0;
    double startX = 0, startY = 0;
    double vx = 0, vy = 0;
    double radialAccel = 0, tangentialAccel = 0;
    double radius = 0, radiusDelta = 0;      // radial mode
    double angle = 0, angleDelta = 0;        // radial mode, radians
    double size = 0, sizeDelta = 0;          // points, per second
    double rotation = 0, rotationDelta = 0;  // degrees, per second
    EmitterParams::Rgba color, colorDelta;   // per second
    double timeToLive = 0;                   // seconds
};

}  // namespace platform
