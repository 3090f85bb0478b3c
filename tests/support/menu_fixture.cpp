// A game object with recognisable picture handles on the recording backend.
#include "support/menu_fixture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/sound_bank.h"

namespace {
constexpr int kSoundHandleBase = 500;
}

MenuFixture::MenuFixture() {
  ShootGame& g = *game;
  for (size_t i = 0; i < g.rankingFont.glyphs.size(); ++i)
    g.rankingFont.glyphs[i] = kRankingGlyphBase + int(i);
  for (size_t i = 0; i < g.config.glyphs.size(); ++i)
    g.config.glyphs[i] = kConfigGlyphBase + int(i);
  for (size_t i = 0; i < g.hud.numbers.digits.size(); ++i)
    g.hud.numbers.digits[i] = kHudDigitBase + int(i);
  for (size_t i = 0; i < g.backgrounds.size(); ++i) g.backgrounds[i] = 100 + int(i);
  for (size_t i = 0; i < g.title.menuParts.size(); ++i) g.title.menuParts[i] = 200 + int(i);
  // Shares handle 205 with the title's menu part, so this has to follow the loop that numbers the
  // parts.
  g.config.cursorMark = g.title.menuParts[5];
  g.ranking.pageCells = {300, 301};
  // The twelve images below take 400 to 411 in list order, and the name-entry parts and column
  // heads carry on from 412.
  int next = 400;
  for (int32_t* image :
       {&g.title.titleImage, &g.ranking.titleImage, &g.config.titleImage,
        &g.nameEntry.enterNameImage, &g.nameEntry.sheetImage, &g.title.underImage,
        &g.ranking.backToTitle, &g.overlays.aimMark, &g.nameEntry.keyboardImage,
        &g.nameEntry.keyCursorA, &g.nameEntry.keyCursorB, &g.hud.numbers.separator}) {
    *image = next++;
  }
  // Copied only after the loop has numbered it: both screens draw handle 406, so Draws(406) does
  // not tell them apart.
  g.config.backToTitle = g.ranking.backToTitle;
  for (auto& part : g.nameEntry.parts) part = next++;
  for (auto& cell : g.ranking.columnHeads) cell = next++;
  ClearSoundBank();
  // Each sound's handle is the base plus its loop index, which lets EffectsPlayed turn handle 509
  // back into 9.
  for (int i = 0; i < 24; ++i) {
    const bool music = i <= 3 || i == 17 || i == 20 || i == 22;
    if (music) {
      RegisterMusic(kSoundHandleBase + i);
    } else {
      RegisterEffect(kSoundHandleBase + i, 100);
    }
  }
  frameCounter = 1;  // not a darkening frame
  // Drops whatever the set-up recorded, so a test starts with an empty call list.
  session.Clear();
}

// Recorded calls are not cleared here, so Draws and EffectsPlayed cover all frames run since the
// list was last emptied.
void MenuFixture::Frame(void (ShootGame::*body)(), int pad) {
  session.pad = pad;
  (game.get()->*body)();
  frameCounter += 1;
}

std::vector<platform::RecordedCall> MenuFixture::Draws(int handle) const {
  std::vector<platform::RecordedCall> draws;
  for (const auto& call : session.calls) {
    if (call.op == "DrawImage" && call.handle == handle) draws.push_back(call);
  }
  return draws;
}

std::vector<int> MenuFixture::EffectsPlayed() const {
  std::vector<int> played;
  for (const auto& call : session.Calls("StartSound")) {
    // Only starts whose first argument is 1 are counted; at() throws if a call carries no
    // arguments.
    if (call.args.at(0) == 1) played.push_back(call.handle - kSoundHandleBase);
  }
  return played;
}
