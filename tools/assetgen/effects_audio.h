// The sound effects of DATA, each made for where the game plays it: explosions, shots, hits,
// pick-ups, menu sounds, the lock-on beep and the logo chime. Each function gives the raw
// samples; the caller sets the level and writes the file.
#pragma once

#include "audio_files.h"

namespace effects {

// Explosions (effects_explosions.cpp).
Channels ShipExplosion();   // bom35: the ship destroyed, blue blast, bomb blast
Channels SmallExplosion();  // don18_c: an enemy destroyed, debris
Channels BossExplosion();   // _bom35: the boss breaking apart
Channels Hit();             // hit_p07: a shot striking a tough enemy

// Shots, pick-ups and interface sounds (effects_tones.cpp).
Channels EnemyShot();       // gun11_r: the boss's aimed shot
Channels LevelUp();         // power33: level up, extra ship or bomb
Channels VolleyLaunch();    // shoot22: the boss launching a volley
Channels ItemPickup();      // weapon00: any item touched
Channels Laser();           // shoot23_a: the ship's laser and mad ray
Channels Ripple();          // pyoro65: the ripple wave
Channels MenuConfirm();     // mecha34
Channels MenuCursor();      // cursor12
Channels HyperStart();      // power32: the hyper mode begins
Channels LockOn();          // cursor05: an enemy locked by the homing sight
Channels LogoChime();       // logo: the studio logo appears

}  // namespace effects
