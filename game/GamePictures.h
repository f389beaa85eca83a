// The pictures of the game rules. The rules keep the engine's KGraphic pointers and reach them
// only through these calls, which go to one table of operations: by default the engine's
// picture factory (createGraphic and the KGraphic operations); tests install a recording fake,
// and NoPictures() lets the rules run without any picture (every picture is null, every call
// does nothing).
#pragma once

#include <cstdint>

class KGraphic;

struct PictureOps {
  KGraphic* (*create)();
  /** loadImageFile (full path, true colour, alpha, no splice); the result is not looked at. */
  void (*load)(KGraphic* picture, const char* fullPath);
  float (*width)(KGraphic* picture);
  float (*height)(KGraphic* picture);
  /** renderColorRect: fills a screen rectangle; the picture itself is not drawn. */
  void (*fillRect)(KGraphic* picture, float x1, float y1, float x2, float y2, float r, float g, float b, float a);
  /** renderSubAreaBlended: the source rectangle unscaled at (dx, dy), no flips. */
  void (*drawSubArea)(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy);
  void (*destroy)(KGraphic* picture);
  /**
   * renderSubAreaBlendedTransformedF, not turned: the source rectangle placed at (dx, dy) and
   * scaled by `zoom` about its centre, tinted (r, g, b) and drawn at `alpha`. The picture's tint
   * is white again afterwards.
   */
  void (*drawScaled)(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom,
                     float r, float g, float b, float alpha);
  /** drawScaled, and turned by `angle` degrees about the centre. */
  void (*drawTransformed)(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                          float angle, float zoom, float r, float g, float b, float alpha);
  /** Every pixel of the loaded picture is opaque. Null: no picture is known to be. */
  bool (*opaque)(KGraphic* picture);
  /** renderSubArea: drawSubArea without blending, for an opaque picture the same pixels. Null:
      drawSubArea. */
  void (*drawOpaque)(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy);
};

/** Installs the operations (kept by pointer); nullptr restores the engine's pictures. */
void SetPictureOps(const PictureOps* ops);

/** The engine's own operations, for operations that pass some of their calls on to them. */
const PictureOps* EnginePictures();

/** Operations that make no picture at all. */
const PictureOps* NoPictures();

/** A new empty picture; null under NoPictures. */
KGraphic* CreatePicture();
/** A new picture loaded from the full path. */
KGraphic* LoadPicture(const char* fullPath);
float PictureWidth(KGraphic* picture);
float PictureHeight(KGraphic* picture);
void FillRect(KGraphic* picture, float x1, float y1, float x2, float y2, float r, float g, float b, float a);
void DrawSubArea(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy);
/** True when every pixel of the picture is opaque; false for a null picture or when not known. */
bool IsPictureOpaque(KGraphic* picture);
/** DrawSubArea without blending: only for a picture that IsPictureOpaque. */
void DrawSubAreaOpaque(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy);
/** A scaled, tinted draw (drawScaled); nothing for a null picture or a zoom of 0. */
void DrawScaled(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom, float r,
                float g, float b, float alpha);
/** A turned, scaled, tinted draw (drawTransformed); nothing for a null picture. */
void DrawTransformed(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                     float zoom, float r, float g, float b, float alpha);
/** Deletes the picture and sets the pointer to null. */
void DeletePicture(KGraphic*& picture);
/** Puts `picture` into `slot`, deleting the picture the slot held. */
void ReplacePicture(KGraphic*& slot, KGraphic* picture);
