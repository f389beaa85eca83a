// The Direct3D 9 renderer's rules that need no device: texture sizes, the formats a request gets
// from what the device accepted, texel packing, vertex colours, the states a picture's settings
// give, and the device-state caches: which draws skip a state their cache holds, which send it and
// leave the cache knowing or not knowing it, and what set-up and render targets forget.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KGraphic.h"
#include "renderers/direct3d9/KD3D9Rules.h"

namespace {

// The two sides round up separately unless the device wants squares; then the larger one is used
// twice, so 300x200 becomes 512x512.
TEST(D3D9Rules, TexturesArePowersOfTwoSquareUnlessTheDeviceTakesOtherwise) {
  const struct {
    int w, h;
    bool nonSquare;
    int tw, th;
  } cases[] = {{300, 200, true, 512, 256}, {300, 200, false, 512, 512}, {1, 1, true, 1, 1}, {0, 0, false, 1, 1},
               {513, 2, true, 1024, 2},    {1024, 1024, false, 1024, 1024}};
  for (const auto& c : cases) {
    int tw = -1, th = -1;
    d3d9TextureSize(c.w, c.h, c.nonSquare, &tw, &th);
    EXPECT_EQ(tw, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(th, c.th) << c.w << "x" << c.h;
  }
}

// At 32 bits the alpha asked for alone picks A8 or X8, whatever the image has. At 16 bits a
// texture gets alpha when both the load and the image have it: 1555 if one bit is asked and
// offered, else 4444. Without alpha it is 565 if offered, else X1R5G5B5.
TEST(D3D9Rules, FormatsFollowTheImagesDepthAndWhatTheDeviceOffersForEachKind) {
  KD3D9FormatSupport all;
  all.textureARGB8888 = all.textureARGB1555 = all.textureRGB565 = true;
  all.targetARGB8888 = all.targetARGB1555 = all.targetRGB565 = true;
  KD3D9FormatSupport textures16;  // 16-bit textures with one-bit alpha and 565; targets of 32 bits only
  textures16.textureARGB1555 = textures16.textureRGB565 = true;
  textures16.targetARGB8888 = true;
  // Offers nothing, which brings out the two last resorts, X1R5G5B5 and A4R4G4B4; they are given
  // without a matching offer.
  KD3D9FormatSupport none;
  using F = KD3D9Format;
  const struct {
    const char* name;
    // A reference, so the sets above must live as long as the table.
    const KD3D9FormatSupport& formats;
    bool target, trueColour, alpha, imageAlpha, oneBit;
    F format;
  } cases[] = {
      {"32 bits with alpha", all, false, true, true, false, false, F::A8R8G8B8},
      {"32 bits without alpha", all, false, true, false, true, false, F::X8R8G8B8},
      {"16 bits, an image with alpha, one bit asked", textures16, false, true, true, true, true, F::A1R5G5B5},
      {"16 bits, an image with alpha", textures16, false, true, true, true, false, F::A4R4G4B4},
      // A 24-bit image needs no alpha channel, whatever the load asks.
      {"16 bits, an image without alpha", textures16, false, true, true, false, true, F::R5G6B5},
      {"16 bits, no alpha asked", textures16, false, false, false, true, false, F::R5G6B5},
      {"nothing offered", none, false, true, true, false, false, F::X1R5G5B5},
      {"one bit asked but not offered", none, false, false, true, true, true, F::A4R4G4B4},
      // Render targets go by the target flags: textures16's targets are 32-bit, its textures not.
      {"target of 32 bits", textures16, true, true, true, true, false, F::A8R8G8B8},
      {"target without 32 bits", textures16, true, false, true, true, true, F::A4R4G4B4},
      {"target with one-bit alpha", all, true, false, true, true, true, F::A1R5G5B5},
      {"target without alpha", all, true, false, false, true, false, F::R5G6B5},
      {"target of 32 bits without alpha", all, true, true, false, true, false, F::X8R8G8B8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d3d9TextureFormat(c.formats, c.target, c.trueColour, c.alpha, c.imageAlpha, c.oneBit), c.format)
        << c.name;
  }
  // Like the textures, a pixel buffer goes by the texture flags: textures16 has 32-bit targets and
  // still gets 4444.
  EXPECT_EQ(d3d9PixelBufferFormat(all), F::A8R8G8B8);
  EXPECT_EQ(d3d9PixelBufferFormat(textures16), F::A4R4G4B4) << "whatever else the device offers";
}

// The bytes come as red, green, blue, alpha and are packed with alpha on top. In 565, 200 >> 3 =
// 25, 100 >> 2 = 25 and 40 >> 3 = 5, so 25 << 11 | 25 << 5 | 5 is 0xCB25. In 1555 green keeps five
// bits, 12, which gives 0x6585 plus the alpha bit.
TEST(D3D9Rules, TexelsKeepTheTopBitsOfEachChannel) {
  const uint8_t p[4] = {200, 100, 40, 255};
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::A8R8G8B8, p), 0xFFC86428u);
  const uint8_t half[4] = {200, 100, 40, 0x80};
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::A8R8G8B8, half), 0x80C86428u);
  // The unused byte becomes 0xFF whatever alpha the image had.
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::X8R8G8B8, half), 0xFFC86428u);
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::A4R4G4B4, p), 0xFC62u);
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::A1R5G5B5, p), 0xE585u);
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::A1R5G5B5, half), 0xE585u) << "alpha 0x80 keeps its top bit";
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::R5G6B5, p), 0xCB25u);
  // Same colour bits as 1555, but the top bit stays clear even for alpha 255.
  EXPECT_EQ(d3d9PackTexel(KD3D9Format::X1R5G5B5, p), 0x6585u);
  EXPECT_EQ(d3d9FormatBytes(KD3D9Format::X8R8G8B8), 4);
  EXPECT_EQ(d3d9FormatBytes(KD3D9Format::R5G6B5), 2);
}

TEST(D3D9Rules, VertexColoursAreTruncatedAndHeldWithinTheirRange) {
  const float half[4] = {0.5f, 1.0f, 0.0f, 0.5f};
  EXPECT_EQ(d3d9VertexColour(half), 0x7F7FFF00u) << "127.5 truncated to 127";
  const float nearlyOne[4] = {0.999f, 0.2f, 0.1f, 1.0f};
  // 0.999 * 255 = 254.7 becomes 0xFE and 0.1 * 255 = 25.5 becomes 0x19; rounding would give 0xFF
  // and 0x1A.
  EXPECT_EQ(d3d9VertexColour(nearlyOne), 0xFFFE3319u);
  const float outside[4] = {2.0f, -1.0f, NAN, 1.5f};
  // Values above one become 255, negative ones and NaN 0. The range has to be enforced before the
  // conversion to an integer, or a channel could spill into its neighbour.
  EXPECT_EQ(d3d9VertexColour(outside), 0xFFFF0000u);
}

// Additive and alpha blending share source factor 5 and differ in the destination, 2 against 6. An
// unknown mode, 42, gets the alpha pair. Linear filtering turns filter 1 into 2, and the wrap
// settings 0, 1 and 5 give address modes 3, 1 and 2.
TEST(D3D9Rules, APicturesSettingsGiveItsDeviceStates) {
  const struct {
    int blend;
    bool linear;
    int wrap;
    KD3D9PictureStates states;
  } cases[] = {
      {K_BLEND_ADDITIVE, false, 0, {5, 2, 1, 3}},   {K_BLEND_ALPHA, true, 1, {5, 6, 2, 1}},
      {K_BLEND_PREMULTIPLIED, false, 5, {2, 6, 1, 2}}, {K_BLEND_ERASE, false, 0, {1, 6, 1, 3}},
      {42, false, 0, {5, 6, 1, 3}},
  };
  for (const auto& c : cases) {
    const KD3D9PictureStates s = d3d9PictureStates(c.blend, c.linear, c.wrap);
    EXPECT_EQ(s.srcBlend, c.states.srcBlend) << c.blend;
    EXPECT_EQ(s.destBlend, c.states.destBlend) << c.blend;
    EXPECT_EQ(s.filter, c.states.filter) << c.linear;
    EXPECT_EQ(s.address, c.states.address) << c.wrap;
  }
}

// --- The caches -----------------------------------------------------------------------------------

// Records what the caches send, one word a state.
class RecordingDevice : public KD3D9StateTarget {
 public:
  std::vector<std::string> sent;
  // Makes the device turn down textures, to test what the cache believes afterwards.
  bool refuseTextures = false;

  void setAlphaBlending(bool on) override { sent.push_back(on ? "blend on" : "blend off"); }
  void setBlendFactors(int s, int d) override { sent.push_back("factors " + std::to_string(s) + " " + std::to_string(d)); }
  void setFilters(int f) override { sent.push_back("filter " + std::to_string(f)); }
  void setAddressModes(int a) override { sent.push_back("address " + std::to_string(a)); }
  bool setTexture(const void* t) override {
    sent.push_back(t ? "texture" : "no texture");
    // The call is recorded even when it is refused, and unbinding succeeds in either case.
    return !refuseTextures || !t;
  }
  // Hands over the words and empties the record, so each check sees what was sent since the one
  // before.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(sent);
    return out;
  }
};

using Strings = std::vector<std::string>;
using Textured = KD3D9StateCaches::Textured;
using Shape = KD3D9StateCaches::Shape;

// Known values to compare with: factors 5 6, filter 1, address 3. The additive set below differs
// in its second factor, its filter and its address mode, so a switch between them shows each.
const KD3D9PictureStates kAlpha = d3d9PictureStates(K_BLEND_ALPHA, false, 0);
const KD3D9PictureStates kAdditiveLinear = d3d9PictureStates(K_BLEND_ADDITIVE, true, 1);
// The caches compare addresses and not contents, so two equal constants still count as two
// textures.
const int kTextureA = 0, kTextureB = 0;

// The states of a direct transform, as the picture sets them.
void directTransform(KD3D9StateCaches& c, RecordingDevice& d, const KD3D9PictureStates& s, const void* texture) {
  // The first flag is blending on or off; the second lets the cache skip a state it already holds,
  // where false sends it regardless. The order of these three calls fixes the order of the words
  // expected below.
  c.blending(d, true, true);
  c.pictureStates(d, s, Textured::Cached);
  c.bind(d, texture);
}

TEST(D3D9Caches, TheDirectTransformSendsOnlyWhatItsCachesDoNotHold) {
  KD3D9StateCaches caches;
  RecordingDevice device;
  caches.forgetAll();
  directTransform(caches, device, kAlpha, &kTextureA);
  // Right after forgetAll, nothing may be taken for granted, so each state is sent once.
  EXPECT_EQ(device.take(), (Strings{"blend on", "filter 1", "address 3", "factors 5 6", "texture"}));
  directTransform(caches, device, kAlpha, &kTextureA);
  EXPECT_TRUE(device.take().empty()) << "the same picture again: nothing";
  directTransform(caches, device, kAdditiveLinear, &kTextureB);
  // No "blend on" here: blending was already on, and the other states all changed.
  EXPECT_EQ(device.take(), (Strings{"filter 2", "address 1", "factors 5 2", "texture"}));
}

TEST(D3D9Caches, DrawsThatSendTheirStatesLeaveTheCachesKnowingOrNotKnowingThem) {
  // After each draw, the direct transform of the same picture sends what that draw left unknown.
  const struct {
    const char* name;
    // Each draw starts with alpha blending, filter 1, address 3, factors 5 6 and texture A known
    // to the caches.
    std::function<void(KD3D9StateCaches&, RecordingDevice&)> draw;
    Strings sent, directAfter;
  } cases[] = {
      {"a plain blended blit, a piece, the stretched or masked draw",
       [](KD3D9StateCaches& c, RecordingDevice& d) {
         // Sent although blending is already on. The cache still learns it, so the direct
         // transform afterwards does not repeat it.
         c.blending(d, true, false);
         // Sends filter, address and factors without looking. Afterwards the filter and factors
         // count as unknown and are sent again, while the address mode is remembered.
         c.pictureStates(d, kAlpha, Textured::Sent);
         c.bind(d, &kTextureA);
       },
       {"blend on", "filter 1", "address 3", "factors 5 6"},
       {"filter 1", "factors 5 6"}},
      {"an opaque blit",
       [](KD3D9StateCaches& c, RecordingDevice& d) {
         // The cache records that blending went off, so the next direct transform has to turn it
         // on again.
         c.blending(d, false, false);
         c.pictureStates(d, kAlpha, Textured::Sent);
         c.bind(d, &kTextureA);
       },
       {"blend off", "filter 1", "address 3", "factors 5 6"},
       {"blend on", "filter 1", "factors 5 6"}},
      {"the blended spliced walk: only its blending through the cache",
       [](KD3D9StateCaches& c, RecordingDevice& d) {
         // Blending was on and goes through the cache, so no blend word appears, unlike the plain
         // blit.
         c.blending(d, true, true);
         c.pictureStates(d, kAlpha, Textured::Sent);
         c.bind(d, &kTextureA);
       },
       {"filter 1", "address 3", "factors 5 6"},
       {"filter 1", "factors 5 6"}},
      {"renderArbitraryRect: its address modes through the cache",
       [](KD3D9StateCaches& c, RecordingDevice& d) {
         c.blending(d, true, false);
         // The address mode matches the one held, so it is skipped; filter and factors are sent as
         // in the plain blit.
         c.pictureStates(d, kAlpha, Textured::AddressCached);
         c.bind(d, &kTextureA);
       },
       {"blend on", "filter 1", "factors 5 6"},
       {"filter 1", "factors 5 6"}},
      {"a colour rectangle or line",
       [](KD3D9StateCaches& c, RecordingDevice& d) {
         c.blending(d, true, false);
         // Shapes without a picture send their factors and leave filter and address as the cache
         // knew them.
         c.shapeStates(d, kAlpha, Shape::RectOrLine);
         // Really clears the device's texture, so the next picture must bind its own again even if
         // it is the same one.
         c.unbind(d);
       },
       {"blend on", "factors 5 6", "no texture"},
       {"factors 5 6", "texture"}},
      {"a colour quad",
       [](KD3D9StateCaches& c, RecordingDevice& d) {
         c.blending(d, true, false);
         // Sends the filter but no address mode, and still leaves both unknown, so the direct
         // transform afterwards sends both.
         c.shapeStates(d, kAlpha, Shape::Quad);
         c.unbind(d);
       },
       {"blend on", "filter 1", "factors 5 6", "no texture"},
       {"filter 1", "address 3", "factors 5 6", "texture"}},
      {"a point, which sends no blend factors",
       [](KD3D9StateCaches& c, RecordingDevice& d) {
         c.blending(d, true, false);
         // The states given differ from those held in factor, filter and address, so a point that
         // sent or forgot one of them would show here or in the draw after it.
         c.shapeStates(d, kAdditiveLinear, Shape::Point);
         c.unbind(d);
       },
       {"blend on", "no texture"},
       {"texture"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KD3D9StateCaches caches;
    RecordingDevice device;
    // Fresh caches and one direct transform give each case the same start; the words of that
    // transform are thrown away before the draw.
    caches.forgetAll();
    directTransform(caches, device, kAlpha, &kTextureA);
    device.take();
    c.draw(caches, device);
    Strings sent = device.take();
    EXPECT_EQ(sent, c.sent);
    // The same picture as before the draw, so whatever is sent now is exactly what the draw
    // changed or left unknown.
    directTransform(caches, device, kAlpha, &kTextureA);
    EXPECT_EQ(device.take(), c.directAfter);
  }
}

TEST(D3D9Caches, SetUpAndRenderTargetsForgetWhatTheDeviceHolds) {
  KD3D9StateCaches caches;
  RecordingDevice device;
  caches.forgetAll();
  directTransform(caches, device, kAlpha, &kTextureA);
  device.take();
  // A render target begun or left: blending sent off, the texture, filters and factors unknown,
  // the address modes still known.
  caches.targetSwitched(device);
  // This one state goes out at once; the others are just forgotten and wait for the next draw that
  // needs them.
  EXPECT_EQ(device.take(), (Strings{"blend off"}));
  directTransform(caches, device, kAlpha, &kTextureA);
  EXPECT_EQ(device.take(), (Strings{"blend on", "filter 1", "factors 5 6", "texture"}));
  // The device set up again (after a Reset): nothing known; blending is taken as off.
  caches.forgetAll();
  directTransform(caches, device, kAlpha, &kTextureA);
  // Differs from the draw after a target switch in "address 3", since here the address mode is
  // forgotten as well.
  EXPECT_EQ(device.take(), (Strings{"blend on", "filter 1", "address 3", "factors 5 6", "texture"}));
}

TEST(D3D9Caches, ATextureTheDeviceRefusedOrThatWentAwayIsBoundAgain) {
  KD3D9StateCaches caches;
  RecordingDevice device;
  device.refuseTextures = true;
  EXPECT_FALSE(caches.bind(device, &kTextureA));
  // A refused texture must not be remembered, or the next bind would be skipped and the draw would
  // go out without it.
  EXPECT_EQ(caches.boundTexture, nullptr);
  device.refuseTextures = false;
  EXPECT_TRUE(caches.bind(device, &kTextureA));
  EXPECT_EQ(device.take(), (Strings{"texture", "texture"})) << "asked again after the refusal";
  EXPECT_TRUE(caches.bind(device, &kTextureA));
  EXPECT_TRUE(device.take().empty());
  // Releasing a texture that is not bound must leave the cache alone, or the next draw would bind
  // again for nothing.
  caches.textureReleased(&kTextureB);
  EXPECT_EQ(caches.boundTexture, &kTextureA) << "another texture went";
  // Forgets the binding without sending anything: the check below finds one word, that of the new
  // bind.
  caches.textureReleased(&kTextureA);
  EXPECT_TRUE(caches.bind(device, &kTextureA));
  EXPECT_EQ(device.take(), (Strings{"texture"})) << "the address of a texture that went may come back";
}

}  // namespace
