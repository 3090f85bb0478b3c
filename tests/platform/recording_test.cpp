// The recording backend that every other test reads: calls with the blend and tint in force and
// their frame, scripted input and clock, stand-in pictures of the right size, failing paths, and
// real decoding when asked for.
#include "platform/recording/recording.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Draws once before and once after the state changes, so each record must hold the blend, tint and
// frame of its own call, not those at the time of reading.
TEST(Recording, NotesBlendTintAndFrameInForceAtEachCall) {
  platform::RecordingSession session;
  const int image = session.MakeImage(8, 4);
  DrawImage(1, 2, image, 1);
  SetBlend(BlendMode::kAdd, 300);  // the parameter is clamped for later calls
  SetTint(10, 20, 400);
  FillBox(0, 0, 5, 6, MakeColor(1, 2, 3), 1);
  PresentFrame();
  DrawImageRotated(5, 6, 1.5, 0.25, image, 1, 1);

  const auto draws = session.Calls("DrawImage");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].handle, image);
  EXPECT_EQ(draws[0].args, (std::vector<double>{1, 2, 1}));
  EXPECT_EQ(draws[0].blendMode, 0);
  EXPECT_EQ(draws[0].tint, (std::array<int, 3>{255, 255, 255}));
  // The count starts at 0 and this draw comes before the only PresentFrame; the rotated draw after
  // it is noted in frame 1.
  EXPECT_EQ(draws[0].frame, 0u);

  const auto boxes = session.Calls("FillBox");
  ASSERT_EQ(boxes.size(), 1u);
  // The colour is noted among the doubles, which hold any 32-bit value exactly: MakeColor(1, 2, 3)
  // is 0xFF010203, opaque alpha on top.
  EXPECT_EQ(boxes[0].args, (std::vector<double>{0, 0, 5, 6, double(0xFF010203u), 1}));
  EXPECT_EQ(boxes[0].blendMode, 2);
  EXPECT_EQ(boxes[0].blendParam, 255);
  // Tint channels are clamped one by one: 10 and 20 pass through, 400 becomes 255.
  EXPECT_EQ(boxes[0].tint, (std::array<int, 3>{10, 20, 255}));

  const auto rotated = session.Calls("DrawImageRotated");
  ASSERT_EQ(rotated.size(), 1u);
  EXPECT_EQ(rotated[0].args, (std::vector<double>{5, 6, 1.5, 0.25, 1, 1}));
  EXPECT_EQ(rotated[0].frame, 1u);
  // SetBlend's own record keeps the argument as passed, 300, while the box drawn under it notes
  // 255.
  EXPECT_EQ(session.Calls("SetBlend")[0].args, (std::vector<double>{2, 300}));
}

TEST(Recording, ServesScriptedInputAndClock) {
  platform::RecordingSession session;
  session.pad = kPadUp | kPadButton2;
  session.millis = 1000;
  session.millisPerFrame = 17;
  EXPECT_EQ(ReadPad(0x1001), kPadUp | kPadButton2);
  EXPECT_EQ(IsKeyDown(kKeyEscape), 0);
  EXPECT_EQ(PumpMessages(), 0);
  // The fields are read at each call, so a script may change them in mid-session.
  session.escapeDown = true;
  session.windowClosed = true;
  EXPECT_NE(IsKeyDown(kKeyEscape), 0);
  EXPECT_NE(PumpMessages(), 0);
  PresentFrame();
  PresentFrame();
  // Each PresentFrame moves the clock by millisPerFrame: 1000 + 2 * 17 = 1034.
  EXPECT_EQ(NowMillis(), 1034u);
}

TEST(Recording, SoundCallsAndLoadsWithFailingPaths) {
  platform::RecordingSession session;
  session.failingPaths.insert("DATA/logo.wav");
  const int music = LoadSoundFile("DATA/BGM_Title.mp3", 3, -1);
  EXPECT_GE(music, 0);
  EXPECT_EQ(LoadSoundFile("DATA/logo.wav", 3, -1), -1);
  EXPECT_GE(LoadImageFile("DATA/player.bmp", 0), 0);
  // Sound and picture loads share one list in call order, and a refused load is listed too.
  EXPECT_EQ(session.loads, (std::vector<std::string>{"LoadSoundFile DATA/BGM_Title.mp3",
                                                     "LoadSoundFile DATA/logo.wav",
                                                     "LoadImageFile DATA/player.bmp"}));
  // Volume comes first and the handle second here; the record keeps the handle apart, so args
  // holds 127 alone.
  SetSoundVolume(127, music);
  StartSound(music, 3, 1);
  StopSound(-1);
  ASSERT_EQ(session.Calls("StartSound").size(), 1u);
  EXPECT_EQ(session.Calls("StartSound")[0].handle, music);
  EXPECT_EQ(session.Calls("StartSound")[0].args, (std::vector<double>{3, 1}));
  EXPECT_EQ(session.Calls("SetSoundVolume")[0].args, (std::vector<double>{127}));
  EXPECT_EQ(session.Calls("StopSound")[0].handle, -1);

  ShowErrorMessage("Error Message!", "text");
  ASSERT_EQ(session.Calls("ShowErrorMessage").size(), 1u);
  EXPECT_EQ(session.Calls("ShowErrorMessage")[0].text, "Error Message!\ntext");
}

TEST(Recording, StandInPicturesHaveTheSizesTheGameAsksFor) {
  platform::RecordingSession session;
  const int sheet = LoadImageFile("DATA/config_font.bmp", 0);
  const int cut = CutSubImage(464, 96, 160, 32, sheet);
  EXPECT_EQ(session.ImageSize(cut), (std::array<int, 2>{160, 32}));
  // Starting at -1 exposes a cell that was never written: its size would be 0 x 0, not 48 x 16.
  int cells[4] = {-1, -1, -1, -1};
  EXPECT_EQ(LoadImageCells("DATA/ranking_graph.bmp", 4, 2, 2, 48, 16, cells, 0), 0);
  for (int cell : cells) EXPECT_EQ(session.ImageSize(cell), (std::array<int, 2>{48, 16}));
  EXPECT_NE(cells[0], cells[3]);
  EXPECT_EQ(session.ImageSize(-1), (std::array<int, 2>{0, 0}));
}

TEST(Recording, DecodingSessionsReadFilesAndDraw) {
  // With true, loads go to the real files, so these paths fail without being put in failingPaths.
  platform::RecordingSession session(true);
  EXPECT_EQ(LoadImageFile("no/such/file.bmp", 0), -1);
  EXPECT_EQ(LoadSoundFile("no/such/file.wav", 3, -1), -1);
  EXPECT_EQ(session.loads.size(), 2u);

  const int image = session.MakeImage(2, 2);
  SetTint(255, 0, 128);
  DrawImage(10, 20, image, 1);
  const uint32_t* pixels = session.Pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[20 * 640 + 10] & 0xFFFFFF, 0xFF0080u);
  // The picture is 2 wide and drawn at x 10, so it covers columns 10 and 11; column 12 is the
  // first one it must leave black.
  EXPECT_EQ(pixels[20 * 640 + 12] & 0xFFFFFF, 0u);
}

TEST(Recording, DebugTextIsNotedAndDrawnOverTheFrame) {
  platform::RecordingSession session(true);
  DebugPrint("Harf%s", "Mode");
  ASSERT_EQ(session.Calls("DebugPrint").size(), 1u);
  EXPECT_EQ(session.Calls("DebugPrint")[0].text, "HarfMode");
  // Clearing after DebugPrint shows that the text outlasts the clear and is in the picture once
  // the frame is presented.
  ClearScreen();
  PresentFrame();
  int lit = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) lit += (session.Pixels()[y * 640 + x] & 0xFFFFFF) != 0;
  }
  EXPECT_GT(lit, 20);
}

TEST(Recording, EachSessionStartsClean) {
  {
    platform::RecordingSession first;
    SetBlend(BlendMode::kAlpha, 40);
    DebugPrint("x");
  }
  platform::RecordingSession second;
  FillBox(0, 0, 1, 1, 0, 1);
  EXPECT_EQ(second.Calls("FillBox")[0].blendMode, 0);
  // The box is the sole record: neither SetBlend nor DebugPrint of the first session carries over.
  EXPECT_EQ(second.calls.size(), 1u);
}

}  // namespace
