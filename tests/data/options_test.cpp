/*
 * Checks how the music and sound effect switches are kept in a two-byte file, music first. The
 * fixture begins a new run, gives the audio engine a recording backend and points the writable
 * path at a directory of its own, so each test meets the options singleton without a file on disk.
 * The tests then toggle, save and compare raw bytes, or write raw bytes and load them. Saving does
 * nothing until a toggle has happened in the run.
 */
#include "data/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../support/kept_state.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/platform/file_utils.h"

namespace {

// The process id keeps test processes running side by side apart. The closing slash matters
// because the file name is appended directly.
std::string Dir() {
    return testing::TempDir() + "hophome_options_" + std::to_string(::getpid()) + "/";
}

class OptionsFile : public testing::Test {
protected:
    void SetUp() override {
        options_testing::StartNewRun();
        engine::AudioEngine::getInstance()->setBackend(
            std::make_unique<engine::RecordingAudioBackend>());
        ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(Dir()));
        engine::FileUtils::getInstance()->setWritablePath(Dir());
        options = CGOptions::Instance();
        options->SetFileName("options.dat");
        ::unlink(options->GetFileName().c_str());
    }
    void TearDown() override {
        ::unlink(options->GetFileName().c_str());
        ::rmdir(Dir().c_str());
        options_testing::StartNewRun();
    }
    const kept::SearchPaths paths_;
    void Write(const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the next Load.
        std::ofstream(options->GetFileName(), std::ios::binary) << bytes;
    }
    std::string Read() {
        std::ifstream in(options->GetFileName(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    CGOptions* options = nullptr;
};

TEST_F(OptionsFile, NothingIsWrittenBeforeTheFirstToggle) {
    EXPECT_EQ(options->GetFileName(), Dir() + "options.dat");
    EXPECT_FALSE(options->Load());
    EXPECT_TRUE(options->GetMusic());
    EXPECT_TRUE(options->GetSoundFx());
    EXPECT_FALSE(options->Save());
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(options->GetFileName()));
}

TEST_F(OptionsFile, ReadsTheLowestBitOfEachByteAndShortFilesAsBothOn) {
    // Strings holding a zero byte are given an explicit length, since a plain literal would end
    // there. In the second case 2 has its lowest bit clear and 3 has it set, giving music off and
    // effects on; a third byte is ignored.
    struct Case {
        std::string bytes;
        bool loaded, music, soundFx;
    } cases[] = {
        {std::string("\x00\x01", 2), true, false, true},
        {"\x02\x03", true, false, true},
        {std::string("\x01\x00", 2), true, true, false},
        {std::string("\x00", 1), false, true, true},
        {"", false, true, true},
        {std::string("\x00\x00\x01", 3), true, false, false},
    };
    // The singleton carries over from case to case: effects are off after the third, so the
    // one-byte file shows that a short load switches both on instead of keeping old values.
    for (const auto& c : cases) {
        Write(c.bytes);
        EXPECT_EQ(options->Load(), c.loaded) << c.bytes.size();
        EXPECT_EQ(options->GetMusic(), c.music) << c.bytes.size();
        EXPECT_EQ(options->GetSoundFx(), c.soundFx) << c.bytes.size();
    }
}

TEST_F(OptionsFile, TogglesAreSavedAndSurviveTheNextStart) {
    options->Load();
    options->ToggleMusic();
    EXPECT_TRUE(options->Save());
    EXPECT_EQ(Read(), std::string("\x00\x01", 2));
    EXPECT_TRUE(options->Load());
    EXPECT_FALSE(options->GetMusic());
    EXPECT_TRUE(options->GetSoundFx());

    // Music returns to on and the two effect toggles cancel out, hence the bytes 1 and 1.
    options->ToggleMusic();
    options->ToggleSoundFx();
    options->ToggleSoundFx();
    EXPECT_TRUE(options->Save()) << "toggled back and forth still writes";
    EXPECT_EQ(Read(), std::string("\x01\x01", 2));
    EXPECT_TRUE(options->Save()) << "every later save of the run writes again";
}

TEST_F(OptionsFile, FailedSaveKeepsTheOldFile) {
    Write(std::string("\x00\x01", 2));
    options->Load();
    options->ToggleSoundFx();
    // The directory in this name does not exist, so the save has nowhere to write.
    options->SetFileName("missing-dir/options.dat");
    EXPECT_FALSE(options->Save());
    options->SetFileName("options.dat");
    EXPECT_EQ(Read(), std::string("\x00\x01", 2));
    options->ToggleSoundFx();
}

}  // namespace
