/*
 * Tests particle emitters from their XML description to the motion of single particles. A
 * description is parsed into EmitterParams, where bad values are clamped or replaced by defaults,
 * and load() adds the texture found beside the file. An emitter made from these parameters
 * advances with stepFrame, at 60 frames to the second, which the expected counts and distances
 * rely on. Particle positions are relative to the emitter with y pointing up, and the oldest
 * particle comes first.
 */
#include "platform/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "png_fixtures.h"

namespace platform {
namespace {

using testing::TempDir;

// A fixture that cannot be opened gives an empty string, which parse() refuses, so the tests fail
// at their first use of it.
std::string fixture() {
    std::ifstream in(TEST_SOURCE_DIR "/tests/platform/fixtures/sparkle.pex");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A one-off emitter description with only the given elements.
EmitterParams inlineParams(const std::string& body) {
    auto p = EmitterParams::parse("<particleEmitterConfig>" + body + "</particleEmitterConfig>",
                                  "image/x.pex");
    EXPECT_TRUE(p);
    // After a failed parse the check above has recorded the failure, and defaults let the test run
    // on without touching an empty optional.
    return p.value_or(EmitterParams{});
}

TEST(EmitterParamsTest, ReadsThePublishedFormat) {
    const auto p = EmitterParams::parse(fixture(), "image/particle/heal1/particle.pex");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->textureName, "texture.png");
    // The texture's name is joined to the folder of the description, not to the resource root.
    EXPECT_EQ(p->texturePath, "image/particle/heal1/texture.png");
    EXPECT_EQ(p->emitterType, EmitterParams::Type::Gravity);
    EXPECT_EQ(p->maxParticles, 30);
    EXPECT_DOUBLE_EQ(p->lifespan, 0.5);
    EXPECT_DOUBLE_EQ(p->lifespanVariance, 0.1);  // written "particleLifespanVariance"
    EXPECT_DOUBLE_EQ(p->finishSizeVariance, 1);  // written "FinishParticleSizeVariance"
    EXPECT_DOUBLE_EQ(p->angle, 90);
    EXPECT_DOUBLE_EQ(p->speed, 80);
    EXPECT_DOUBLE_EQ(p->gravity.y, -120);
    EXPECT_DOUBLE_EQ(p->sourcePositionVariance.x, 4);
    EXPECT_DOUBLE_EQ(p->startColor.g, 0.8);
    EXPECT_DOUBLE_EQ(p->finishColor.a, 0);
    EXPECT_DOUBLE_EQ(p->rotationEnd, 90);
    EXPECT_DOUBLE_EQ(p->duration, -1);
    EXPECT_TRUE(p->additive());
    // 30 particles over 0.5 seconds make 60 a second.
    EXPECT_DOUBLE_EQ(p->rate(), 60);  // maxParticles / lifespan
    EXPECT_FALSE(p->texture);         // parse does not load
}

TEST(EmitterParamsTest, RefusesWhatIsNotAnEmitter) {
    // Among the refused are a different root element, two roots, an attribute whose quote is
    // missing, and a comment or element left open.
    for (const char* xml : {"", "not xml at all", "<other/>", "<particleEmitterConfig>",
                            "<particleEmitterConfig><speed value=\"1/></particleEmitterConfig>",
                            "<particleEmitterConfig/><particleEmitterConfig/>",
                            "</particleEmitterConfig>", "<!-- never closed"}) {
        SCOPED_TRACE(xml);
        EXPECT_FALSE(EmitterParams::parse(xml, "image/x.pex"));
    }
}

TEST(EmitterParamsTest, BadValuesKeepTheirDefaults) {
    // One faulty element does not spoil the description. Text that is no number leaves the
    // default, spaces around a number are ignored, the entity in the texture name is decoded, and
    // a negative lifespan becomes 0, where the rate must not divide by it.
    const auto p = inlineParams(
        R"(<speed value="fast"/><maxParticles value="99999999"/><angle value=" 45 "/>
           <texture name="a&amp;b.png"/><particleLifeSpan value="-3"/>)");
    EXPECT_DOUBLE_EQ(p.speed, 0);
    EXPECT_EQ(p.maxParticles, 10000);  // capped
    EXPECT_DOUBLE_EQ(p.angle, 45);
    EXPECT_EQ(p.texturePath, "image/a&b.png");
    EXPECT_DOUBLE_EQ(p.lifespan, 0);
    EXPECT_DOUBLE_EQ(p.rate(), 0);  // nothing can live: nothing is emitted
}

TEST(EmitterParamsTest, LoadsTheTextureNextToTheFile) {
    TempDir res, docs, tmp;
    std::filesystem::create_directories(res / "image/particle/heal1");
    std::ofstream(res / "image/particle/heal1/particle.pex") << fixture();
    testing::writeSolidPng(res / "image/particle/heal1/texture.png", 8, 8, {255, 255, 255, 255});
    // From image/ the name climbs two levels and so leaves the resource folder.
    std::ofstream(res / "image/evil.pex")
        << R"(<particleEmitterConfig><texture name="../../outside.png"/></particleEmitterConfig>)";
    Files files(res.path(), docs.path(), tmp.path());
    Images images(files);

    const auto p = EmitterParams::load(files, images, "image/particle/heal1/particle.pex");
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->texture);
    EXPECT_EQ(p->texture->width(), 8);

    EXPECT_FALSE(EmitterParams::load(files, images, "image/particle/none/particle.pex"));
    const auto evil = EmitterParams::load(files, images, "image/evil.pex");
    ASSERT_TRUE(evil);  // the description is fine; its texture stays out of reach
    EXPECT_FALSE(evil->texture);
}

class EmitterTest : public ::testing::Test {
  protected:
    PlatformConfig config() {
        PlatformConfig c;
        c.resourceDir = res.path();
        return c;
    }
    TempDir res;
    // config() reads res, which is declared above and so already exists when this initialiser
    // runs.
    Platform p{config()};
    std::shared_ptr<Group> root = p.stage().root();
};

TEST_F(EmitterTest, OneSeedGivesTheSameParticles) {
    const auto params = EmitterParams::parse(fixture(), "image/p.pex").value();
    // A second platform, so that each emitter is the first on its own stage and starts from the
    // same default seed.
    Platform other{config()};
    auto a = root->newEmitter(params);
    auto b = other.stage().root()->newEmitter(params);
    p.stepFrames(40);
    other.stepFrames(40);
    ASSERT_FALSE(a->particles().empty());
    ASSERT_EQ(a->particles().size(), b->particles().size());
    for (std::size_t i = 0; i < a->particles().size(); ++i) {
        const auto &qa = a->particles()[i], &qb = b->particles()[i];
        // Compared exactly, without tolerance: the same seed and the same steps must give the same
        // numbers.
        EXPECT_EQ(qa.x, qb.x);
        EXPECT_EQ(qa.y, qb.y);
        EXPECT_EQ(qa.size, qb.size);
        EXPECT_EQ(qa.color.g, qb.color.g);
    }
    // Another seed, another picture.
    auto c = root->newEmitter(params);
    // Both seeds are set before the first frame, ahead of any particle.
    c->seed(12345);
    auto d = root->newEmitter(params);
    d->seed(54321);
    p.stepFrames(10);
    ASSERT_FALSE(c->particles().empty());
    EXPECT_NE(c->particles()[0].x, d->particles()[0].x);
}

TEST_F(EmitterTest, StopLetsLiveParticlesFinish) {
    const auto params = EmitterParams::parse(fixture(), "image/p.pex").value();
    auto e = root->newEmitter(params);
    EXPECT_TRUE(e->emitting());
    std::size_t most = 0;
    // Two seconds, four times the average life, so the count settles near rate times life, 60 *
    // 0.5 = 30.
    for (int i = 0; i < 120; ++i) {
        p.stepFrame();
        most = std::max(most, e->particles().size());
    }
    EXPECT_LE(most, 30u);  // never above maxParticles
    EXPECT_GT(most, 20u);
    e->stop();
    EXPECT_FALSE(e->emitting());
    const std::size_t live = e->particles().size();
    p.stepFrame();
    // One frame after the stop some particles still live: stopping does not wipe them.
    EXPECT_GT(e->particles().size(), 0u);
    EXPECT_LE(e->particles().size(), live);  // nothing new
    // 0.6 seconds are 36 frames, so after 40 more the last one is gone.
    p.stepFrames(40);                        // longer than the longest life (0.6 s)
    EXPECT_TRUE(e->particles().empty());
    e->start();
    p.stepFrames(5);
    EXPECT_FALSE(e->particles().empty());
}

TEST_F(EmitterTest, ANegativeCapMadeInCodeEmitsNothing) {
    // Parameters made in code skip the parser's clamp: a negative cap means none, not unlimited.
    auto params = EmitterParams::parse(fixture(), "image/p.pex").value();
    // An explicit rate asks for particles, which leaves the cap as the thing that holds them back.
    params.emissionRate = 600;
    params.maxParticles = -1;
    auto e = root->newEmitter(params);
    p.stepFrames(30);
    EXPECT_TRUE(e->particles().empty());
}

TEST_F(EmitterTest, GravityModeMovesAsAuthored) {
    // Straight up at 60 points a second, no spread; one particle a frame.
    auto e = root->newEmitter(inlineParams(
        R"(<maxParticles value="600"/><particleLifeSpan value="10"/><angle value="90"/>
           <speed value="60"/><startParticleSize value="4"/><finishParticleSize value="-1"/>)"));
    p.stepFrames(61);
    // 600 particles over 10 seconds are 60 a second, one a frame, and none has died yet after 61
    // frames.
    ASSERT_EQ(e->particles().size(), 61u);
    const auto& q = e->particles()[0];  // the oldest
    EXPECT_NEAR(q.x, 0, 1e-9);
    // The first particle is about a second old at 60 points a second; the tolerance allows for a
    // frame more or less.
    EXPECT_NEAR(q.y, 60, 1.5);    // y up, as authored: drawn above the emitter
    EXPECT_DOUBLE_EQ(q.size, 4);  // a finish size of -1 keeps the start size

    // Gravity pulls down (negative y) and accelerates.
    auto fall = root->newEmitter(inlineParams(
        R"(<maxParticles value="600"/><particleLifeSpan value="10"/><gravity x="0" y="-100"/>)"));
    p.stepFrames(60);
    ASSERT_EQ(fall->particles().size(), 60u);
    // After one second 100 * 1 * 1 / 2 = 50 points down, with a speed of 100.
    EXPECT_NEAR(fall->particles()[0].y, -50, 2);  // half of g t^2
    EXPECT_NEAR(fall->particles()[0].vy, -100, 2);
}

TEST_F(EmitterTest, RadialModeCirclesInwards) {
    // Emitter type 1 is the radial mode. 120 particles over 2 seconds again make one a frame.
    auto e = root->newEmitter(inlineParams(
        R"(<emitterType value="1"/><maxParticles value="120"/><particleLifeSpan value="2"/>
           <maxRadius value="50"/><minRadius value="10"/><rotatePerSecond value="90"/>)"));
    p.stepFrames(2);
    ASSERT_EQ(e->particles().size(), 2u);
    const double r0 = std::hypot(e->particles()[0].x, e->particles()[0].y);
    const double a0 = e->particles()[0].angle;
    // The radius loses 40 in 2 seconds, a third of a point each frame, so two frames stay within
    // the tolerance.
    EXPECT_NEAR(r0, 50, 1);
    p.stepFrames(60);  // one second: half the way from 50 to 10, a quarter turn
    const auto& q = e->particles()[0];
    EXPECT_NEAR(std::hypot(q.x, q.y), 30, 1);
    // The description gives degrees while the particle's angle is in radians: 90 degrees are pi /
    // 2.
    EXPECT_NEAR(q.angle - a0, std::numbers::pi / 2, 0.05);
}

TEST_F(EmitterTest, DurationEndsEmitting) {
    auto e = root->newEmitter(inlineParams(
        R"(<maxParticles value="10"/><particleLifeSpan value="1"/><duration value="0.5"/>)"));
    // Half a second is 30 frames. The checks at 29 and 32 stand on either side, clear of rounding
    // in the summed time.
    p.stepFrames(29);
    EXPECT_TRUE(e->emitting());
    p.stepFrames(3);
    EXPECT_FALSE(e->emitting());
}

TEST_F(EmitterTest, RemovedEmitterStops) {
    const auto params = EmitterParams::parse(fixture(), "image/p.pex").value();
    auto e = root->newEmitter(params);
    p.stepFrames(10);
    const auto before = e->particles().size();
    ASSERT_GT(before, 0u);
    e->removeSelf();
    p.stepFrames(10);
    // Off the stage the emitter is no longer stepped: its particles stay as they were, neither
    // aging nor growing in number.
    EXPECT_EQ(e->particles().size(), before);
    EXPECT_EQ(e->width(), 0);
    // A removed group makes removed emitters.
    auto g = root->newGroup();
    g->removeSelf();
    // The call still returns an object, but one that is already marked as gone, so the caller
    // needs no null check.
    EXPECT_FALSE(g->newEmitter(params)->exists());
}

}  // namespace
}  // namespace platform
