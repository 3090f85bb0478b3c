// The instruments of the music: named patches that the pieces choose from and adjust.
#pragma once

#include "sequencer.h"

namespace instruments {

music::Patch SawLead();     // battle lead: two detuned saws and a square, bright filter, vibrato
music::Patch Brass();       // title lead: a slow-opening saw ensemble
music::Patch Flute();       // calm lead: triangle and sine with a breathy vibrato
music::Patch EPiano();      // soft FM keys
music::Patch Bell();        // FM bell for the high counter lines
music::Patch Pluck();       // arpeggio: a short filtered pulse
music::Patch SoftPluck();   // calm arpeggio: a short triangle
music::Patch SawBass();     // driving bass: saw over a sub square, punchy filter
music::Patch SubBass();     // round bass: triangle and sine
music::Patch WarmPad();     // slow detuned saws, dark
music::Patch StringPad();   // brighter ensemble for the heroic pieces

}  // namespace instruments
