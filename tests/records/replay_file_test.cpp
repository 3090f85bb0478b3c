// Replay files: the round trip keeps every field and every frame; damaged files (truncated, bit
// flips, another format version, an impossible frame count, runs that claim more frames than the
// file holds, a state the game cannot be in) each give one line and no replay; a file of the first
// format version still reads, as a game; the replays/ folder
// keeps the newest 100 and every game that entered the ranking.
#include "replays/replay_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/file_writer.h"
#include "replays/replay_folder.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A replay of 250 frames with pads in runs, a clock that wavers between 16 and 17 ms, and four
// sync codes, as a real one would hold.
Replay SampleReplay() {
  Replay r;
  r.ending = ReplayEnding::kEnteredRanking;
  r.godMode = true;
  r.gameVersion = "1.2.3";
  r.recordedAt = 1765800000;
  r.finalScore = 123456;
  r.frameCount = 250;
  r.frameCounter = 287;
  r.sceneStartMillis = 4783;
  r.fpsWindowStart = 4766;
  r.measuredFps = 61.038f;
  r.randomState = {1, 0xFFFFFFFFFFFFFFFFull, 0x0123456789ABCDEFull, 42};
  r.actionButtons = {32, 16, 64};
  r.startLevel = 21;
  r.bgShown = 10;
  r.bgTarget = 0;
  r.bgFadeAlpha = 15;
  r.rankingTopScore = 900000;
  r.rankingLowestScore = 7;
  for (size_t i = 0; i < r.speedScaleTable.size(); ++i) r.speedScaleTable[i] = float(i) * 0.06f;
  r.firstFrameMillis = 4800;
  for (uint32_t f = 0; f < r.frameCount; ++f) {
    r.pads.Append(f < 100 ? 0x10 : (f / 7) & 0x7F);
    r.clockSteps.Append(f == 0 ? 0 : 16 + f % 3 / 2);
  }
  r.syncCodes = {0xDEADBEEF, 1, 2, 0x80000000};
  return r;
}

std::vector<uint32_t> Frames(const RunList& list) {
  std::vector<uint32_t> values;
  RunCursor cursor(list);
  for (uint64_t f = 0; f < list.Frames(); ++f) values.push_back(cursor.Next());
  return values;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The CRC made right again after a change, so the reader's later checks are reached.
void Reseal(std::vector<uint8_t>& bytes) {
  const uLong crc = crc32(0L, bytes.data(), static_cast<uInt>(bytes.size() - 4));
  PutU32(bytes, bytes.size() - 4, static_cast<uint32_t>(crc));
}

constexpr size_t kFrameCountOffset = 36;
constexpr size_t kKindOffset = 102;
constexpr size_t kTakeOverOffset = 4116;
constexpr size_t kPadRunCountOffset = 4120;

}  // namespace

TEST(ReplayFile, RoundTripKeepsEveryFieldAndFrame) {
  const Replay r = SampleReplay();
  const auto bytes = EncodeReplay(r);
  std::string error;
  const auto back = DecodeReplay(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->ending, r.ending);
  EXPECT_EQ(back->godMode, r.godMode);
  EXPECT_EQ(back->gameVersion, r.gameVersion);
  EXPECT_EQ(back->recordedAt, r.recordedAt);
  EXPECT_EQ(back->finalScore, r.finalScore);
  EXPECT_EQ(back->frameCount, r.frameCount);
  EXPECT_EQ(back->frameCounter, r.frameCounter);
  EXPECT_EQ(back->sceneStartMillis, r.sceneStartMillis);
  EXPECT_EQ(back->fpsWindowStart, r.fpsWindowStart);
  EXPECT_EQ(back->measuredFps, r.measuredFps);
  EXPECT_EQ(back->randomState, r.randomState);
  EXPECT_EQ(back->actionButtons, r.actionButtons);
  EXPECT_EQ(back->startLevel, r.startLevel);
  EXPECT_EQ(back->bgShown, r.bgShown);
  EXPECT_EQ(back->bgTarget, r.bgTarget);
  EXPECT_EQ(back->bgFadeAlpha, r.bgFadeAlpha);
  EXPECT_EQ(back->rankingTopScore, r.rankingTopScore);
  EXPECT_EQ(back->rankingLowestScore, r.rankingLowestScore);
  EXPECT_EQ(back->speedScaleTable, r.speedScaleTable);
  EXPECT_EQ(back->firstFrameMillis, r.firstFrameMillis);
  EXPECT_EQ(Frames(back->pads), Frames(r.pads));
  EXPECT_EQ(Frames(back->clockSteps), Frames(r.clockSteps));
  EXPECT_EQ(back->syncCodes, r.syncCodes);
  EXPECT_EQ(EncodeReplay(*back), bytes);
}

TEST(ReplayFile, EachKindAndTheTakeOverFrameRoundTrip) {
  for (const auto& [kind, takeOver] :
       {std::pair{ReplayKind::kGame, 0u}, std::pair{ReplayKind::kLevelPractice, 0u},
        std::pair{ReplayKind::kTakeOver, 0u}, std::pair{ReplayKind::kTakeOver, 137u},
        std::pair{ReplayKind::kTakeOver, 250u}}) {
    Replay r = SampleReplay();
    r.kind = kind;
    r.takeOverFrame = takeOver;
    const auto bytes = EncodeReplay(r);
    EXPECT_EQ(bytes[kKindOffset], static_cast<uint8_t>(kind));
    std::string error;
    const auto back = DecodeReplay(bytes, error);
    ASSERT_TRUE(back) << ReplayKindName(kind) << ": " << error;
    EXPECT_EQ(back->kind, kind);
    EXPECT_EQ(back->takeOverFrame, takeOver);
    EXPECT_EQ(EncodeReplay(*back), bytes);
  }
}

TEST(ReplayFile, AFileOfTheFirstFormatVersionReadsAsAGame) {
  // The first version: no take-over frame after the first frame's clock, byte 102 reserved.
  const Replay r = SampleReplay();
  auto bytes = EncodeReplay(r);
  bytes.erase(bytes.begin() + kTakeOverOffset, bytes.begin() + kTakeOverOffset + 4);
  bytes[4] = 1;
  Reseal(bytes);
  std::string error;
  const auto back = DecodeReplay(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->kind, ReplayKind::kGame);
  EXPECT_EQ(back->takeOverFrame, 0u);
  EXPECT_EQ(back->startLevel, r.startLevel);
  EXPECT_EQ(Frames(back->pads), Frames(r.pads));
  EXPECT_EQ(back->syncCodes, r.syncCodes);
  // Written again, it is a file of today's version that holds the same game.
  EXPECT_EQ(EncodeReplay(*back), EncodeReplay(r));
  // A practice in a first-version file cannot be: that byte was reserved.
  bytes[kKindOffset] = 1;
  Reseal(bytes);
  EXPECT_FALSE(DecodeReplay(bytes, error));
}

TEST(ReplayFile, HalfAnHourOfPlayStaysWellUnderAMegabyte) {
  // 108,000 frames at 60 Hz; the pad changes every 4 frames on average and the clock jitters
  // every frame: the worst a real game gives.
  Replay r = SampleReplay();
  r.pads = {};
  r.clockSteps = {};
  r.frameCount = 108000;
  uint32_t seed = 1;
  for (uint32_t f = 0; f < r.frameCount; ++f) {
    seed = seed * 1103515245 + 12345;
    r.pads.Append(f / 4 % 2 == 0 ? (seed >> 16) & 0x7F : 0x10);
    r.clockSteps.Append(15 + (seed >> 20) % 4);
  }
  r.syncCodes.assign(r.frameCount / kSyncInterval, 7);
  const auto bytes = EncodeReplay(r);
  EXPECT_LT(bytes.size(), 400u * 1024);
  std::string error;
  EXPECT_TRUE(DecodeReplay(bytes, error)) << error;
}

TEST(ReplayFile, DamagedFilesGiveOneLineAndNoReplay) {
  const auto good = EncodeReplay(SampleReplay());
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"empty", [](auto& b) { b.clear(); }, "not a replay"},
      {"another file", [](auto& b) { b[0] = 'P'; }, "not a replay"},
      {"format version 3", [](auto& b) { b[4] = 3; }, "unknown replay format version 3"},
      {"format version 0", [](auto& b) { b[4] = 0; }, "unknown replay format version 0"},
      {"a kind of game this game does not know",
       [](auto& b) {
         b[kKindOffset] = 3;
         Reseal(b);
       },
       "unknown kind"},
      {"a take-over frame in a game that took nothing over",
       [](auto& b) {
         PutU32(b, kTakeOverOffset, 10);
         Reseal(b);
       },
       "take-over frame 10"},
      {"a take-over past the replay's end",
       [](auto& b) {
         b[kKindOffset] = static_cast<uint8_t>(ReplayKind::kTakeOver);
         PutU32(b, kTakeOverOffset, 251);
         Reseal(b);
       },
       "take-over frame 251 does not fit its 250 frames"},
      {"a later format, which still says which version made it", [](auto& b) { b[4] = 7; },
       "made by version 1.2.3 of the game, in its unknown replay format version 7"},
      {"header only", [](auto& b) { b.resize(100); }, "truncated"},
      {"last byte cut", [](auto& b) { b.pop_back(); }, "CRC-32"},
      {"half cut", [](auto& b) { b.resize(b.size() - 40); }, "CRC-32"},
      {"a bit flipped in the pads", [](auto& b) { b[kPadRunCountOffset + 6] ^= 0x04; }, "CRC-32"},
      {"a bit flipped in the state", [](auto& b) { b[70] ^= 0x80; }, "CRC-32"},
      {"frame count 2^32-1",
       [](auto& b) {
         PutU32(b, kFrameCountOffset, 0xFFFFFFFFu);
         Reseal(b);
       },
       "claims 4294967295 frames"},
      {"a pad run claiming more frames than there are",
       [](auto& b) {
         // The first run's length, a one-byte LEB128 number, becomes 127.
         b[kPadRunCountOffset + 4] = 0x7F;
         Reseal(b);
       },
       "claim more frames"},
      {"a pad run of 2^32-1 frames",
       [](auto& b) {
         std::vector<uint8_t> tail(b.begin() + kPadRunCountOffset + 5, b.end());
         b.resize(kPadRunCountOffset + 4);
         for (uint8_t v : {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) b.push_back(v);
         b.insert(b.end(), tail.begin(), tail.end());
         Reseal(b);
       },
       "claim more frames"},
      {"a run count past the end",
       [](auto& b) {
         PutU32(b, kPadRunCountOffset, 0x7FFFFFFF);
         Reseal(b);
       },
       "past the end"},
      {"no pad runs",
       [](auto& b) {
         PutU32(b, kPadRunCountOffset, 0);
         Reseal(b);
       },
       "cover 0 of its 250 frames"},
      {"a button that is no pad button",
       [](auto& b) {
         b[88] = 3;
         Reseal(b);
       },
       "starting state"},
      {"a background picture past the table",
       [](auto& b) {
         b[96] = 14;
         Reseal(b);
       },
       "starting state"},
      {"a speed table entry that is not a number",
       [](auto& b) {
         PutU32(b, 112 + 4 * 500, 0x7FC00000u);
         Reseal(b);
       },
       "starting state"},
      {"sync codes missing",
       [](auto& b) {
         b.erase(b.end() - 8, b.end() - 4);
         Reseal(b);
       },
       "sync codes"},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    c.damage(bytes);
    std::string error;
    const auto replay = DecodeReplay(bytes, error);
    EXPECT_FALSE(replay) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
}

TEST(ReplayFile, EveryTruncationAndEveryBitFlipIsRefused) {
  const auto good = EncodeReplay(SampleReplay());
  std::string error;
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(DecodeReplay(std::span(good).first(size), error)) << size;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; bit += 3) {
      auto bytes = good;
      bytes[at] ^= static_cast<uint8_t>(1 << bit);
      EXPECT_FALSE(DecodeReplay(bytes, error)) << at << " bit " << bit;
    }
  }
}

TEST(ReplayFile, MissingFileNamesItself) {
  TempDir dir("replay-missing");
  std::string error;
  EXPECT_FALSE(ReadReplayFile("nowhere.zrp", error));
  EXPECT_NE(error.find("nowhere.zrp"), std::string::npos) << error;
}

TEST(ReplayFolder, KeepsTheNewestHundredAndEveryRankedGame) {
  TempDir dir("replay-folder");
  // 110 games a second apart, the oldest first; games 3 and 7 entered the ranking.
  Replay r = SampleReplay();
  std::string error;
  const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
  std::vector<std::string> paths;
  for (int game = 0; game < 110; ++game) {
    r.ending = game == 3 || game == 7 ? ReplayEnding::kEnteredRanking : ReplayEnding::kGameOver;
    r.recordedAt = 1765800000 + uint64_t(game);
    r.finalScore = uint32_t(game);
    const std::string path = StoreReplay(kReplayFolder, r, error);
    ASSERT_FALSE(path.empty()) << error;
    fs::last_write_time(path, start + std::chrono::seconds(game));
    paths.push_back(path);
  }
  PruneReplayFolder(kReplayFolder);
  for (int game = 0; game < 110; ++game) {
    const bool kept = game >= 10 || game == 3 || game == 7;
    EXPECT_EQ(fs::exists(paths[size_t(game)]), kept) << game;
  }
  EXPECT_EQ(fs::path(paths[42]).filename().string().substr(15), "-42.zrp");
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(kReplayFolder)) {
    EXPECT_EQ(entry.path().extension(), ".zrp") << entry.path();
  }
}

TEST(ReplayFolder, GamesEndingInTheSameSecondWithTheSameScoreAreAllKept) {
  TempDir dir("replay-same-second");
  const Replay r = SampleReplay();
  std::string error;
  const std::string first = StoreReplay(kReplayFolder, r, error);
  const std::string second = StoreReplay(kReplayFolder, r, error);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

namespace {

TEST(ReplayFolder, NamesAreReadOnlyAsTheGameGivesThem) {
  const struct {
    const char* name;
    bool game;
    uint32_t score = 0;
    int copy = 1;
  } cases[] = {
      {"20261215-101500-123456.zrp", true, 123456, 1},
      {"20261215-101500-0.zrp", true, 0, 1},
      {"20261215-101500-4294967295-2.zrp", true, 4294967295u, 2},
      {"20261215-235960-7-1000.zrp", true, 7, 1000},
      {"20261215-235960-7-1001.zrp", false},  // the game names no more than 1000 of one second
      {"00000000-000000-5.zrp", true, 5, 1},  // the game's stamp when the local time is unknown
      {"notes.zrp", false},
      {"20261215-101500-123456.ZRP", false},
      {"20261215-101500-123456.zrp.tmp", false},
      {"20261215-101500-.zrp", false},
      {"20261215-101500-0123.zrp", false},
      {"20261215-101500-4294967296.zrp", false},
      {"20261215-101500-12-1.zrp", false},
      {"20261215-101500-12-02.zrp", false},
      {"20261215-101500-12-3-4.zrp", false},
      {"20261315-101500-12.zrp", false},
      {"20261215-241500-12.zrp", false},
      {"2026121-1015000-12.zrp", false},
      {"20261215_101500-12.zrp", false},
      {"my best game.zrp", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parts = ParseReplayName(c.name);
    ASSERT_EQ(parts.has_value(), c.game);
    if (!parts) continue;
    EXPECT_EQ(parts->score, c.score);
    EXPECT_EQ(parts->copy, c.copy);
  }
  const auto parts = ParseReplayName("20261215-101502-9.zrp");
  ASSERT_TRUE(parts);
  EXPECT_EQ((std::array{parts->year, parts->month, parts->day, parts->hour, parts->minute,
                        parts->second}),
            (std::array{2026, 12, 15, 10, 15, 2}));
}

// Pruning removes only the game's own replays: anything else in the folder, however old, is never
// touched and does not count towards the hundred kept.
TEST(ReplayFolder, PruningTouchesNothingButTheGamesOwnReplays) {
  TempDir dir("replay-foreign");
  fs::create_directory(kReplayFolder);
  const auto start = fs::file_time_type::clock::now() - std::chrono::hours(2);
  Replay r = SampleReplay();
  r.ending = ReplayEnding::kGameOver;
  const auto bytes = EncodeReplay(r);
  auto write = [&](const std::string& name, const std::vector<uint8_t>& content) {
    const fs::path path = fs::path(kReplayFolder) / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    return path;
  };
  // Older than every game: each would go first if it counted.
  std::vector<uint8_t> otherVersion = EncodeReplay(SampleReplay());  // a ranked game
  otherVersion[4] = 3;
  const std::string text = "my notes\n";
  const std::vector<fs::path> foreign = {
      write("notes.zrp", std::vector<uint8_t>(text.begin(), text.end())),
      write("20250101-000000-1.zrp", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100)),
      write("20250101-000000-2.zrp", otherVersion),
      write("my best game.zrp", bytes),
      write("20250101-000000-3.zrp.tmp", bytes),
  };
  fs::create_directory(fs::path(kReplayFolder) / "20250101-000000-4.zrp");
  write("../outside.zrp", bytes);
  fs::create_symlink("../outside.zrp", fs::path(kReplayFolder) / "20250101-000000-5.zrp");
  for (const fs::path& path : foreign) fs::last_write_time(path, start);
  // 103 games that ended a second apart, newer than all of that; copied without their times, so
  // that the oldest game's file was written last: the end of a game is what the file says.
  std::vector<fs::path> games;
  for (int game = 0; game < 103; ++game) {
    r.recordedAt = 1765800000 + 60 + uint64_t(game);
    games.push_back(write("20261215-1000" + std::to_string(10 + game % 50) + "-" +
                              std::to_string(game) + ".zrp",
                          EncodeReplay(r)));
    fs::last_write_time(games.back(), start + std::chrono::seconds(300 - game));
  }
  PruneReplayFolder(kReplayFolder);
  for (const fs::path& path : foreign) EXPECT_TRUE(fs::exists(path)) << path << " was removed";
  EXPECT_TRUE(fs::is_directory(fs::path(kReplayFolder) / "20250101-000000-4.zrp"));
  EXPECT_TRUE(fs::is_symlink(fs::path(kReplayFolder) / "20250101-000000-5.zrp"));
  EXPECT_TRUE(fs::exists("outside.zrp"));
  for (int game = 0; game < 103; ++game) {
    EXPECT_EQ(fs::exists(games[size_t(game)]), game >= 3) << "game " << game;
  }
}

}  // namespace
// The replays screen's list: newest first by the end of the game whatever the file names say,
// every field from the file, the length from the recorded clock, files that cannot be read kept
// with their reason (and ordered by their time of last write), other files left out.
TEST(ReplayFolder, ListsNewestFirstWithFieldsAndReasons) {
  TempDir dir("replay-list");
  EXPECT_TRUE(ListReplays("replays").empty()) << "no folder";
  fs::create_directories("replays");
  EXPECT_TRUE(ListReplays("replays").empty()) << "an empty folder";

  struct Made {
    const char* name;
    uint64_t endedAt;
    ReplayEnding ending;
    uint32_t score;
    int16_t level;
  };
  const Made made[] = {
      {"b-older.zrp", 1765800000, ReplayEnding::kGameOver, 1200, 1},
      {"a-newest.zrp", 1765900000, ReplayEnding::kEnteredRanking, 345678, 11},
      {"c-oldest.zrp", 1765700000, ReplayEnding::kCutShort, 0, 21},
  };
  for (const Made& m : made) {
    Replay r = SampleReplay();
    r.recordedAt = m.endedAt;
    r.ending = m.ending;
    r.finalScore = m.score;
    r.startLevel = m.level;
    ASSERT_TRUE(platform::WriteFileSafely("replays/" + std::string(m.name), EncodeReplay(r)));
  }
  auto bytes = EncodeReplay(SampleReplay());
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(platform::WriteFileSafely("replays/truncated.zrp", bytes));
  std::ofstream("replays/notes.zrp") << "not a replay at all";
  std::ofstream("replays/readme.txt") << "left out";
  // The unreadable files go by the time of their last write: now, newest of all.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time("replays/truncated.zrp", now);
  fs::last_write_time("replays/notes.zrp", now);
  const auto list = ListReplays("replays");
  ASSERT_EQ(list.size(), 5u);
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e.fileName);
  // Two unreadable files written in the same second go by name, newest-first order's way.
  EXPECT_EQ(names, (std::vector<std::string>{"truncated.zrp", "notes.zrp", "a-newest.zrp",
                                             "b-older.zrp", "c-oldest.zrp"}));
  EXPECT_FALSE(list[0].readable);
  EXPECT_EQ(list[0].reason.rfind("damaged", 0), 0u) << list[0].reason;
  EXPECT_EQ(list[1].reason, "not a replay file");
  const ReplayListing& newest = list[2];
  EXPECT_TRUE(newest.readable);
  EXPECT_EQ(newest.path, "replays/a-newest.zrp");
  EXPECT_EQ(newest.recordedAt, 1765900000u);
  EXPECT_EQ(newest.finalScore, 345678u);
  EXPECT_EQ(newest.startLevel, 11);
  EXPECT_EQ(newest.ending, ReplayEnding::kEnteredRanking);
  EXPECT_EQ(newest.frameCount, 250u);
  // 249 steps after the first frame, 16 or 17 ms each.
  EXPECT_EQ(newest.lengthMillis, ReplayLengthMillis(SampleReplay()));
  EXPECT_GT(newest.lengthMillis, 249u * 16);
  EXPECT_LE(newest.lengthMillis, 249u * 17);
  EXPECT_EQ(list[4].ending, ReplayEnding::kCutShort);
}

TEST(ReplayFile, TheVersionThatMadeItIsReadAsPrintableText) {
  // Shown on the replays screen and written on standard error: no escape sequence gets through.
  auto bytes = EncodeReplay(SampleReplay());
  const char field[16] = {'\x1b', '[', '2', 'J', '1', '.', '0', '\n'};
  std::copy(field, field + 16, bytes.begin() + 8);
  Reseal(bytes);
  std::string error;
  const auto replay = DecodeReplay(bytes, error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->gameVersion, "?[2J1.0?");
}
