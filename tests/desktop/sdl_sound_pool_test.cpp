// The desktop sound pool on SDL's silent audio driver: the game's buffer size reopens the device
// and every loaded sound still plays under its identifier.
#include "frontends/desktop/sdl_sound_pool.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace mt::testing {
namespace {

class SdlSoundPoolTest : public ::testing::Test {
protected:
    // Never out loud, whatever machine runs the tests.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    static bool Plays(SdlSoundPool& pool, int id) {
        Mix_HaltChannel(-1);
        pool.Play(id, 1, 1, 1, 0, 1);
        return Mix_Playing(-1) > 0;
    }
};

TEST_F(SdlSoundPoolTest, ANewBufferSizeReopensTheDeviceAndKeepsEverySound) {
    SdlSoundPool pool(MT_SOUNDS_DIR);
    ASSERT_TRUE(pool.IsOpen());
    EXPECT_EQ(pool.BufferSize(), SdlSoundPool::kDefaultBufferSize);
    const int first = pool.Load("button_gen.wav");
    const int missing = pool.Load("no_such_sound.wav");
    ASSERT_TRUE(Plays(pool, first));

    pool.SetBufferSize(1024);
    EXPECT_TRUE(pool.IsOpen());
    EXPECT_EQ(pool.BufferSize(), 1024);
    EXPECT_TRUE(Plays(pool, first));
    EXPECT_FALSE(Plays(pool, missing));
    // Sounds loaded afterwards join the same identifiers.
    const int later = pool.Load("coin_earn.wav");
    EXPECT_EQ(later, 3);
    EXPECT_TRUE(Plays(pool, later));
}

TEST_F(SdlSoundPoolTest, SizesSdlCannotHoldAreIgnored) {
    SdlSoundPool pool(MT_SOUNDS_DIR);
    ASSERT_TRUE(pool.IsOpen());
    const int id = pool.Load("button_gen.wav");
    for (int samples : {0, -1024, 65536, 1 << 20}) {
        pool.SetBufferSize(samples);
        EXPECT_EQ(pool.BufferSize(), SdlSoundPool::kDefaultBufferSize) << samples;
    }
    EXPECT_TRUE(pool.IsOpen());
    EXPECT_TRUE(Plays(pool, id));
}

}  // namespace
}  // namespace mt::testing
