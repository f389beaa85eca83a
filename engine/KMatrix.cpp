#include "KMatrix.h"

#include <array>
#include <cmath>

namespace {

using Element = float KMatrix::*;
using Vector4 = std::array<float, 4>;

// The elements by row and column, so that the product can be written as loops without pointer
// arithmetic across the named members.
constexpr Element kElement[4][4] = {
    {&KMatrix::_11, &KMatrix::_12, &KMatrix::_13, &KMatrix::_14},
    {&KMatrix::_21, &KMatrix::_22, &KMatrix::_23, &KMatrix::_24},
    {&KMatrix::_31, &KMatrix::_32, &KMatrix::_33, &KMatrix::_34},
    {&KMatrix::_41, &KMatrix::_42, &KMatrix::_43, &KMatrix::_44},
};

Vector4 rowOf(const KMatrix& m, int i) {
  return {m.*kElement[i][0], m.*kElement[i][1], m.*kElement[i][2], m.*kElement[i][3]};
}

Vector4 columnOf(const KMatrix& m, int j) {
  return {m.*kElement[0][j], m.*kElement[1][j], m.*kElement[2][j], m.*kElement[3][j]};
}

float dot(const Vector4& row, const Vector4& column) {
  return row[0] * column[0] + row[1] * column[1] + row[2] * column[2] + row[3] * column[3];
}

// Each row of a is read before the same row of out is written, so out may be a (not b).
void multiplyRowByRow(KMatrix& out, const KMatrix& a, const KMatrix& b) {
  for (int i = 0; i < 4; ++i) {
    const Vector4 row = rowOf(a, i);
    for (int j = 0; j < 4; ++j) out.*kElement[i][j] = dot(row, columnOf(b, j));
  }
}

// Each column of b is read before the same column of out is written, so out may be b (not a).
void multiplyColumnByColumn(KMatrix& out, const KMatrix& a, const KMatrix& b) {
  for (int j = 0; j < 4; ++j) {
    const Vector4 column = columnOf(b, j);
    for (int i = 0; i < 4; ++i) out.*kElement[i][j] = dot(rowOf(a, i), column);
  }
}

// Every element 0 but the diagonal.
void setDiagonal(KMatrix& out, float d11, float d22, float d33, float d44) {
  out = KMatrix{};
  out._11 = d11;
  out._22 = d22;
  out._33 = d33;
  out._44 = d44;
}

void setOrthographic(KMatrix& out, float w, float h, float depthScale, float depthOffset) {
  setDiagonal(out, 2.0f / w, 2.0f / h, depthScale, 1.0f);
  out._43 = depthOffset;
}

}  // namespace

void MatrixMultiply(KMatrix& out, const KMatrix& a, const KMatrix& b) {
  if (&out == &a && &out == &b) {
    const KMatrix entry = b;
    multiplyRowByRow(out, a, entry);
  } else if (&out == &b) {
    multiplyColumnByColumn(out, a, b);
  } else {
    multiplyRowByRow(out, a, b);
  }
}

void MatrixScaling(KMatrix& out, float sx, float sy, float sz) { setDiagonal(out, sx, sy, sz, 1.0f); }

void MatrixTranslation(KMatrix& out, float tx, float ty, float tz) {
  setDiagonal(out, 1.0f, 1.0f, 1.0f, 1.0f);
  out._41 = tx;
  out._42 = ty;
  out._43 = tz;
}

void MatrixRotationZ(KMatrix& out, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  setDiagonal(out, c, c, 1.0f, 1.0f);
  out._12 = s;
  out._21 = -s;
}

void MatrixOrthoLH(KMatrix& out, float w, float h, float zn, float zf) {
  const float depthScale = 1.0f / (zf - zn);
  setOrthographic(out, w, h, depthScale, -zn * depthScale);
}

void MatrixSetIdentity(KMatrix& out) { setDiagonal(out, 1.0f, 1.0f, 1.0f, 1.0f); }

void MatrixSetOrtho(KMatrix& out, float w, float h, float zn, float zf) {
  setOrthographic(out, w, h, 1.0f / (zf - zn), zn / (zn - zf));
}

void MatrixSetTranslation(KMatrix& out, float tx, float ty, float tz) { MatrixTranslation(out, tx, ty, tz); }

void MatrixSetScaling(KMatrix& out, float sx, float sy, float sz) { MatrixScaling(out, sx, sy, sz); }

void MatrixSetRotationZ(KMatrix& out, float angle) {
  // Two rounded float steps, by 2 pi and then by 1/360: a single step by pi/180 rounds
  // differently, and the sprites the renderer turns would move by a bit.
  float radians = angle * 6.2831855f;
  radians *= 0.0027777778f;
  MatrixRotationZ(out, radians);
}
