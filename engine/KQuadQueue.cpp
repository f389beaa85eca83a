#include "KQuadQueue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// How far a corner may lie from where the device rasterises it: its own sub-pixel rounding and
// the difference between its matrix arithmetic and ours, with a wide margin. A pixel centre
// this close to the bounds counts as covered.
constexpr float kSlack = 1.0f / 64;
// Bounds beyond this reach every pixel anyway; kept small enough for whole numbers.
constexpr float kFar = 1.0e9f;

const KQuadBounds kEverywhere = {-INT_MAX / 2, INT_MAX / 2, -INT_MAX / 2, INT_MAX / 2};
const KQuadBounds kNowhere = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};

void grow(KQuadBounds& into, const KQuadBounds& b) {
  if (b.empty()) return;
  into.x0 = std::min(into.x0, b.x0);
  into.x1 = std::max(into.x1, b.x1);
  into.y0 = std::min(into.y0, b.y0);
  into.y1 = std::max(into.y1, b.y1);
}

}  // namespace

KQuadQueue::KQuadQueue(KQuadSink& sink) : sink_(sink) {}

KQuadBounds KQuadQueue::windowBounds(const float x[4], const float y[4]) {
  float minX = x[0], maxX = x[0], minY = y[0], maxY = y[0];
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return kEverywhere;
    minX = std::min(minX, x[i]);
    maxX = std::max(maxX, x[i]);
    minY = std::min(minY, y[i]);
    maxY = std::max(maxY, y[i]);
  }
  auto clamp = [](float v) { return std::max(-kFar, std::min(kFar, v)); };
  // Pixel centres lie at whole numbers plus a half.
  return KQuadBounds{static_cast<int32_t>(std::ceil(clamp(minX - 0.5f - kSlack))),
                     static_cast<int32_t>(std::floor(clamp(maxX - 0.5f + kSlack))),
                     static_cast<int32_t>(std::ceil(clamp(minY - 0.5f - kSlack))),
                     static_cast<int32_t>(std::floor(clamp(maxY - 0.5f + kSlack)))};
}

bool KQuadQueue::overlap(const KQuadBounds& a, const KQuadBounds& b) {
  if (a.empty() || b.empty()) return false;
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

KQuadBounds KQuadQueue::boundsOf(const KQuadVertex corners[4]) const {
  float x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = map_[0] * corners[i].x + map_[1] * corners[i].y + map_[2];
    y[i] = map_[3] * corners[i].x + map_[4] * corners[i].y + map_[5];
  }
  return windowBounds(x, y);
}

void KQuadQueue::setOneByOne(bool on) {
  flush();
  oneByOne_ = on;
}

void KQuadQueue::setTraceHook(TraceHook hook, void* context) {
  trace_ = hook;
  traceContext_ = context;
}

bool KQuadQueue::mayJoin(int r, const KQuadBounds& bounds) const {
  for (size_t s = r + 1; s < runs_.size(); ++s) {
    const Run& later = runs_[s];
    if (!overlap(bounds, later.bounds)) continue;
    for (int32_t c = later.firstChunk; c >= 0; c = chunks_[c].next) {
      const Chunk& chunk = chunks_[c];
      if (!overlap(bounds, chunk.bounds)) continue;
      for (int i = 0; i < chunk.count; ++i) {
        if (overlap(bounds, quads_[chunk.quads[i]].bounds)) return false;
      }
    }
  }
  return true;
}

void KQuadQueue::append(int r, int32_t quad) {
  Run& run = runs_[r];
  if (chunks_[run.lastChunk].count == kChunkQuads) {
    Chunk fresh{kNowhere, 0, -1, {}};
    chunks_.push_back(fresh);
    const int32_t c = static_cast<int32_t>(chunks_.size()) - 1;
    chunks_[run.lastChunk].next = c;
    run.lastChunk = c;
  }
  Chunk& chunk = chunks_[run.lastChunk];
  chunk.quads[chunk.count++] = quad;
  grow(chunk.bounds, quads_[quad].bounds);
  grow(run.bounds, quads_[quad].bounds);
  ++run.quadCount;
}

void KQuadQueue::newRun(const KQuadState& state, int32_t quad) {
  Chunk fresh{kNowhere, 0, -1, {}};
  chunks_.push_back(fresh);
  const int32_t c = static_cast<int32_t>(chunks_.size()) - 1;
  runs_.push_back(Run{state, kNowhere, c, c, 0});
  append(static_cast<int>(runs_.size()) - 1, quad);
}

void KQuadQueue::add(const KQuadState& given, const KQuadVertex corners[4], bool endsItsState) {
  KQuadState state = given;
  if (sink_.colourOnceAfterAChange()) {
    state.colourAtCorners = followsOn_ && state.drawsLike(last_);
    if (!state.colourAtCorners) std::memcpy(state.colour, &corners[0].r, sizeof(state.colour));
    last_ = state;
    followsOn_ = !endsItsState;
  }
  if (trace_) trace_(traceContext_, state, corners);
  if (quads_.size() >= size_t(kMostQuads)) drawQueued();
  if (!mapKnown_) {
    joins_ = sink_.windowMap(map_);
    mapKnown_ = true;
  }
  Quad quad;
  std::memcpy(quad.corners, corners, sizeof(quad.corners));
  quad.bounds = boundsOf(corners);
  const float* colour = &corners[3].r;
  std::memcpy(lastColour_, colour, sizeof(lastColour_));

  // Only the last run of the state can take the quad: any earlier one has every quad queued
  // after the last one behind it as well.
  int r = static_cast<int>(runs_.size()) - 1;
  while (r >= 0 && runs_[r].state != state) --r;
  const bool last = r >= 0 && r == static_cast<int>(runs_.size()) - 1;
  const bool joins = last || (r >= 0 && joins_ && !oneByOne_ && mayJoin(r, quad.bounds));
  if (!joins && runs_.size() >= size_t(kMostRuns)) drawQueued();
  quads_.push_back(quad);
  const int32_t index = static_cast<int32_t>(quads_.size()) - 1;
  if (joins) {
    append(r, index);
  } else {
    newRun(state, index);
  }
  if (oneByOne_) drawQueued();
}

void KQuadQueue::flush() {
  drawQueued();
  mapKnown_ = false;
  followsOn_ = false;
}

void KQuadQueue::drawQueued() {
  if (quads_.empty()) return;
  drawn_.clear();
  drawnRuns_.clear();
  for (const Run& run : runs_) {
    const int32_t first = static_cast<int32_t>(drawn_.size());
    for (int32_t c = run.firstChunk; c >= 0; c = chunks_[c].next) {
      const Chunk& chunk = chunks_[c];
      for (int i = 0; i < chunk.count; ++i) {
        const KQuadVertex* corners = quads_[chunk.quads[i]].corners;
        drawn_.insert(drawn_.end(), corners, corners + 4);
      }
    }
    drawnRuns_.push_back(KQuadRun{run.state, first, static_cast<int32_t>(drawn_.size()) - first});
  }
  figures_.quads += quads_.size();
  figures_.runs += runs_.size();
  ++figures_.flushes;
  quads_.clear();
  chunks_.clear();
  runs_.clear();
  // Cleared before drawing: a flush point reached from inside the back end finds nothing queued.
  sink_.drawRuns(drawn_.data(), drawnRuns_.data(), static_cast<int>(drawnRuns_.size()), lastColour_);
}

void KQuadQueue::flushIfUsing(uint32_t texture) {
  // The texture changes on the device, whether or not a queued quad uses it.
  followsOn_ = false;
  for (const Run& run : runs_) {
    if (run.state.textured && run.state.texture == texture) {
      flush();
      return;
    }
  }
}
