// The game as the menu screens see it: the field of play below (the score of the game just ended,
// the head-up display's digits), the state of each menu screen, and the backgrounds the menus draw
// and leave through, which the shell keeps and offers here. The ranking, name entry and
// configuration screens are its operations; the shell's game object builds on it.
#pragma once

#include <array>
#include <cstdint>

#include "rules/collisions.h"
#include "records/background_pictures.h"
#include "menus/config_screen.h"
#include "menus/name_entry.h"
#include "menus/ranking_screen.h"

class MenuGame : public PlayField {
 public:
  void RankingScene() override;
  void NameEntryScene() override;
  void ConfigScene() override;
  // The stored record (with the live settings when leaving the configuration) goes to save.dat.
  void WriteSaveFile(Scene leavingScene) override;
  // When the program ends: a ranking entry or settings that save.dat has not received yet are
  // written now, and a failure is said on standard error.
  void SaveUnsavedRecord();
  // Puts one entry into the stored ranking; writes no file.
  void InsertRankingEntry(const std::array<int16_t, 8>& entryName, uint32_t entryScore,
                          int16_t entryGrade);

  RankingFont rankingFont;  // the ranking's glyphs, shared with the name entry
  RankingScreen ranking;
  NameEntryScreen nameEntry;
  ConfigScreen config;
  int16_t inputRepeat = 1;  // frames since the last frame with input (menus act above 1)

 protected:
  // The name entry's end: the name went into the ranking (the shell keeps it with the replay of the
  // game just ended), or it was asked for a replay to send to the score board (entered false: the
  // player went back without one).
  virtual void RankingNameEntered() {}
  virtual void BoardNameEntered(bool /*entered*/) {}
  // The backgrounds, kept by the shell: a picture by its number, the picture to fade to, whether
  // the fade has reached it, and the fade's step, run once a frame by each menu.
  virtual int32_t BackgroundImage(int16_t picture) const = 0;
  virtual void FadeBackgroundTo(int16_t picture) = 0;
  virtual bool BackgroundFadeComplete() const = 0;
  virtual void MenuBackgroundFade() = 0;
};
