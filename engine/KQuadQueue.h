// The queue of quads of a renderer whose driver pays for every change of state and every draw
// call: each quad comes with the whole state it is drawn in (texture, blending and its factors)
// and a colour on its corners, and the queue sends them on in runs of one state, each run one
// draw call. A quad joins the last run of its state only when it overlaps no quad queued after
// that run, so that no pixel can tell the order apart; otherwise it starts a new run. Two quads
// overlap when the pixel centres their bounds (the axis-aligned bounds of the corners, in
// window pixels) may cover meet: whatever sits outside those bounds is never drawn by the quad.
//
// Whatever reads or changes what the quads draw into or with (the view, the target, a texture,
// a shader, a read of the pixels, the present, any other drawing) must flush the queue first;
// the renderer calls flush() there, or flushIfUsing() before it changes or deletes a texture.
// The queue draws nothing itself: a back end (KQuadSink) sets the state and draws the runs.
// Portable.
#pragma once

#include <cstdint>
#include <vector>

/** What a quad is drawn with; two quads of equal states may share a draw call. */
struct KQuadState {
  bool textured = false;
  /** The back end's name of the texture (when textured). */
  uint32_t texture = 0;
  /** The texture's edges are clamped when it is bound (pages of a spliced picture meet edge to edge). */
  bool clampEdges = false;
  bool blended = false;
  /** The back end's blend factors (when blended). */
  uint32_t sourceFactor = 0, destinationFactor = 0;
  /** The colour reaches the device with every corner (the corners' own); otherwise once for the
      whole draw, as `colour`, which the quads of a run then share. */
  bool colourAtCorners = true;
  float colour[4] = {1, 1, 1, 1};

  /** The same texture, blending and factors, whatever the colour. */
  bool drawsLike(const KQuadState& o) const {
    return textured == o.textured && (!textured || (texture == o.texture && clampEdges == o.clampEdges)) &&
           blended == o.blended && (!blended || (sourceFactor == o.sourceFactor && destinationFactor == o.destinationFactor));
  }
  bool operator==(const KQuadState& o) const {
    return drawsLike(o) && colourAtCorners == o.colourAtCorners &&
           (colourAtCorners || (colour[0] == o.colour[0] && colour[1] == o.colour[1] && colour[2] == o.colour[2] &&
                                colour[3] == o.colour[3]));
  }
  bool operator!=(const KQuadState& o) const { return !(*this == o); }
};

/** One corner as it is drawn: position (the renderer's coordinates), texture coordinate, colour. */
struct KQuadVertex {
  float x, y, u, v, r, g, b, a;
};

/** Quads of one state, drawn with one call: vertices [first, first + count), four a quad. */
struct KQuadRun {
  KQuadState state;
  int32_t first, count;
};

/** The pixel centres a quad may cover: columns x0..x1 and rows y0..y1 of the window (empty
    when x0 > x1 or y0 > y1). */
struct KQuadBounds {
  int32_t x0, x1, y0, y1;
  bool empty() const { return x0 > x1 || y0 > y1; }
};

/** The renderer's side of the queue. */
class KQuadSink {
 public:
  virtual ~KQuadSink() = default;
  /**
   * Draws the runs in order, each in its state (its colour at the corners or once for the run);
   * `lastColour` is the colour of the last quad
   * queued, which the device's current colour should be afterwards (as drawing the quads one by
   * one would have left it).
   */
  virtual void drawRuns(const KQuadVertex* vertices, const KQuadRun* runs, int runCount, const float lastColour[4]) = 0;
  /**
   * The map of the quads' coordinates onto window pixels as the device stands now:
   * x' = m[0] x + m[1] y + m[2], y' = m[3] x + m[4] y + m[5]. False when the device's view is not
   * such a map; the queue then keeps every quad in the order it came.
   */
  virtual bool windowMap(float m[6]) = 0;
  /**
   * True when the device, given the quads one by one, takes a quad's colour at its corners only
   * when the quad follows on from one drawn like it with nothing between, and otherwise once, as
   * its current colour: the two may round a blend or a texel at an edge apart. The queue then
   * gives each quad's state the form it would have had drawn alone.
   */
  virtual bool colourOnceAfterAChange() { return false; }
};

class KQuadQueue {
 public:
  /** Beyond these the queue is drawn before it takes more: the cost of a join stays bounded. */
  static constexpr int kMostQuads = 4096;
  static constexpr int kMostRuns = 256;

  explicit KQuadQueue(KQuadSink& sink);
  KQuadQueue(const KQuadQueue&) = delete;
  KQuadQueue& operator=(const KQuadQueue&) = delete;

  /**
   * Queues a quad; its corners in the order they are drawn. `endsItsState`: the drawing operation
   * changes the device's state after the quad (so the next quad does not follow on from it).
   * With colourOnceAfterAChange, the state's colour form is the queue's to set.
   */
  void add(const KQuadState& state, const KQuadVertex corners[4], bool endsItsState = false);
  /** Draws everything queued, in runs. The view may change afterwards: the next quad asks for it again. */
  void flush();
  /** Flushes when a queued quad is drawn with `texture`: before the texture is filled, changed or deleted. */
  void flushIfUsing(uint32_t texture);
  bool empty() const { return quads_.empty(); }
  int queuedQuads() const { return static_cast<int>(quads_.size()); }
  int queuedRuns() const { return static_cast<int>(runs_.size()); }

  /** The pixel centres that a quad with these corners (already in window pixels) may cover. */
  static KQuadBounds windowBounds(const float x[4], const float y[4]);
  static bool overlap(const KQuadBounds& a, const KQuadBounds& b);

  // --- Seams of the tests and the benchmark ----------------------------------------------------
  /** With `on`, every quad is drawn as it comes, alone (the order and pixels of drawing one by one). */
  void setOneByOne(bool on);
  bool oneByOne() const { return oneByOne_; }
  /** Called with every quad as it is queued, in the order the drawing operations gave them. */
  using TraceHook = void (*)(void* context, const KQuadState& state, const KQuadVertex corners[4]);
  void setTraceHook(TraceHook hook, void* context);
  /** What the queue has sent since it was made. */
  struct Figures {
    uint64_t quads = 0;    ///< quads drawn
    uint64_t runs = 0;     ///< draw calls
    uint64_t flushes = 0;  ///< flushes that drew something
  };
  const Figures& figures() const { return figures_; }

 private:
  static constexpr int kChunkQuads = 8;
  struct Quad {
    KQuadVertex corners[4];
    KQuadBounds bounds;
  };
  // A run's quads in groups of a few, each group with its bounds, so that a test for overlap
  // looks at single quads only where a group is hit.
  struct Chunk {
    KQuadBounds bounds;
    int32_t count;
    int32_t next;
    int32_t quads[kChunkQuads];
  };
  struct Run {
    KQuadState state;
    KQuadBounds bounds;
    int32_t firstChunk, lastChunk;
    int32_t quadCount;
  };

  KQuadBounds boundsOf(const KQuadVertex corners[4]) const;
  /** True when the quad may be drawn as the last of run `r`: it overlaps nothing queued after r. */
  bool mayJoin(int r, const KQuadBounds& bounds) const;
  void append(int r, int32_t quad);
  void newRun(const KQuadState& state, int32_t quad);
  /** Draws and empties the queue; the view stays as it was. */
  void drawQueued();

  KQuadSink& sink_;
  std::vector<Quad> quads_;
  std::vector<Chunk> chunks_;
  std::vector<Run> runs_;
  std::vector<KQuadVertex> drawn_;
  std::vector<KQuadRun> drawnRuns_;
  float lastColour_[4] = {1, 1, 1, 1};
  /** The window map is asked for at the first quad after a flush (a flush point may change it). */
  bool mapKnown_ = false;
  bool joins_ = false;
  float map_[6] = {1, 0, 0, 0, 1, 0};
  bool oneByOne_ = false;
  /** The quad added last, and whether the next one follows on from it (see colourOnceAfterAChange). */
  KQuadState last_;
  bool followsOn_ = false;
  TraceHook trace_ = nullptr;
  void* traceContext_ = nullptr;
  Figures figures_;
};
