// Decoded images: decoding on a worker thread, the pixels let go and decoded again, the half-size level, the
// drawn copies and the scales their contexts draw at. Any thread, under the image's mutex; a worker thread
// touches only the pixels, and only until it is joined.
#include "IGraphicsBitmap.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <set>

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

// At most a few decodings run at once, the largest image waiting first: the image that takes longest starts
// first, and the editor's own thread (which lays the editor out meanwhile), the host and the system keep
// their cores. Any thread.
class DecodeGate {
 public:
  void Enter(size_t pixels) {
    std::unique_lock<std::mutex> lock(mMutex);
    const auto me = mWaiting.insert(pixels);
    mChanged.wait(lock, [&] { return mRunning < Slots() && *mWaiting.rbegin() == pixels; });
    mWaiting.erase(me);
    ++mRunning;
    // The next largest may go too while slots are left; it was passed over only because this one waited.
    const bool more = mRunning < Slots() && !mWaiting.empty();
    lock.unlock();
    if (more) mChanged.notify_all();
  }
  void Leave() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      --mRunning;
    }
    mChanged.notify_all();
  }

 private:
  static int Slots() {
    static const int slots = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u));
    return slots;
  }
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::multiset<size_t> mWaiting;
  int mRunning = 0;
};

DecodeGate& Gate() {
  static DecodeGate gate;
  return gate;
}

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
    const size_t count = static_cast<size_t>(mWidth) * mHeight;
    bool entered = false;
    try {
      Gate().Enter(count);
      entered = true;
      PixelBuffer pixels = mDecoder();
      if (pixels.size() == count) mPixels = std::move(pixels);
    } catch (...) {
      // Left undecoded: the drawing decodes it in place, or draws nothing.
    }
    if (entered) Gate().Leave();
  });
}

bool APIBitmap::ThenInBackground(std::function<void()> work) {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  // The new worker joins the decoding first; whoever waits for the image then waits for both.
  auto decoding = std::make_shared<std::thread>(std::move(mDecoding));
  const bool started = StartWorker(mDecoding, [decoding, work = std::move(work)] {
    try {
      if (decoding->joinable()) decoding->join();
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
