// The main of the test programs that use the engine: every case starts with
// a fresh logger, so a "once" key or a sink left by one case cannot change
// what another sees, whatever the order.
#include <gtest/gtest.h>

#include "platform/log.h"

namespace {

class FreshLog : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { platform::Log::get().reset(); }
    void OnTestEnd(const testing::TestInfo&) override { platform::Log::get().reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshLog);
    return RUN_ALL_TESTS();
}
