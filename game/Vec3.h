// The game's 3-float vector: positions in map pixels (z unused) and r, g, b colours.
#pragma once

struct Vec3 {
  float x, y, z;

  /** Leaves the components unset: every user sets them. */
  Vec3() = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  /** Component 0, 1 or 2; any other index gives z (never a read outside the vector). */
  float& operator[](int index);
  float operator[](int index) const;

  Vec3 operator+(const Vec3& o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
  Vec3 operator-(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
  Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
  /** Multiplies by 1/s rounded to float, as every division of the game does. */
  Vec3 operator/(float s) const;

  /** sqrt(x² + y² + z²) in double precision. */
  float Length() const;
  /** Scales the vector to length 1 and returns the length before; unchanged at or below 1e-8. */
  float Normalize();

  static const Vec3 Zero;
  static const Vec3 UnitX;
  static const Vec3 UnitY;
  static const Vec3 UnitZ;
  static const Vec3 NegUnitX;
  static const Vec3 NegUnitY;
  static const Vec3 NegUnitZ;
  static const Vec3 One;
};
