// The homing laser's flight: one step along its curve, the arrival test that turns a shot away
// after its second pass near the aim point, and the ribbon drawn along its trail.
#include "player/horming_mover.h"

#include "movers/play_math.h"
#include "platform/platform.h"

HormingMover hormingMover;

namespace {

constexpr float kQuarterTurn = 1.57f;  // the ribbon's edges are offset at this angle
constexpr float kRibbonHalfWidth = 6;   // pixels: the ribbon is 12 wide
constexpr float kArrivalRange = 10;     // pixels on each axis, strict
// The first two cells (39 and 38) would join the trail to point 41, which the trail never keeps;
// they draw nothing.
constexpr int kFirstDrawnCell = kRibbonCells - 3;
// A head beyond these has flown far past every target.
constexpr float kFarLeft = -12000, kFarRight = 640000, kFarTop = -12000, kFarBottom = 480000;

float Lerp(float p, float q, float t) { return (1 - t) * p + t * q; }

// The cubic Bezier point at t by repeated linear interpolation; t above 1 extrapolates.
float Casteljau(float p0, float p1, float p2, float p3, float t) {
  const float a = Lerp(p0, p1, t), b = Lerp(p1, p2, t), c = Lerp(p2, p3, t);
  return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

bool WithinRange(float x, float y, float aimX, float aimY) {
  return aimX - kArrivalRange < x && x < aimX + kArrivalRange && aimY - kArrivalRange < y &&
         y < aimY + kArrivalRange;
}

// The ribbon's two edge points across (x, y) for a direction of travel.
void SetRibbonEdges(HomingStorage& h, float x, float y, float direction) {
  h.ribbonPrevAX = h.ribbonCurAX;
  h.ribbonPrevAY = h.ribbonCurAY;
  h.ribbonPrevBX = h.ribbonCurBX;
  h.ribbonPrevBY = h.ribbonCurBY;
  h.ribbonCurAX = x + kRibbonHalfWidth * playmath::Cos(direction - kQuarterTurn);
  h.ribbonCurAY = y + kRibbonHalfWidth * playmath::Sin(direction - kQuarterTurn);
  h.ribbonCurBX = x + kRibbonHalfWidth * playmath::Cos(direction + kQuarterTurn);
  h.ribbonCurBY = y + kRibbonHalfWidth * playmath::Sin(direction + kQuarterTurn);
}

int Trunc(float v) { return static_cast<int>(v); }

}  // namespace

void HormingMover::Move(MoverRecord& record, float, float) {
  HomingStorage& h = record.homing.Get();
  const float aimX = record.aimX, aimY = record.aimY;
  h.curveEndX = aimX;
  h.curveEndY = aimY;
  const float t = static_cast<float>(record.age) * (1 / h.curveSteps);
  h.curveT = t;
  const float headX = Casteljau(h.curveStartX, h.curveControl1X, h.curveControl2X, h.curveEndX, t);
  const float headY = Casteljau(h.curveStartY, h.curveControl1Y, h.curveControl2Y, h.curveEndY, t);

  // The trail's directions and the ribbon's edges only draw: unseen frames leave them out.
  const bool drawn = !PixelWorkSkipped();
  // The edge pair at the previous head, across the step to the new head.
  if (drawn) {
    h.trailAngle[0] = playmath::Atan2(headY - h.trailY[0], headX - h.trailX[0]);
    SetRibbonEdges(h, h.trailX[0], h.trailY[0], h.trailAngle[0]);
  }
  h.trailLength = kRibbonCells;
  h.trailX[0] = headX;
  h.trailY[0] = headY;

  if (WithinRange(headX, headY, aimX, aimY) && record.phase == 0) {
    if (h.arrived == 1) {  // its second update near the aim point: turn away off the screen
      h.curveEndX = h.curveEndX < 320 ? -24 : 664;
      h.curveEndY = h.curveEndY < 240 ? -24 : 504;
      record.phase = 1;
    } else {
      h.arrived = 1;
    }
  }

  // The trail moves back by one point; each step draws the quad between two trail points.
  h.trailIndex = kRibbonCells;
  for (int done = 0; done < h.trailLength; ++done) {
    const int k = h.trailIndex;
    h.trailX[k] = h.trailX[k - 1];
    h.trailY[k] = h.trailY[k - 1];
    if (drawn) {
      h.trailAngle[k] =
          playmath::Atan2(h.trailY[k] - h.trailY[k + 1], h.trailX[k] - h.trailX[k + 1]);
      SetRibbonEdges(h, h.trailX[k + 1], h.trailY[k + 1], h.trailAngle[k]);
    }
    if (drawn && k - 1 <= kFirstDrawnCell) {
      SetBlend(BlendMode::kAdd, 255);
      DrawAnimationQuad(*record.images, k - 1, Trunc(h.ribbonPrevAX), Trunc(h.ribbonPrevAY),
                        Trunc(h.ribbonPrevBX), Trunc(h.ribbonPrevBY), Trunc(h.ribbonCurBX),
                        Trunc(h.ribbonCurBY), Trunc(h.ribbonCurAX), Trunc(h.ribbonCurAY));
      SetBlend(BlendMode::kNone, 0);
    }
    if (WithinRange(h.trailX[kRibbonCells], h.trailY[kRibbonCells], aimX, aimY)) {
      h.trailLength = 0;
    }
    h.trailIndex -= 1;
  }

  if (headX < kFarLeft || headX > kFarRight || headY < kFarTop || headY > kFarBottom) {
    record.life = 0;
  }
}
