// The 4 x 4 matrices with which the Direct3D renderers build their view, projection, world and
// per-sprite transforms. Direct3D's convention throughout: a point is the row vector
// (x, y, z, 1) multiplied on the left, so a translation lies in the fourth row and the product
// a x b applies a first, then b. Every function writes all sixteen elements of its output.
//
// Two sets, one per renderer, kept apart at their callers:
// - Direct3D 9: MatrixMultiply, MatrixScaling, MatrixTranslation, MatrixRotationZ (radians),
//   MatrixOrthoLH.
// - Direct3D 7: MatrixSetIdentity, MatrixSetOrtho, MatrixSetTranslation, MatrixSetScaling,
//   MatrixSetRotationZ (degrees).
// Portable: the renderers copy between KMatrix and their API's own matrix with MatrixCopyLayout.
#pragma once

#include <cstring>
#include <type_traits>

/** The layout of Direct3D's matrix: sixteen floats, row-major, _11 _12 _13 _14 _21 ... _44. */
struct KMatrix {
  float _11, _12, _13, _14;
  float _21, _22, _23, _24;
  float _31, _32, _33, _34;
  float _41, _42, _43, _44;
};

// --- Direct3D 9 set: every matrix built whole, angles in radians ----------------------------

/** out = a x b. Any of the three may be the same object: the result is always the product of
    the values a and b held on entry. */
void MatrixMultiply(KMatrix& out, const KMatrix& a, const KMatrix& b);
/** Diagonal sx, sy, sz, 1. */
void MatrixScaling(KMatrix& out, float sx, float sy, float sz);
/** Identity with the translation in _41, _42, _43. */
void MatrixTranslation(KMatrix& out, float tx, float ty, float tz);
/** Rotation about z by angle radians; a positive angle turns x toward y. */
void MatrixRotationZ(KMatrix& out, float angle);
/** Left-handed orthographic projection of a w x h view, depth zn to zf mapped to 0 to 1. */
void MatrixOrthoLH(KMatrix& out, float w, float h, float zn, float zf);

// --- Direct3D 7 set: every matrix built from the identity, angles in degrees ----------------

void MatrixSetIdentity(KMatrix& out);
/** The same projection as MatrixOrthoLH. */
void MatrixSetOrtho(KMatrix& out, float w, float h, float zn, float zf);
void MatrixSetTranslation(KMatrix& out, float tx, float ty, float tz);
void MatrixSetScaling(KMatrix& out, float sx, float sy, float sz);
/** Rotation about z by angle degrees. */
void MatrixSetRotationZ(KMatrix& out, float angle);

/** Copies a matrix between KMatrix and a type of the same layout (the Direct3D headers' own
    matrix). A copy rather than a pointer cast: the compiler may assume that pointers to two
    different structure types never refer to the same memory. */
template <class To, class From>
void MatrixCopyLayout(To& to, const From& from) {
  static_assert(sizeof(To) == sizeof(KMatrix) && sizeof(From) == sizeof(KMatrix),
                "both matrices hold exactly sixteen floats");
  static_assert(std::is_trivially_copyable<To>::value && std::is_trivially_copyable<From>::value,
                "both matrices are plain data");
  std::memcpy(&to, &from, sizeof(KMatrix));
}
