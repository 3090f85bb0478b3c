// Placeholder definitions until the mover model lands; each is removed as it is implemented.
#include "enemies/mover.h"

int AddFrame(AnimationSet&, int index, int32_t) { return index; }
int SetFramePeriod(AnimationSet&, int index, int32_t) { return index; }
void DrawAnimation(const AnimationSet&, int, int, int) {}
void DrawAnimationRotated(const AnimationSet&, int, int, float) {}
void DrawAnimationBlended(const AnimationSet&, int, int, int, int, int) {}
void DrawAnimationQuad(const AnimationSet&, int, int, int, int, int, int, int, int, int) {}
void DrawAnimationAtTime(const AnimationSet&, int, int, int, int16_t) {}
void UpdateMoverList(MoverList&, float, float) {}
