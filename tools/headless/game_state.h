// One line of JSON with the state of a running game, as the headless runner prints it.
#pragma once

#include <cstdint>
#include <string>

class ReplayGame;
class ShootGame;

// frame: the main-loop frames completed (the pause's frames too, so paused states differ).
// withPause adds the field `paused`: runs that never pause print the lines they always printed.
std::string StateJson(const ShootGame& game, uint32_t frame, bool withPause);

// With --verdict: what a replay check came to, one JSON object. `result` is verified, unfinished
// (--frames stopped it), sync_code, final_score, ended_early or did_not_end (the first way play
// differed), with the frames played and recorded, the score reached and recorded, the level
// reached, the first differing frame (0 when none) and the person's message.
std::string VerdictJson(const ReplayGame& game);
// The same for a replay that could not be read: `result` unreadable and the reason.
std::string UnreadableVerdictJson(const std::string& reason);
