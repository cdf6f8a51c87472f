/*
 * Reads particle emitter descriptions from XML and runs the emitters made from them. Parsing
 * gathers the elements into a lower-case table and copies known values over the defaults in
 * EmitterParams; loading adds the texture. An Emitter shares its parameters as constants and keeps
 * its own particles, clock and random source. Each stepFrame first emits what is due, then moves
 * and ages the particles and drops the expired ones. Times in the parameters are seconds, while
 * stepFrame is given milliseconds.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/images.h"
#include "platform/log.h"
#include "platform/stage.h"
#include "xml_elements.h"

namespace platform {

namespace {

// Bounds the particles one emitter can hold, whatever its description asks for.
constexpr int kParticleLimit = 10000;

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole text must be one finite number, apart from spaces around it: " +1.5 " gives 1.5, while
// "1.5px", "inf" and an empty text give nothing. The plus sign is removed by hand because
// from_chars does not accept one.
std::optional<double> number(const std::string& text) {
    std::string_view v = text;
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double d = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The elements under the root, by lower-case name, with lower-case attribute keys.
using Fields = std::map<std::string, std::map<std::string, std::string>>;

// Copies values out of the table. A missing element or attribute, or a number that cannot be read,
// leaves the target untouched, so the defaults of EmitterParams stay in force. Names must be
// passed in lower case, as the table's keys are.
class Reader {
  public:
    explicit Reader(const Fields& f) : f_(f) {}
    void get(const char* element, const char* attr, double& out) const {
        auto e = f_.find(element);
        if (e == f_.end()) return;
        auto a = e->second.find(attr);
        if (a == e->second.end()) return;
        if (auto v = number(a->second)) out = *v;
    }
    void value(const char* element, double& out) const { get(element, "value", out); }
    void point(const char* element, Point& out) const {
        get(element, "x", out.x);
        get(element, "y", out.y);
    }
    void color(const char* element, EmitterParams::Rgba& out) const {
        get(element, "red", out.r);
        get(element, "green", out.g);
        get(element, "blue", out.b);
        get(element, "alpha", out.a);
    }
    void integer(const char* element, int& out) const {
        double d = out;
        value(element, d);
        // Bounded before the cast, since converting a double outside the range of int is
        // undefined. 2.6 becomes 3.
        out = static_cast<int>(std::clamp(std::round(d), -1e9, 1e9));
    }
    std::string text(const char* element, const char* attr) const {
        auto e = f_.find(element);
        if (e == f_.end()) return {};
        auto a = e->second.find(attr);
        return a == e->second.end() ? std::string{} : a->second;
    }

  private:
    // Held by reference: the table must outlive the reader.
    const Fields& f_;
};

double r11(Random& r) {
    return r.fraction() * 2.0 - 1.0;
}
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double radians(double deg) {
    return deg * std::numbers::pi / 180.0;
}

}  // namespace

// Particles per second. Without a rate of its own, an emitter gets the one that keeps its maximum
// alive: 100 particles living 2 seconds need 50 per second. A result of 0 means that nothing is
// emitted.
double EmitterParams::rate() const {
    if (emissionRate > 0) return emissionRate;
    if (lifespan > 0 && maxParticles > 0) return maxParticles / lifespan;
    return 0;
}

std::optional<EmitterParams> EmitterParams::parse(std::string_view xml, const std::string& pexPath,
                                                  BaseDir base) {
    auto elements = readXmlElements(xml);
    // The root's name decides whether this is an emitter description; letter case does not matter.
    if (!elements || lower(elements->front().name) != "particleemitterconfig") return std::nullopt;
    Fields fields;
    for (const auto& el : *elements) {
        if (el.depth != 1) continue;
        // An element that occurs twice shares one entry, where the later attributes replace
        // earlier ones of the same name.
        auto& attrs = fields[lower(el.name)];
        for (const auto& [k, v] : el.attributes) attrs[lower(k)] = v;
    }
    const Reader in(fields);
    EmitterParams p;

    p.textureName = in.text("texture", "name");
    p.textureBase = base;
    // The name is taken relative to the description's folder: "fx/fire.pex" with "spark.png" gives
    // "fx/spark.png".
    if (!p.textureName.empty()) {
        // Next to the .pex; Files refuses what would climb out of its folder.
        const auto joined =
            (std::filesystem::path(pexPath).parent_path() / p.textureName).lexically_normal();
        p.texturePath = joined.generic_string();
    }

    double type = 0;
    in.value("emittertype", type);
    // A missing type, or one other than 1, falls back to gravity.
    p.emitterType = type == 1 ? Type::Radial : Type::Gravity;
    in.integer("maxparticles", p.maxParticles);
    p.maxParticles = std::clamp(p.maxParticles, 0, kParticleLimit);
    in.value("duration", p.duration);
    in.value("emissionrate", p.emissionRate);
    in.point("sourcepositionvariance", p.sourcePositionVariance);
    in.value("particlelifespan", p.lifespan);
    in.value("particlelifespanvariance", p.lifespanVariance);
    in.value("angle", p.angle);
    in.value("anglevariance", p.angleVariance);
    in.value("speed", p.speed);
    in.value("speedvariance", p.speedVariance);
    in.point("gravity", p.gravity);
    in.value("radialacceleration", p.radialAcceleration);
    // Two spellings of the variance are accepted for the same field; if both occur, the longer one
    // wins because it is read last.
    in.value("radialaccelvariance", p.radialAccelVariance);
    in.value("radialaccelerationvariance", p.radialAccelVariance);
    in.value("tangentialacceleration", p.tangentialAcceleration);
    in.value("tangentialaccelvariance", p.tangentialAccelVariance);
    in.value("tangentialaccelerationvariance", p.tangentialAccelVariance);
    in.value("maxradius", p.maxRadius);
    in.value("maxradiusvariance", p.maxRadiusVariance);
    in.value("minradius", p.minRadius);
    in.value("minradiusvariance", p.minRadiusVariance);
    in.value("rotatepersecond", p.rotatePerSecond);
    in.value("rotatepersecondvariance", p.rotatePerSecondVariance);
    in.color("startcolor", p.startColor);
    in.color("startcolorvariance", p.startColorVariance);
    in.color("finishcolor", p.finishColor);
    in.color("finishcolorvariance", p.finishColorVariance);
    in.value("startparticlesize", p.startSize);
    in.value("startparticlesizevariance", p.startSizeVariance);
    in.value("finishparticlesize", p.finishSize);
    in.value("finishparticlesizevariance", p.finishSizeVariance);
    in.value("rotationstart", p.rotationStart);
    in.value("rotationstartvariance", p.rotationStartVariance);
    in.value("rotationend", p.rotationEnd);
    in.value("rotationendvariance", p.rotationEndVariance);
    in.integer("blendfuncsource", p.blendSource);
    in.integer("blendfuncdestination", p.blendDestination);

    // Negative values become 0. A lifespan of 0 also keeps rate() from dividing by it.
    p.lifespan = std::max(0.0, p.lifespan);
    p.emissionRate = std::max(0.0, p.emissionRate);
    return p;
}

// An unreadable or unparsable file gives no parameters, but a missing texture does not stop the
// load: the parameters come back without one. Each warning is keyed by path, so repeated loads do
// not fill the log.
std::optional<EmitterParams> EmitterParams::load(const Files& files, Images& images,
                                                 const std::string& pexPath, BaseDir base) {
    const auto xml = files.read(pexPath, base);
    if (!xml) {
        Log::get().once(LogLevel::Warn, "pex-read:" + pexPath, "emitter file not read: " + pexPath);
        return std::nullopt;
    }
    auto p = parse(*xml, pexPath, base);
    if (!p) {
        Log::get().once(LogLevel::Warn, "pex-parse:" + pexPath,
                        "not an emitter description: " + pexPath);
        return std::nullopt;
    }
    if (!p->texturePath.empty()) p->texture = images.load(p->texturePath, p->textureBase);
    if (!p->texture)
        Log::get().once(LogLevel::Warn, "pex-texture:" + pexPath,
                        "emitter texture not loaded: " + pexPath);
    return p;
}

// --- Emitter ---

Emitter::Emitter(Stage* stage, std::shared_ptr<const EmitterParams> params)
    : DisplayObject(DisplayKind::Emitter, stage),
      params_(params ? std::move(params) : std::make_shared<const EmitterParams>()) {
    // The tally follows the object's lifetime, not its place on the stage: raised here, lowered in
    // the destructor. An emitter made without a stage is not counted.
    if (stage) {
        tally_ = stage->emitterTally();
        ++*tally_;
    }
}

Emitter::~Emitter() {
    if (tally_) --*tally_;
}

// Restarts the duration and the emission timing; particles already in the air stay.
void Emitter::start() {
    emitting_ = true;
    elapsedMs_ = 0;
    emitAccumulator_ = 0;
}

// Ends emission only. Living particles go on moving in stepFrame until their time runs out.
void Emitter::stop() {
    emitting_ = false;
}

// Makes one particle by drawing each value as its base plus or minus a random share of its
// variance. Changes over the particle's life are stored as rates per second, which stepFrame
// multiplies by the elapsed time.
void Emitter::emitOne() {
    const EmitterParams& p = *params_;
    Random& r = random_;
    Particle q;
    // Draws are taken in one fixed order, so one seed gives one picture.
    q.x = p.sourcePositionVariance.x * r11(r);
    q.y = p.sourcePositionVariance.y * r11(r);
    const double life = std::max(0.0, p.lifespan + p.lifespanVariance * r11(r));
    const double a = radians(p.angle + p.angleVariance * r11(r));
    if (p.emitterType == EmitterParams::Type::Gravity) {
        const double speed = p.speed + p.speedVariance * r11(r);
        q.vx = std::cos(a) * speed;
        q.vy = std::sin(a) * speed;
        q.radialAccel = p.radialAcceleration + p.radialAccelVariance * r11(r);
        q.tangentialAccel = p.tangentialAcceleration + p.tangentialAccelVariance * r11(r);
    } else {
        // Radial particles travel from the maximum radius to the minimum one.
        const double startRadius = p.maxRadius + p.maxRadiusVariance * r11(r);
        const double endRadius = p.minRadius + p.minRadiusVariance * r11(r);
        q.radius = startRadius;
        // From radius 100 to 0 over 2 seconds gives -50 per second.
        q.radiusDelta = life > 0 ? (endRadius - startRadius) / life : 0;
        q.angle = a;
        q.angleDelta = radians(p.rotatePerSecond + p.rotatePerSecondVariance * r11(r));
        // Replaces the source position drawn above, as a radial particle's place follows from
        // angle and radius. The minus signs put angle 0 to the left of the centre; stepFrame must
        // use the same formula or particles would jump.
        q.x = -std::cos(q.angle) * q.radius;
        q.y = -std::sin(q.angle) * q.radius;
    }
    const auto vary = [&](const EmitterParams::Rgba& base, const EmitterParams::Rgba& var) {
        EmitterParams::Rgba c;
        // Each channel varies by itself and stays within 0 to 1: 0.9 with variance 0.3 and a
        // factor of 0.5 would be 1.05 and becomes 1.
        c.r = clamp01(base.r + var.r * r11(r));
        c.g = clamp01(base.g + var.g * r11(r));
        c.b = clamp01(base.b + var.b * r11(r));
        c.a = clamp01(base.a + var.a * r11(r));
        return c;
    };
    const auto start = vary(p.startColor, p.startColorVariance);
    const auto finish = vary(p.finishColor, p.finishColorVariance);
    const double startSize = std::max(0.0, p.startSize + p.startSizeVariance * r11(r));
    // A finish size of exactly -1 means that the particle keeps its start size. No random number
    // is drawn for the finish then.
    const double finishSize = p.finishSize == -1
                                  ? startSize
                                  : std::max(0.0, p.finishSize + p.finishSizeVariance * r11(r));
    const double startRot = p.rotationStart + p.rotationStartVariance * r11(r);
    const double endRot = p.rotationEnd + p.rotationEndVariance * r11(r);
    // A particle with no life is given up only after its draws, so it uses up as many random
    // numbers as a living one. The divisions by life below rely on this check.
    if (life <= 0) return;
    q.timeToLive = life;
    q.color = start;
    q.colorDelta = {(finish.r - start.r) / life, (finish.g - start.g) / life,
                    (finish.b - start.b) / life, (finish.a - start.a) / life};
    q.size = startSize;
    q.sizeDelta = (finishSize - startSize) / life;
    q.rotation = startRot;
    q.rotationDelta = (endRot - startRot) / life;
    particles_.push_back(q);
}

void Emitter::stepFrame(double dtMs) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (removed() || !(dtMs > 0)) return;
    const EmitterParams& p = *params_;
    const double dt = dtMs / 1000.0;

    if (emitting_) {
        const double rate = p.rate();
        // Parameters may be made in code, not parsed: bound them as parsing does.
        const auto limit = static_cast<std::size_t>(std::clamp(p.maxParticles, 0, kParticleLimit));
        if (rate > 0) {
            // Time is saved up and spent one interval per particle. At 50 per second the interval
            // is 0.02, so a step of 0.05 emits two and carries 0.01 to the next frame.
            const double interval = 1.0 / rate;
            if (particles_.size() < limit) emitAccumulator_ += dt;
            // A hair of slack, so a rate of one per frame gives one each frame.
            while (particles_.size() < limit && emitAccumulator_ + 1e-9 >= interval) {
                emitOne();
                emitAccumulator_ -= interval;
            }
            // Time saved while full is thrown away; otherwise a burst would follow as soon as
            // particles expired.
            if (particles_.size() >= limit) emitAccumulator_ = 0;
        }
        elapsedMs_ += dtMs;
        // A negative duration emits without end. The check follows the emission, so the frame that
        // passes the end still emits.
        if (p.duration >= 0 && elapsedMs_ > p.duration * 1000.0) emitting_ = false;
    }

    for (auto& q : particles_) {
        // Particles emitted above are stepped in this same frame. Expired ones are skipped here
        // and erased together after the loop.
        q.timeToLive -= dt;
        if (q.timeToLive <= 0) continue;
        if (p.emitterType == EmitterParams::Type::Gravity) {
            double rx = q.x - q.startX, ry = q.y - q.startY;
            const double len = std::hypot(rx, ry);
            // At its start point a particle has no outward direction, so it gets no radial or
            // tangential pull there and the division by zero is avoided.
            if (len > 0) {
                rx /= len;
                ry /= len;
            }
            // The outward direction turned by a quarter: (1, 0) gives (0, 1). It has to be worked
            // out before rx and ry are scaled by the radial acceleration.
            const double tx = -ry * q.tangentialAccel, ty = rx * q.tangentialAccel;
            rx *= q.radialAccel;
            ry *= q.radialAccel;
            q.vx += (p.gravity.x + rx + tx) * dt;
            q.vy += (p.gravity.y + ry + ty) * dt;
            // The position uses the velocity just updated, so the order of these two steps shapes
            // the path.
            q.x += q.vx * dt;
            q.y += q.vy * dt;
        } else {
            q.angle += q.angleDelta * dt;
            q.radius += q.radiusDelta * dt;
            q.x = -std::cos(q.angle) * q.radius;
            q.y = -std::sin(q.angle) * q.radius;
        }
        q.color.r += q.colorDelta.r * dt;
        q.color.g += q.colorDelta.g * dt;
        q.color.b += q.colorDelta.b * dt;
        q.color.a += q.colorDelta.a * dt;
        // Held at 0 because the last step before expiry can carry a shrinking size below it.
        q.size = std::max(0.0, q.size + q.sizeDelta * dt);
        q.rotation += q.rotationDelta * dt;
    }
    std::erase_if(particles_, [](const Particle& q) { return q.timeToLive <= 0; });
}

// Copies the parameters, so later changes to the caller's object do not reach the emitter.
std::shared_ptr<Emitter> Group::newEmitter(const EmitterParams& params) {
    auto e = std::make_shared<Emitter>(stage(), std::make_shared<const EmitterParams>(params));
    // Repeatable without touching the game's random source: the frame it is
    // made in and its place in the group.
    const std::uint64_t frame = stage() ? stage()->clock().frame() : 0;
    // The child count is read before the insert and so gives the place the emitter is about to
    // take. Two made one after the other in the same group and frame get different seeds.
    e->seed(0x9E3779B97F4A7C15ull ^ (frame * 0x100000001B3ull) ^
            static_cast<std::uint64_t>(numChildren() + 1));
    if (removed()) {
        // The caller still gets an object rather than null, but one already removed, which
        // stepFrame ignores.
        e->removeSelf();  // a removed group takes no children
        return e;
    }
    insert(e);
    return e;
}

}  // namespace platform
