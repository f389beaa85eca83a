/*
 * Defines the vector's constants, component access, division and length, with Normalize built on
 * Length.
 */
#include "Vec3.h"

#include <cmath>

const Vec3 Vec3::Zero(0.0f, 0.0f, 0.0f);
const Vec3 Vec3::UnitX(1.0f, 0.0f, 0.0f);
const Vec3 Vec3::UnitY(0.0f, 1.0f, 0.0f);
const Vec3 Vec3::UnitZ(0.0f, 0.0f, 1.0f);
const Vec3 Vec3::NegUnitX(-1.0f, 0.0f, 0.0f);
const Vec3 Vec3::NegUnitY(0.0f, -1.0f, 0.0f);
const Vec3 Vec3::NegUnitZ(0.0f, 0.0f, -1.0f);
const Vec3 Vec3::One(1.0f, 1.0f, 1.0f);

float& Vec3::operator[](int index) {
  if (index == 0) return x;
  if (index == 1) return y;
  return z;
}

float Vec3::operator[](int index) const {
  if (index == 0) return x;
  if (index == 1) return y;
  return z;
}

Vec3 Vec3::operator/(float s) const {
  // One rounded reciprocal serves all three components, so a result can differ in its last bit
  // from x / s.
  const float r = static_cast<float>(1.0 / s);
  return Vec3(x * r, y * r, z * r);
}

float Vec3::Length() const {
  // Squaring in double keeps large components from overflowing: 1e30 squared exceeds float's
  // range.
  const double dx = x, dy = y, dz = z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

float Vec3::Normalize() {
  const float length = Length();
  // Stops a near-zero vector from being divided by almost nothing.
  if (length <= 1e-8f) return length;
  const float r = static_cast<float>(1.0 / length);
  x *= r;
  y *= r;
  z *= r;
  return length;
}
