/*
 * Sends the rules' picture calls through one table pointer after stopping null pictures, so a
 * table function is never handed one from here. One table wraps the engine, the other makes no
 * pictures and draws nothing. A call goes to whichever table is installed at that moment, so a
 * picture has to be destroyed under the table that created it, or one that passes the call on.
 */
#include "GamePictures.h"

#include "KFactory.h"
#include "KGraphic.h"
#include "KGraphicBase.h"

namespace {

KGraphic* engineCreate() { return createGraphic(); }
void engineLoad(KGraphic* p, const char* path) { p->loadImageFile(path, true, true, false, 0, nullptr); }
float engineWidth(KGraphic* p) { return p->imageWidth(); }
float engineHeight(KGraphic* p) { return p->imageHeight(); }
void engineFill(KGraphic* p, float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  p->renderColorRect(x1, y1, x2, y2, r, g, b, a);
}
void engineDraw(KGraphic* p, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy) {
  p->renderSubAreaBlended(sx1, sy1, sx2, sy2, dx, dy, false, false);
}
void engineDestroy(KGraphic* p) { delete p; }
void engineDrawTransformed(KGraphic* p, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                           float zoom, float r, float g, float b, float alpha) {
  // The draw takes alpha as an argument of its own, so the tint's fourth component stays 1.
  p->setColor(r, g, b, 1.0f);
  p->renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, false, false, 0.0f, 0.0f);
  // The colour stays set on the picture; without this a later draw that sets no tint could inherit
  // it.
  p->setColor(1.0f, 1.0f, 1.0f, 1.0f);
}
void engineDrawScaled(KGraphic* p, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom, float r,
                      float g, float b, float alpha) {
  engineDrawTransformed(p, sx1, sy1, sx2, sy2, dx, dy, 0.0f, zoom, r, g, b, alpha);
}

bool engineOpaque(KGraphic* p) {
  // A picture of another class casts to null and counts as not opaque, which keeps it on the
  // blended draw.
  const auto* core = dynamic_cast<const KGraphicBase*>(p);
  return core && core->opaque();
}
void engineDrawOpaque(KGraphic* p, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy) {
  p->renderSubArea(sx1, sy1, sx2, sy2, dx, dy, false, false);
}

// Entries match the fields of PictureOps by position. Some share a signature, such as engineDraw
// and engineDrawOpaque, so a swapped pair would still compile.
const PictureOps kEnginePictures = {engineCreate, engineLoad, engineWidth, engineHeight,
                                    engineFill,   engineDraw, engineDestroy, engineDrawScaled,
                                    engineDrawTransformed, engineOpaque, engineDrawOpaque};

KGraphic* noCreate() { return nullptr; }
void noLoad(KGraphic*, const char*) {}
float noSize(KGraphic*) { return 0.0f; }
void noFill(KGraphic*, float, float, float, float, float, float, float, float) {}
void noDraw(KGraphic*, float, float, float, float, int16_t, int16_t) {}
void noDestroy(KGraphic*) {}
void noDrawScaled(KGraphic*, float, float, float, float, float, float, float, float, float, float, float) {}
void noDrawTransformed(KGraphic*, float, float, float, float, float, float, float, float, float, float, float, float) {}

// The two null entries are allowed: IsPictureOpaque then answers false and DrawSubAreaOpaque falls
// back to drawSubArea.
const PictureOps kNoPictures = {noCreate,  noLoad,       noSize,            noSize,  noFill, noDraw,
                                noDestroy, noDrawScaled, noDrawTransformed, nullptr, nullptr};

// Never null, since SetPictureOps turns null into the engine's table; the calls below therefore
// use it untested.
const PictureOps* pictureOps = &kEnginePictures;

}  // namespace

void SetPictureOps(const PictureOps* ops) { pictureOps = ops ? ops : &kEnginePictures; }

const PictureOps* EnginePictures() { return &kEnginePictures; }

const PictureOps* NoPictures() { return &kNoPictures; }

KGraphic* CreatePicture() { return pictureOps->create(); }

KGraphic* LoadPicture(const char* fullPath) {
  KGraphic* picture = CreatePicture();
  // A file that fails to load still yields a non-null picture, because load reports nothing.
  if (picture) pictureOps->load(picture, fullPath);
  return picture;
}

float PictureWidth(KGraphic* picture) { return picture ? pictureOps->width(picture) : 0.0f; }
float PictureHeight(KGraphic* picture) { return picture ? pictureOps->height(picture) : 0.0f; }

void FillRect(KGraphic* picture, float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  if (picture) pictureOps->fillRect(picture, x1, y1, x2, y2, r, g, b, a);
}

void DrawSubArea(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy) {
  if (picture) pictureOps->drawSubArea(picture, sx1, sy1, sx2, sy2, dx, dy);
}

bool IsPictureOpaque(KGraphic* picture) { return picture && pictureOps->opaque && pictureOps->opaque(picture); }

void DrawSubAreaOpaque(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy) {
  if (!picture) return;
  if (pictureOps->drawOpaque) {
    pictureOps->drawOpaque(picture, sx1, sy1, sx2, sy2, dx, dy);
  } else {
    pictureOps->drawSubArea(picture, sx1, sy1, sx2, sy2, dx, dy);
  }
}

void DrawScaled(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom, float r,
                float g, float b, float alpha) {
  if (picture && zoom != 0.0f) pictureOps->drawScaled(picture, sx1, sy1, sx2, sy2, dx, dy, zoom, r, g, b, alpha);
}

void DrawTransformed(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                     float zoom, float r, float g, float b, float alpha) {
  if (picture) pictureOps->drawTransformed(picture, sx1, sy1, sx2, sy2, dx, dy, angle, zoom, r, g, b, alpha);
}

// The reference lets the caller's own pointer become null, so a second call does nothing; other
// copies of the pointer are left dangling.
void DeletePicture(KGraphic*& picture) {
  if (picture) pictureOps->destroy(picture);
  picture = nullptr;
}

void ReplacePicture(KGraphic*& slot, KGraphic* picture) {
  // Putting in the picture that the slot already holds must not delete it, or the slot would keep
  // a dangling pointer.
  if (slot == picture) return;
  DeletePicture(slot);
  slot = picture;
}
