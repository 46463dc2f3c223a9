// Decoded images and the multi-frame bitmap handle that controls hold. The pixels belong to the graphics
// context's bitmap cache; controls keep IBitmap handles by value. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

// A decoded image: premultiplied 32-bit pixels (alpha in the top byte, then red, green, blue), with the scale
// at which it was found (pixels per editor unit). Its size and scale stay what they were found to be; the
// pixels themselves may be let go while the context draws from copies made at the scale it draws at, and are
// decoded again when needed, if the image knows how.
class APIBitmap {
 public:
  using Decoder = std::function<std::vector<uint32_t>()>;

  APIBitmap(int widthPx, int heightPx, std::vector<uint32_t> pixels, int scale)
      : mWidth(widthPx), mHeight(heightPx), mScale(scale > 0 ? scale : 1), mPixels(std::move(pixels)) {}

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetScale() const { return mScale; }
  // The found pixels, decoded again if they were let go (null when that fails).
  const uint32_t* GetPixels() const { return EnsurePixels() ? mPixels.data() : nullptr; }
  uint32_t* GetPixels() { return EnsurePixels() ? mPixels.data() : nullptr; }

  // How to decode the image again; without it the pixels are never let go.
  void SetDecoder(Decoder decoder) { mDecoder = std::move(decoder); }
  bool HoldsPixels() const { return !mPixels.empty(); }
  bool EnsurePixels() const {
    if (!mPixels.empty()) return true;
    if (!mDecoder) return false;
    std::vector<uint32_t> pixels = mDecoder();
    if (pixels.size() != static_cast<size_t>(mWidth) * mHeight) return false;
    mPixels = std::move(pixels);
    return true;
  }
  // Lets the found pixels (and the half-size copy made from them) go, when they can be decoded again.
  void ReleasePixels() const {
    if (!mDecoder) return;
    std::vector<uint32_t>().swap(mPixels);
    mHalf.reset();
  }

  // The same image at half the scale (each pixel the mean of a 2 x 2 block), made on first use; only for an
  // even scale, so frame edges in editor units stay on whole pixels. Null otherwise.
  const APIBitmap* GetHalf() const {
    if (mScale % 2 != 0 || mWidth < 2 || mHeight < 2) return nullptr;
    if (!mHalf) {
      if (!EnsurePixels()) return nullptr;
      const int w = mWidth / 2, h = mHeight / 2;
      std::vector<uint32_t> half(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint32_t* p = &mPixels[static_cast<size_t>(2 * y) * mWidth + 2 * x];
          const uint32_t q[4] = {p[0], p[1], p[mWidth], p[mWidth + 1]};
          uint32_t out = 0;
          for (int shift = 0; shift < 32; shift += 8) {
            uint32_t sum = 2;  // rounds to nearest
            for (uint32_t v : q) sum += (v >> shift) & 0xFFu;
            out |= (sum / 4) << shift;
          }
          half[static_cast<size_t>(y) * w + x] = out;
        }
      mHalf.reset(new APIBitmap(w, h, std::move(half), mScale / 2));
    }
    return mHalf.get();
  }

  // Every frame of the image as the context draws it at one scale and sub-pixel placement, side by side or
  // stacked as the frames are. Made by the context's drawing, owned here.
  struct DrawnCopy {
    float scale = 0.f;      // the total scale it was drawn at
    int32_t phaseX = 0;     // sub-pixel placement of the sampling, in the drawing's fixed-point units
    int32_t phaseY = 0;
    int frameW = 0, frameH = 0, nFrames = 0;  // one frame's size in pixels
    bool framesAreHorizontal = false;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
  };
  std::vector<DrawnCopy>& DrawnCopies() const { return mCopies; }

  // Bytes of pixels held: found pixels, half-size copy and drawn copies.
  size_t HeldBytes() const {
    size_t bytes = mPixels.size() * 4;
    if (mHalf) bytes += mHalf->HeldBytes();
    for (const DrawnCopy& c : mCopies) bytes += c.pixels.size() * 4;
    return bytes;
  }

 private:
  int mWidth, mHeight, mScale;
  mutable std::vector<uint32_t> mPixels;
  Decoder mDecoder;
  mutable std::unique_ptr<APIBitmap> mHalf;
  mutable std::vector<DrawnCopy> mCopies;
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
