// The renderers the factories choose from: one row per renderer kind, with the constructors of
// its window, picture and draw batch when the renderer is part of this program, and the rules
// its pictures and draw batches give the portable core (KPictureRules.h). Portable; the
// factories (KFactory.h) and the tests of the core are its users.
#pragma once

#include "KFactory.h"
#include "KPictureRules.h"

/** The constructors of one renderer's objects. */
struct KRendererMakers {
  KWindow* (*newWindow)(bool useDepthBuffer);
  KGraphic* (*newGraphic)();
  KDrawBatch* (*newDrawBatch)();
};

struct KRendererRow {
  RendererKind kind;
  const char* name;        ///< for the log: "Direct3D 7", "OpenGL", ...
  const char* createLine;  ///< what createWindow logs for the kind
  /** Null while the renderer is not part of this program: its kind then gets OpenGL's objects. */
  const KRendererMakers* makers;
  /** The renderer's rules, in every build. */
  const KLoadRules* loadRules;
  /** Null where the renderer's pictures draw the whole forms themselves. */
  const KDrawRules* drawRules;
  /** Null where the renderer's draw batch has no queue. */
  const KBatchRules* batchRules;
};

/** The row of a kind: 0, 3 and 2 have their own, every other kind is OpenGL's. */
const KRendererRow& rendererRow(RendererKind kind);

/**
 * The constructors a kind gets: its own renderer's, else OpenGL's, else (a build without any
 * renderer) the do-nothing objects. `fellBack` tells whether they are not the kind's own.
 */
const KRendererMakers& rendererMakersFor(RendererKind kind, bool* fellBack);
