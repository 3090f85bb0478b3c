// Placeholder definitions until the real frame, sound bank and save file land; each is removed as
// it is implemented.
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "records/save_file.h"

// Defines the globals and functions of the frame, the sound bank and the save file so that a
// program links, with bodies that do nothing or return a fixed value. The globals do hold usable
// starting values, such as 5 for both volumes. It cannot be linked together with sound_bank.cpp,
// which defines soundHandles and others of the same names.
uint32_t frameCounter = 0;
uint32_t sceneStartMillis = 0;
float measuredFps = 0;
std::array<float, 1000> speedScaleTable{};
bool qualifiesForRanking = false;
float ScaleSpeed(float) { return 0; }
void BuildSpeedScaleTable(float) {}
// Returns at once without running a scene; main takes only -1 from here as failure.
int GameFrame::Run() { return 0; }
void GameFrame::ChangeScene(int32_t) {}
void GameFrame::LogoScene() {}
void GameFrame::TitleScene() {}
void GameFrame::PlayScene() {}
void GameFrame::RankingScene() {}
void GameFrame::NameEntryScene() {}
void GameFrame::ConfigScene() {}
void GameFrame::GameClearScene() {}
void GameFrame::GameOverScene() {}
void GameFrame::CalibrateSpeedScale() {}
void GameFrame::MeasureFrameRate() {}
void GameFrame::RunScene() {}

std::vector<int32_t> soundHandles;
std::vector<int16_t> soundVolumes;
int32_t currentMusic = -1;
int16_t appliedMusicVolume = 0;
// Adds no entry, so the 0 returned names nothing in soundHandles.
int32_t RegisterMusic(int32_t) { return 0; }
int32_t RegisterEffect(int32_t, int16_t) { return 0; }
void PlayEffect(int16_t) {}
void PlayMusic(int16_t) {}
int16_t CurrentMusicIndex() { return 0; }
void ClearSoundBank() {}

SaveRecord savedRecord;
int16_t windowMode = 9;
int16_t musicVolume = 5;
int16_t effectVolume = 5;
uint8_t showFrameRate = 1;
int16_t brightness = 100;
int16_t musicTestTrack = 0;
int16_t actionButton1 = 16;
int16_t actionButton2 = 32;
int16_t actionButton3 = 64;
SettingResets settingResets;
void DecodeSaveRecord(std::span<const uint8_t>, SaveRecord&) {}
// The empty braces give a full kSaveFileSize array of zero bytes.
std::array<uint8_t, kSaveFileSize> EncodeSaveRecord(const SaveRecord&) { return {}; }
void ReadSaveFile(const char*) {}
bool StoreSaveFile(int32_t, const char*) { return false; }
