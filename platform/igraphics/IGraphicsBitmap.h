// Decoded images and the multi-frame bitmap handle that controls hold. The pixels belong to the graphics
// context's bitmap cache; controls keep IBitmap handles by value. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

// A decoded image: premultiplied 32-bit pixels (alpha in the top byte, then red, green, blue), with the scale
// at which it was found (pixels per editor unit).
class APIBitmap {
 public:
  APIBitmap(int widthPx, int heightPx, std::vector<uint32_t> pixels, int scale)
      : mWidth(widthPx), mHeight(heightPx), mScale(scale > 0 ? scale : 1), mPixels(std::move(pixels)) {}

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetScale() const { return mScale; }
  const uint32_t* GetPixels() const { return mPixels.data(); }
  uint32_t* GetPixels() { return mPixels.data(); }

 private:
  int mWidth, mHeight, mScale;
  std::vector<uint32_t> mPixels;
};

// A bitmap as controls see it: the image in editor units, cut into N frames stacked vertically or side by side.
// Units are pixels divided by the found scale, truncated; frame sizes divide those by N, truncated.
class IBitmap {
 public:
  IBitmap() = default;
  IBitmap(APIBitmap* pAPIBitmap, int nFrames, bool framesAreHorizontal, const char* name = "")
      : mAPIBitmap(pAPIBitmap), mN(nFrames > 0 ? nFrames : 1), mFramesAreHorizontal(framesAreHorizontal),
        mResourceName(name ? name : "") {
    if (pAPIBitmap) {
      mW = pAPIBitmap->GetWidth() / pAPIBitmap->GetScale();
      mH = pAPIBitmap->GetHeight() / pAPIBitmap->GetScale();
    }
  }

  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  int FW() const { return mFramesAreHorizontal ? mW / mN : mW; }
  int FH() const { return mFramesAreHorizontal ? mH : mH / mN; }
  int GetScale() const { return mAPIBitmap ? mAPIBitmap->GetScale() : 1; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const char* GetResourceName() const { return mResourceName.c_str(); }
  APIBitmap* GetAPIBitmap() const { return mAPIBitmap; }
  bool IsValid() const { return mAPIBitmap != nullptr; }

 private:
  APIBitmap* mAPIBitmap = nullptr;
  int mW = 0, mH = 0;
  int mN = 1;  // never 0: a missing image is an empty bitmap of one frame
  bool mFramesAreHorizontal = false;
  std::string mResourceName;
};

}  // namespace igraphics
}  // namespace iplug
