// The runner's state line: scene, level, score, the player's counters, list sizes, the first
// enemy record, the backgrounds, the current music, the measured frame rate and the pause.
#include "game_state.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "replays/replay_game.h"
#include "shell/shoot_game.h"

namespace {

// Builds one JSON object by appending, so fields appear in the order of the calls. Names are
// written as they are, without escaping, and must therefore be plain literals; text values go
// through String.
class JsonLine {
 public:
  void Int(const char* name, long long value) { Field(name, std::to_string(value)); }
  void Float(const char* name, double value) { Field(name, Number(value)); }
  void Pair(const char* name, double x, double y) {
    Field(name, "[" + Number(x) + "," + Number(y) + "]");
  }
  void Null(const char* name) { Field(name, "null"); }
  void Bool(const char* name, bool value) { Field(name, value ? "true" : "false"); }
  // Escapes quotes, backslashes and control characters, which JSON forbids inside a string. Bytes
  // from 0x80 up pass unchanged, so UTF-8 text survives; the cast to unsigned char keeps them from
  // counting as negative, and so as control characters, where char is signed.
  void String(const char* name, const std::string& value) {
    std::string quoted = "\"";
    for (const char c : value) {
      if (c == '"' || c == '\\') {
        quoted += '\\';
        quoted += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        quoted += escaped;
      } else {
        quoted += c;
      }
    }
    Field(name, quoted + "\"");
  }
  std::string Finish() { return text_ + "}"; }

 private:
  static std::string Number(double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
  }
  void Field(const char* name, const std::string& value) {
    // The text starts as a lone brace, so a length above 1 means a field is already there and a
    // comma is due.
    text_ += text_.size() > 1 ? ",\"" : "\"";
    text_ += name;
    text_ += "\":";
    text_ += value;
  }
  std::string text_ = "{";
};

}  // namespace

// Takes a snapshot without changing the game. Keys stay present when their subject is missing, so
// a reader can rely on them; "paused" is the one exception and depends on withPause.
std::string StateJson(const ShootGame& game, uint32_t frame, bool withPause) {
  const Player& player = game.player;
  const EnemyManager& enemies = game.enemyManager;
  const EffectManager& effects = game.effectManager;
  JsonLine json;
  json.Int("frame", frame);
  json.Int("scene", game.scene);
  json.Int("level", enemies.level);
  json.Int("shownLevel", enemies.shownLevel);
  json.Int("score", game.score);
  json.Int("highScore", game.highScore);
  json.Int("lives", player.lives);
  json.Int("bombs", player.bombs);
  json.Int("power", player.power);
  json.Int("gauge", player.gauge);
  // Ship() is called only while there are ship parts; without them the position is null and the
  // life 0.
  if (player.shipParts.empty()) {
    json.Null("ship");
    json.Int("shipLife", 0);
  } else {
    json.Pair("ship", player.Ship().x, player.Ship().y);
    json.Int("shipLife", player.Ship().life);
  }
  json.Int("enemies", static_cast<long long>(enemies.enemies.size()));
  json.Int("enemyShots", static_cast<long long>(enemies.enemyShots.size()));
  json.Int("shots", static_cast<long long>(player.shots.size()));
  json.Int("homingShots", static_cast<long long>(player.homingShots.size()));
  json.Int("locks", static_cast<long long>(enemies.lockList.size()));
  json.Int("effects", static_cast<long long>(effects.effects.size()));
  json.Int("items", static_cast<long long>(effects.items.size()));
  // "boss" is simply the first record in the enemy list, whatever enemy that is. The check is
  // needed because front() on an empty list is undefined.
  if (enemies.enemies.empty()) {
    json.Null("boss");
    json.Int("bossLife", 0);
  } else {
    json.Pair("boss", enemies.enemies.front().x, enemies.enemies.front().y);
    json.Int("bossLife", enemies.enemies.front().life);
  }
  json.Int("bgShown", game.bgShown);
  json.Int("bgTarget", game.bgTarget);
  json.Int("bgFadeAlpha", game.bgFadeAlpha);
  // The music index and the frame rate below are not read from the game argument, so they describe
  // the running process.
  json.Int("music", CurrentMusicIndex());
  json.Float("measuredFps", measuredFps);
  // Fields added since the first runner come last, so the older ones keep their bytes.
  if (withPause) json.Bool("paused", game.paused);
  return json.Finish();
}

// Reports how a replay check ended, putting the replay's own frame count and score beside those
// reached, so that a difference shows in the line itself.
std::string VerdictJson(const ReplayGame& game) {
  const ReplaySession& replays = game.replays;
  const ReplayVerdict& verdict = replays.verdict;
  const char* result = "verified";
  switch (verdict.mismatch) {
    case ReplayMismatch::kNone:
      // Without a mismatch, the finished flag decides: a replay that has not run to its end is
      // reported as unfinished, not verified.
      result = verdict.finished ? "verified" : "unfinished";
      break;
    case ReplayMismatch::kSyncCode:
      result = "sync_code";
      break;
    case ReplayMismatch::kFinalScore:
      result = "final_score";
      break;
    case ReplayMismatch::kEndedEarly:
      result = "ended_early";
      break;
    case ReplayMismatch::kDidNotEnd:
      result = "did_not_end";
      break;
  }
  JsonLine json;
  json.String("result", result);
  json.Int("frames", replays.FramesPlayed());
  // playing can be null, in which case the recorded frame count, and the recorded score below, are
  // given as 0.
  json.Int("replayFrames", replays.playing ? replays.playing->frameCount : 0);
  json.Int("score", game.score);
  json.Int("recordedScore", replays.playing ? replays.playing->finalScore : 0);
  json.Int("level", game.enemyManager.level);
  json.Int("firstMismatch", verdict.firstMismatch);
  json.String("message", verdict.message);
  return json.Finish();
}

// For a replay that could not be read there is nothing to count, so only "result" and "message"
// are written. A reader should look at "result" before expecting the other fields of VerdictJson.
std::string UnreadableVerdictJson(const std::string& reason) {
  JsonLine json;
  json.String("result", "unreadable");
  json.String("message", reason);
  return json.Finish();
}
