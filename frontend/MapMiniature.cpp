/*
 * Draws a small copy of the loaded map in layers: background, then each region's tinted picture
 * with its outline, then the foreground. The whole-map pictures and the region pictures are
 * positioned by separate formulas, but all are drawn with the same zoom.
 */
#include "MapMiniature.h"

#include <cstdint>

#include "GamePictures.h"
#include "MapManager.h"
#include "PlayerManager.h"

void DrawMapMiniature(const MapManager* map, const PlayerManager* players, const MiniaturePlacement& at) {
  if (!map) return;
  const int mw = map->mapWidth, mh = map->mapHeight;
  // Without a background picture the map has no size to scale from.
  if (mw <= 0 || mh <= 0) return;
  const float zoom = static_cast<float>(at.width) / static_cast<float>(mw);
  // The regions' places are the drawing's, made for a screen of its width.
  const float regionZoom = static_cast<float>(at.width) / static_cast<float>(at.drawingWidth);

  // The map pictures are placed unscaled and scaled about their centres.
  const float mapX = static_cast<int16_t>(at.width - mw) * 0.5f + at.left;
  // With a width of 480, a map 1024 wide and left 32, mapX is -272 + 32 = -240; shrinking about
  // the centre then brings the visible left edge to 32.
  const float mapY = static_cast<int16_t>(at.boxHeight - mh) * 0.5f + at.top;
  DrawScaled(map->backgroundPicture, 0, 0, static_cast<float>(mw), static_cast<float>(mh), mapX, mapY, zoom, 1, 1, 1,
             1);

  for (int k = 0; k < map->RegionCount() && k < kMaxRegions; ++k) {
    KGraphic* grey = map->greyPictures[k];
    const int iw = static_cast<int>(PictureWidth(grey)), ih = static_cast<int>(PictureHeight(grey));
    const int32_t owner = map->regions[k].owner;
    Vec3 tint = Vec3::One;
    // Unowned regions keep white; without a player list every owned region turns grey.
    if (owner != -1) tint = players ? players->ColorOf(owner) : Vec3(0.5f, 0.5f, 0.5f);
    const float alpha = owner != -1 ? 0.6f : 0.3f;
    const Vec3& pos = map->greyPositions[k];
    // Takes off half the width lost by shrinking about the centre. At regionZoom 0.46875, pos.x
    // 200, iw 100 and left 32 give 93.75 - 26.56 + 32, cut to 99.
    const int x = static_cast<int>(pos.x * regionZoom - (iw - iw * regionZoom) * 0.5f + at.left);
    const int y = static_cast<int>(pos.y * regionZoom - (ih - ih * regionZoom) * 0.5f + at.top);
    DrawScaled(grey, 0, 0, static_cast<float>(iw), static_cast<float>(ih), static_cast<float>(x),
               static_cast<float>(y), zoom, tint.x, tint.y, tint.z, alpha);
    // The outline reuses the place worked out from the grey picture's size, so both pictures need
    // the same size to line up.
    if (KGraphic* outline = map->outlinePictures[k]) {
      DrawScaled(outline, 0, 0, static_cast<float>(static_cast<int>(PictureWidth(outline))),
                 static_cast<float>(static_cast<int>(PictureHeight(outline))), static_cast<float>(x),
                 static_cast<float>(y), zoom, 1, 1, 1, 0.3f);
    }
  }

  DrawScaled(map->foregroundPicture, 0, 0, static_cast<float>(mw), static_cast<float>(mh), mapX, mapY, zoom, 1, 1, 1,
             1);
}
