// Decoded images and the multi-frame bitmap handle that controls hold. An image belongs to every graphics
// context that loaded it (process-wide, see IGraphics::LoadBitmap): contexts on different threads may draw it
// at once, so whatever it holds beyond its size is reached under its mutex. Its decoding may run on a worker
// thread of its own, which is joined before anything reads the pixels. Controls keep IBitmap handles by value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "IGraphicsMemory.h"

namespace iplug {
namespace igraphics {

// How image work gets a thread: starts `work` on `thread`, or returns false when no thread can be had (the work
// is then done in place when its result is first needed). Replaceable, so that a test can take threads away.
using WorkerStarter = bool (*)(std::thread& thread, std::function<void()> work);
// Null restores the default, a std::thread.
void SetWorkerStarter(WorkerStarter starter);
bool StartWorker(std::thread& thread, std::function<void()> work);

// A decoded image: premultiplied 32-bit pixels (alpha in the top byte, then red, green, blue), with the scale
// at which it was found (pixels per editor unit). Its size and scale stay what they were found to be; the
// pixels themselves may be let go while the contexts draw from copies made at the scales they draw at, and are
// decoded again when needed, if the image knows how.
class APIBitmap {
 public:
  using Decoder = std::function<PixelBuffer()>;

  APIBitmap(int widthPx, int heightPx, const std::vector<uint32_t>& pixels, int scale)
      : APIBitmap(widthPx, heightPx, PixelBuffer(pixels), scale) {}
  APIBitmap(int widthPx, int heightPx, PixelBuffer pixels, int scale)
      : mWidth(widthPx), mHeight(heightPx), mScale(scale > 0 ? scale : 1), mPixels(std::move(pixels)) {}
  // Waits for a decoding still running.
  ~APIBitmap();
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetScale() const { return mScale; }
  // The found pixels, decoded again if they were let go (null when that fails). The pointer stays good while
  // the caller holds Mutex() and nothing lets the pixels go.
  const uint32_t* GetPixels() const { return EnsurePixels() ? mPixels.data() : nullptr; }
  uint32_t* GetPixels() { return EnsurePixels() ? mPixels.data() : nullptr; }

  // How to decode the image again; without it the pixels are never let go. Set before the image is shared.
  void SetDecoder(Decoder decoder) { mDecoder = std::move(decoder); }
  // Starts the decoding on a worker thread, so that it runs while the editor is still being made. False when
  // there is nothing to decode or no thread could be started: then it is decoded when first needed.
  bool DecodeInBackground();

  bool HoldsPixels() const;
  bool EnsurePixels() const;
  // Lets the found pixels (and the half-size copy made from them) go, when they can be decoded again.
  void ReleasePixels() const;

  // The same image at half the scale (each pixel the mean of a 2 x 2 block), made on first use; only for an
  // even scale, so frame edges in editor units stay on whole pixels. Null otherwise.
  const APIBitmap* GetHalf() const;

  // Every frame of the image as a context draws it at one scale and sub-pixel placement, side by side or
  // stacked as the frames are. Made by the contexts' drawing, owned here, shared by every context drawing it
  // alike; reached under Mutex().
  struct DrawnCopy {
    float scale = 0.f;      // the total scale it was drawn at
    int32_t phaseX = 0;     // sub-pixel placement of the sampling, in the drawing's fixed-point units
    int32_t phaseY = 0;
    int frameW = 0, frameH = 0, nFrames = 0;  // one frame's size in pixels
    bool framesAreHorizontal = false;
    int width = 0, height = 0;
    PixelBuffer pixels;
  };
  std::vector<DrawnCopy>& DrawnCopies() const;

  // Runs `work` on a worker thread once the decoding (if any) is done, so that whatever the first frame will
  // want from the image is ready before it is asked for. The work owns the image until it is joined (everything
  // below that waits for the decoding waits for it too) and may use only the ...InWork accessors. False when no
  // thread could be started: the work is then not done.
  bool ThenInBackground(std::function<void()> work);
  // For such work only: the level drawn from at total scale s (the found pixels, or a half-size copy as often
  // as shrinking by more than half), decoded if need be; its pixels (null when they cannot be decoded); the
  // drawn copies; letting the found pixels go.
  const APIBitmap* LevelInWork(float s) const;
  const uint32_t* PixelsInWork() const { return EnsurePixelsHere() ? mPixels.data() : nullptr; }
  std::vector<DrawnCopy>& CopiesInWork() const { return mCopies; }
  void ReleasePixelsInWork() const;

  // The scale each context draws this image at: copies at scales no context draws at any more are let go.
  // A context that goes forgets itself.
  void NoteUserScale(const void* user, float scale) const;
  void ForgetUser(const void* user) const;
  // Drops the copies at scales no context draws at. Under Mutex().
  void DropUnusedCopies() const;

  // Bytes of pixels held: found pixels, half-size copy and drawn copies.
  size_t HeldBytes() const;

  // Held by a context for a whole draw of this image; recursive, so that the calls above can take it too.
  std::recursive_mutex& Mutex() const { return mMutex; }

 private:
  // Joins a decoding still running; under mMutex.
  void Wait() const;
  // The same without the mutex or the waiting, for whoever owns the image.
  bool EnsurePixelsHere() const;
  const APIBitmap* HalfHere() const;

  const int mWidth, mHeight, mScale;
  mutable std::recursive_mutex mMutex;
  mutable std::thread mDecoding;
  mutable PixelBuffer mPixels;
  Decoder mDecoder;
  mutable std::unique_ptr<APIBitmap> mHalf;
  mutable std::vector<DrawnCopy> mCopies;
  struct User {
    const void* user;
    float scale;
  };
  mutable std::vector<User> mUsers;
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
