// Decoded images: decoding on a worker thread, the pixels let go and decoded again, the half-size level, the
// drawn copies and the scales their contexts draw at. Any thread, under the image's mutex; a worker thread
// touches only the pixels, and only until it is joined.
#include "IGraphicsBitmap.h"

#include <algorithm>
#include <atomic>

namespace iplug {
namespace igraphics {

namespace {

bool StartStdThread(std::thread& thread, std::function<void()> work) {
  try {
    thread = std::thread(std::move(work));
    return true;
  } catch (...) {
    return false;  // no thread to be had (std::system_error), or no memory for its state
  }
}

std::atomic<WorkerStarter> gStarter{nullptr};

}  // namespace

void SetWorkerStarter(WorkerStarter starter) { gStarter.store(starter); }

bool StartWorker(std::thread& thread, std::function<void()> work) {
  const WorkerStarter starter = gStarter.load();
  return starter ? starter(thread, std::move(work)) : StartStdThread(thread, std::move(work));
}

APIBitmap::~APIBitmap() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
}

void APIBitmap::Wait() const {
  if (mDecoding.joinable()) mDecoding.join();
}

bool APIBitmap::DecodeInBackground() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  if (!mDecoder || !mPixels.empty() || mDecoding.joinable()) return false;
  // The worker writes only mPixels, which nobody reads before joining it.
  return StartWorker(mDecoding, [this] {
    try {
      PixelBuffer pixels = mDecoder();
      if (pixels.size() == static_cast<size_t>(mWidth) * mHeight) mPixels = std::move(pixels);
    } catch (...) {
      // Left undecoded: the drawing decodes it in place, or draws nothing.
    }
  });
}

bool APIBitmap::ThenInBackground(std::function<void()> work) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The new worker joins the decoding first; whoever waits for the image then waits for both.
  auto decoding = std::make_shared<std::thread>(std::move(mDecoding));
  const bool started = StartWorker(mDecoding, [decoding, work = std::move(work)] {
    if (decoding->joinable()) decoding->join();
    try {
      work();
    } catch (...) {
      // Whatever the work left undone, the drawing does in place.
    }
  });
  if (!started) mDecoding = std::move(*decoding);
  return started;
}

const APIBitmap* APIBitmap::LevelInWork(float s) const {
  // As the drawing chooses its level (IGraphicsDraw.cpp).
  const APIBitmap* level = this;
  while (level->mScale > 2.0001f * s) {
    const APIBitmap* half = level->HalfHere();
    if (!half) break;
    level = half;
  }
  return level;
}

void APIBitmap::ReleasePixelsInWork() const {
  if (!mDecoder) return;
  mPixels.reset();
  mHalf.reset();
}

bool APIBitmap::DecodingInBackground() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return mDecoding.joinable();
}

bool APIBitmap::HoldsPixels() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
  return !mPixels.empty();
}

bool APIBitmap::EnsurePixels() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
  return EnsurePixelsHere();
}

bool APIBitmap::EnsurePixelsHere() const {
  if (!mPixels.empty()) return true;
  if (!mDecoder) return false;
  PixelBuffer pixels;
  try {
    pixels = mDecoder();
  } catch (...) {
    return false;
  }
  if (pixels.size() != static_cast<size_t>(mWidth) * mHeight) return false;
  mPixels = std::move(pixels);
  return true;
}

void APIBitmap::ReleasePixels() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
  if (!mDecoder) return;
  mPixels.reset();
  mHalf.reset();
}

const APIBitmap* APIBitmap::GetHalf() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
  return HalfHere();
}

const APIBitmap* APIBitmap::HalfHere() const {
  if (mScale % 2 != 0 || mWidth < 2 || mHeight < 2) return nullptr;
  if (!mHalf) {
    if (!EnsurePixelsHere()) return nullptr;
    const int w = mWidth / 2, h = mHeight / 2;
    PixelBuffer half(static_cast<size_t>(w) * h);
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

std::vector<APIBitmap::DrawnCopy>& APIBitmap::DrawnCopies() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
  return mCopies;
}

void APIBitmap::NoteUserScale(const void* user, float scale) const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  for (User& u : mUsers)
    if (u.user == user) {
      u.scale = scale;
      return;
    }
  mUsers.push_back({user, scale});
}

void APIBitmap::ForgetUser(const void* user) const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  mUsers.erase(std::remove_if(mUsers.begin(), mUsers.end(), [user](const User& u) { return u.user == user; }),
               mUsers.end());
  DropUnusedCopies();
}

void APIBitmap::DropUnusedCopies() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
  auto used = [this](float scale) {
    return std::any_of(mUsers.begin(), mUsers.end(), [scale](const User& u) { return u.scale == scale; });
  };
  mCopies.erase(std::remove_if(mCopies.begin(), mCopies.end(), [&](const DrawnCopy& c) { return !used(c.scale); }),
                mCopies.end());
}

size_t APIBitmap::HeldBytes() const {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  Wait();
  size_t bytes = mPixels.size() * 4;
  if (mHalf) bytes += mHalf->HeldBytes();
  for (const DrawnCopy& c : mCopies) bytes += c.pixels.size() * 4;
  return bytes;
}

}  // namespace igraphics
}  // namespace iplug
