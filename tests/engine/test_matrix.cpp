// The matrix functions of the Direct3D renderers against values worked out by hand: every
// builder writes all sixteen elements, the rotations take their own angle units, the product
// applies a first and then b whichever of its matrices is also its output, and the two
// orthographic builders agree.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KMatrix.h"

#ifdef _WIN32
#include <windows.h>

#include <d3dtypes.h>
#endif

namespace {

using Values = std::array<float, 16>;

KMatrix fromValues(const Values& v) {
  KMatrix m;
  MatrixCopyLayout(m, v);
  return m;
}

Values valuesOf(const KMatrix& m) {
  Values v;
  MatrixCopyLayout(v, m);
  return v;
}

// Filled into every output first: an element a function leaves alone compares unequal to any
// expected value.
KMatrix unwritten() {
  Values v;
  v.fill(std::numeric_limits<float>::quiet_NaN());
  return fromValues(v);
}

const char* const kElementNames[16] = {"_11", "_12", "_13", "_14", "_21", "_22", "_23", "_24",
                                       "_31", "_32", "_33", "_34", "_41", "_42", "_43", "_44"};

// A tolerance of 0 asks for equality to float rounding; trigonometric values get an absolute one.
void expectMatrix(const KMatrix& actual, const Values& expected, float tolerance, const std::string& what) {
  const Values got = valuesOf(actual);
  for (int i = 0; i < 16; ++i) {
    if (tolerance == 0)
      EXPECT_FLOAT_EQ(expected[i], got[i]) << what << ", element " << kElementNames[i];
    else
      EXPECT_NEAR(expected[i], got[i], tolerance) << what << ", element " << kElementNames[i];
  }
}

const Values kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kTrig = 1e-6f;

struct BuilderCase {
  const char* name;
  std::function<void(KMatrix&)> build;
  Values expected;
  float tolerance;
};

TEST(Matrix, EveryBuilderWritesAllSixteenElements) {
  const float halfPi = 1.5707964f;
  const float sixthPi = 0.5235988f;
  const BuilderCase cases[] = {
      // Direct3D 9 set, radians.
      {"MatrixScaling(2, 3, 4)", [](KMatrix& m) { MatrixScaling(m, 2, 3, 4); },
       {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 0},
      {"MatrixScaling with sz 0", [](KMatrix& m) { MatrixScaling(m, 1.5f, -1, 0); },
       {1.5f, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
      {"MatrixTranslation(10, -20, 5)", [](KMatrix& m) { MatrixTranslation(m, 10, -20, 5); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, -20, 5, 1}, 0},
      {"MatrixRotationZ(0)", [](KMatrix& m) { MatrixRotationZ(m, 0); }, kIdentity, 0},
      {"MatrixRotationZ(pi / 2)", [=](KMatrix& m) { MatrixRotationZ(m, halfPi); },
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kTrig},
      {"MatrixRotationZ(-pi / 6)", [=](KMatrix& m) { MatrixRotationZ(m, -sixthPi); },
       {0.8660254f, -0.5f, 0, 0, 0.5f, 0.8660254f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kTrig},
      {"MatrixOrthoLH(800, 600, 0, 1)", [](KMatrix& m) { MatrixOrthoLH(m, 800, 600, 0, 1); },
       {0.0025f, 0, 0, 0, 0, 1.0f / 300, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
      {"MatrixOrthoLH(1024, 768, 2, 6)", [](KMatrix& m) { MatrixOrthoLH(m, 1024, 768, 2, 6); },
       {0.001953125f, 0, 0, 0, 0, 1.0f / 384, 0, 0, 0, 0, 0.25f, 0, 0, 0, -0.5f, 1}, 0},
      // Direct3D 7 set, degrees.
      {"MatrixSetIdentity", [](KMatrix& m) { MatrixSetIdentity(m); }, kIdentity, 0},
      {"MatrixSetOrtho(800, 600, -100, 100)", [](KMatrix& m) { MatrixSetOrtho(m, 800, 600, -100, 100); },
       {0.0025f, 0, 0, 0, 0, 1.0f / 300, 0, 0, 0, 0, 0.005f, 0, 0, 0, 0.5f, 1}, 0},
      {"MatrixSetOrtho(640, 480, 1, 10)", [](KMatrix& m) { MatrixSetOrtho(m, 640, 480, 1, 10); },
       {0.003125f, 0, 0, 0, 0, 1.0f / 240, 0, 0, 0, 0, 1.0f / 9, 0, 0, 0, -1.0f / 9, 1}, 0},
      {"MatrixSetTranslation(-400, 300, 0)", [](KMatrix& m) { MatrixSetTranslation(m, -400, 300, 0); },
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -400, 300, 0, 1}, 0},
      {"MatrixSetScaling(0.5, 2, 0)", [](KMatrix& m) { MatrixSetScaling(m, 0.5f, 2, 0); },
       {0.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
      {"MatrixSetRotationZ(0)", [](KMatrix& m) { MatrixSetRotationZ(m, 0); }, kIdentity, 0},
      {"MatrixSetRotationZ(90)", [](KMatrix& m) { MatrixSetRotationZ(m, 90); },
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kTrig},
      {"MatrixSetRotationZ(-30)", [](KMatrix& m) { MatrixSetRotationZ(m, -30); },
       {0.8660254f, -0.5f, 0, 0, 0.5f, 0.8660254f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kTrig},
      {"MatrixSetRotationZ(180)", [](KMatrix& m) { MatrixSetRotationZ(m, 180); },
       {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kTrig},
      {"MatrixSetRotationZ(450)", [](KMatrix& m) { MatrixSetRotationZ(m, 450); },
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-5f},
  };
  for (const BuilderCase& c : cases) {
    KMatrix m = unwritten();
    c.build(m);
    expectMatrix(m, c.expected, c.tolerance, c.name);
  }
}

// The degree rotation converts its angle in two rounded float steps, by 2 pi and then by 1/360.
TEST(Matrix, DegreeRotationIsTheRadianRotationOfTheConvertedAngle) {
  for (float degrees : {1.0f, 33.0f, 90.0f, -135.0f, 271.5f}) {
    float radians = degrees * 6.2831855f;
    radians *= 0.0027777778f;
    KMatrix fromDegrees = unwritten(), fromRadians = unwritten();
    MatrixSetRotationZ(fromDegrees, degrees);
    MatrixRotationZ(fromRadians, radians);
    EXPECT_EQ(valuesOf(fromRadians), valuesOf(fromDegrees)) << degrees << " degrees";
  }
}

// Two matrices whose products differ in either order, with integer elements so that every
// product is exact.
const Values kA = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const Values kB = {2, 0, -1, 1, 0, 3, 1, 0, 1, -2, 0, 4, -3, 1, 2, -1};
const Values kAB = {-7, 4, 9, 9, -7, 12, 17, 25, -7, 20, 25, 41, -7, 28, 33, 57};
const Values kBA = {6, 8, 10, 12, 24, 28, 32, 36, 43, 46, 49, 52, 7, 6, 5, 4};
const Values kAA = {90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600};
const Values kBB = {0, 3, 0, -3, 1, 7, 3, 4, -10, -2, 5, -3, -1, -2, 2, 6};

// Which of the product's matrices are one object.
enum class Sharing { None, OutIsA, OutIsB, OutIsAAndB, AIsB };

struct ProductCase {
  const char* name;
  const Values& a;
  const Values& b;
  Sharing sharing;
  const Values& expected;
};

KMatrix multiply(const Values& aValues, const Values& bValues, Sharing sharing) {
  KMatrix a = fromValues(aValues), b = fromValues(bValues), out = unwritten();
  switch (sharing) {
    case Sharing::None: MatrixMultiply(out, a, b); return out;
    case Sharing::OutIsA: MatrixMultiply(a, a, b); return a;
    case Sharing::OutIsB: MatrixMultiply(b, a, b); return b;
    case Sharing::OutIsAAndB: MatrixMultiply(a, a, a); return a;
    case Sharing::AIsB: MatrixMultiply(out, a, a); return out;
  }
  return out;
}

TEST(Matrix, ProductOfTheEntryValuesWhicheverMatrixIsTheOutput) {
  const ProductCase cases[] = {
      {"a x b into a third matrix", kA, kB, Sharing::None, kAB},
      {"b x a into a third matrix", kB, kA, Sharing::None, kBA},
      {"out is a", kA, kB, Sharing::OutIsA, kAB},
      {"out is b", kA, kB, Sharing::OutIsB, kAB},
      {"out is b, the other order", kB, kA, Sharing::OutIsB, kBA},
      {"out, a and b the same matrix", kA, kA, Sharing::OutIsAAndB, kAA},
      {"a and b the same matrix, out a third", kB, kB, Sharing::AIsB, kBB},
      {"identity x a", kIdentity, kA, Sharing::None, kA},
      {"a x identity", kA, kIdentity, Sharing::None, kA},
  };
  for (const ProductCase& c : cases) expectMatrix(multiply(c.a, c.b, c.sharing), c.expected, 0, c.name);
}

// The row vector (x, y, 0, 1) times m.
std::array<float, 2> transformPoint(const KMatrix& m, float x, float y) {
  return {x * m._11 + y * m._21 + m._41, x * m._12 + y * m._22 + m._42};
}

TEST(Matrix, ProductAppliesAFirstThenB) {
  KMatrix translate, scale, rotate, m;
  MatrixTranslation(translate, 10, 20, 0);
  MatrixScaling(scale, 2, 3, 1);
  MatrixSetRotationZ(rotate, 90);

  MatrixMultiply(m, translate, scale);
  EXPECT_EQ((std::array<float, 2>{22, 63}), transformPoint(m, 1, 1)) << "moved, then scaled";
  MatrixMultiply(m, scale, translate);
  EXPECT_EQ((std::array<float, 2>{12, 23}), transformPoint(m, 1, 1)) << "scaled, then moved";

  // A positive angle turns x toward y: (1, 0) turns to (0, 1), then moves by (10, 20).
  MatrixMultiply(m, rotate, translate);
  const std::array<float, 2> turned = transformPoint(m, 1, 0);
  EXPECT_NEAR(10, turned[0], kTrig);
  EXPECT_NEAR(21, turned[1], kTrig);
}

TEST(Matrix, BothOrthographicBuildersGiveTheSameMatrix) {
  struct View {
    float w, h, zn, zf;
  };
  // The renderers' own calls at both game sizes, then depth ranges off centre, where the two
  // formulas for _43 round differently.
  const View views[] = {{800, 600, -100, 100}, {1024, 768, -100, 100}, {800, 600, 0, 1},   {1024, 768, 0, 1},
                        {640, 480, 1, 10},     {333, 77, -7, 13},      {96, 54, 172.5f, 158.25f}};
  for (const View& v : views) {
    KMatrix lh = unwritten(), set = unwritten();
    MatrixOrthoLH(lh, v.w, v.h, v.zn, v.zf);
    MatrixSetOrtho(set, v.w, v.h, v.zn, v.zf);
    expectMatrix(set, valuesOf(lh), 0,
                 std::to_string(v.w) + " x " + std::to_string(v.h) + ", depth " + std::to_string(v.zn) + " to " +
                     std::to_string(v.zf));
  }
}

// A matrix type laid out like Direct3D 9's: the named elements share memory with m[row][column].
struct RowColumnMatrix {
  float m[4][4];
};

TEST(Matrix, CopiesKeepTheDirect3DLayout) {
  KMatrix k;
  MatrixTranslation(k, 7, 8, 9);
  k._12 = 3;
  k._34 = 5;

  RowColumnMatrix rows;
  MatrixCopyLayout(rows, k);
  EXPECT_EQ(7, rows.m[3][0]);
  EXPECT_EQ(8, rows.m[3][1]);
  EXPECT_EQ(9, rows.m[3][2]);
  EXPECT_EQ(3, rows.m[0][1]);
  EXPECT_EQ(5, rows.m[2][3]);

#ifdef _WIN32
  D3DMATRIX d3d;
  MatrixCopyLayout(d3d, k);
  EXPECT_EQ(7, d3d._41);
  EXPECT_EQ(8, d3d._42);
  EXPECT_EQ(9, d3d._43);
  EXPECT_EQ(3, d3d._12);
  EXPECT_EQ(5, d3d._34);
  d3d._21 = -2;
  KMatrix back = unwritten();
  MatrixCopyLayout(back, d3d);
  EXPECT_EQ(-2, back._21);
  EXPECT_EQ(valuesOf(k)[12], back._41);
  EXPECT_EQ(1, back._44);
#endif
}

}  // namespace
