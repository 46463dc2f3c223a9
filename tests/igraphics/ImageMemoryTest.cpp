// Where the editor's images live and how they are made: the mapped pixel memory, PNG decoding (the toolkit's
// own path and stb's, which must agree pixel for pixel), decoding on worker threads (and without them), and the
// images shared by every context of the process, also from several threads at once. Test thread, plus the
// threads a test starts itself.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstring>
#include <random>
#include <thread>

#include "Fixture.h"
#include "IGraphicsMemory.h"
#include "IGraphicsPNG.h"

using namespace fixture;

namespace {

// ---------------------------------------------------------------------------------------------------------
// A PNG writer of the test's own, so that every filter type and a split compressed stream can be asked for.

void Put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t n) {
  Put32(out, static_cast<uint32_t>(n));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + n);
  Put32(out, 0);  // neither decoder checks the CRC
}

// A zlib stream of stored (uncompressed) deflate blocks: what any inflater must read.
std::vector<unsigned char> StoredZlib(const std::vector<unsigned char>& data) {
  std::vector<unsigned char> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, data.size() - at);
    out.push_back(at + n == data.size() ? 1 : 0);
    out.push_back(static_cast<unsigned char>(n));
    out.push_back(static_cast<unsigned char>(n >> 8));
    out.push_back(static_cast<unsigned char>(~n));
    out.push_back(static_cast<unsigned char>(~n >> 8));
    out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < data.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(out, (b << 16) | a);
  return out;
}

int PaethOf(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// An 8-bit RGBA PNG of straight RGBA bytes, row y filtered with filterOf(y) (5 and above: a broken filter byte),
// the compressed stream cut into `pieces` IDAT chunks.
std::vector<unsigned char> MakePNG(int w, int h, const std::vector<unsigned char>& rgba,
                                   const std::function<int(int)>& filterOf, int pieces = 1) {
  const size_t stride = 4 * static_cast<size_t>(w);
  std::vector<unsigned char> filtered;
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = &rgba[y * stride];
    const unsigned char* up = y > 0 ? &rgba[(y - 1) * stride] : nullptr;
    const int f = filterOf(y);
    filtered.push_back(static_cast<unsigned char>(f));
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
      int pred = 0;
      switch (f) {
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) >> 1; break;
        case 4: pred = PaethOf(a, b, c); break;
        default: break;
      }
      filtered.push_back(static_cast<unsigned char>(row[i] - pred));
    }
  }
  const std::vector<unsigned char> z = StoredZlib(filtered);
  const size_t zlen = z.size();
  std::vector<unsigned char> out = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  std::vector<unsigned char> ihdr;
  Put32(ihdr, static_cast<uint32_t>(w));
  Put32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PutChunk(out, "IHDR", ihdr.data(), ihdr.size());
  const size_t piece = (zlen + pieces - 1) / pieces;
  for (size_t at = 0; at < zlen; at += piece) PutChunk(out, "IDAT", z.data() + at, std::min(piece, zlen - at));
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

// What every earlier version of the toolkit made of a PNG: stb's RGBA, premultiplied as (v * a + 127) / 255.
std::vector<uint32_t> ReferencePixels(const std::vector<unsigned char>& png, int& w, int& h) {
  int comp = 0;
  unsigned char* rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &comp, 4);
  if (!rgba) return {};
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2], a = rgba[4 * i + 3];
    auto pm = [a](unsigned v) { return (v * a + 127) / 255; };
    out[i] = (a << 24) | (pm(r) << 16) | (pm(g) << 8) | pm(b);
  }
  stbi_image_free(rgba);
  return out;
}

// Noise whose alpha runs through 0, 255 and everything between.
std::vector<unsigned char> Noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(rng());
  for (size_t i = 3; i < rgba.size(); i += 16) rgba[i] = 0;
  for (size_t i = 7; i < rgba.size(); i += 16) rgba[i] = 255;
  return rgba;
}

// plain: the image is one the toolkit decodes itself (else it goes through stb).
void ExpectSameAsReference(const std::vector<unsigned char>& png, bool plain = true) {
  int rw = 0, rh = 0, w = 0, h = 0;
  const std::vector<uint32_t> expected = ReferencePixels(png, rw, rh);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(DecodePlainPNG(png.data(), png.size(), w, h).empty(), !plain);
  const PixelBuffer decoded = DecodePNG(png.data(), png.size(), w, h);
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  ASSERT_EQ(decoded.size(), expected.size());
  size_t differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) differing += decoded[i] != expected[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Mapped memory

TEST(PixelMemory, BlocksAreZeroedKeepTheirBytesThroughRemappingAndAreCountedUntilUnmapped) {
  const size_t before = MappedBytesInUse();
  auto* block = static_cast<unsigned char*>(MapBytes(10000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(block[i], 0) << i;
  for (size_t i = 0; i < 10000; ++i) block[i] = static_cast<unsigned char>(i * 7);
  EXPECT_GE(MappedBytesInUse(), before + 10000);
  // Grown far past its pages, then shrunk below them: the bytes it kept stay.
  block = static_cast<unsigned char*>(RemapBytes(block, 5000000));
  ASSERT_NE(block, nullptr);
  for (size_t i = 0; i < 10000; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << i;
  EXPECT_EQ(block[4999999], 0);
  EXPECT_GE(MappedBytesInUse(), before + 5000000);
  block = static_cast<unsigned char*>(RemapBytes(block, 100));
  ASSERT_NE(block, nullptr);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7)) << i;
  EXPECT_LT(MappedBytesInUse(), before + 100000);
  UnmapBytes(block);
  EXPECT_EQ(MappedBytesInUse(), before);
  // A null block is mapped anew by a remap and ignored by an unmap, as stb expects of realloc and free.
  void* fresh = RemapBytes(nullptr, 64);
  ASSERT_NE(fresh, nullptr);
  UnmapBytes(fresh);
  UnmapBytes(nullptr);
  EXPECT_EQ(MappedBytesInUse(), before);
}

TEST(PixelMemory, PixelBuffersMoveTheirBlockAndGiveItBack) {
  const size_t before = MappedBytesInUse();
  {
    PixelBuffer a(1000);
    a[999] = 0x12345678u;
    PixelBuffer b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.size(), 1000u);
    EXPECT_EQ(b[999], 0x12345678u);
    PixelBuffer c(std::vector<uint32_t>{1, 2, 3});
    c = std::move(b);  // c's own block goes back
    EXPECT_EQ(c.size(), 1000u);
    EXPECT_EQ(c[999], 0x12345678u);
    EXPECT_GE(MappedBytesInUse(), before + 4000);
  }
  EXPECT_EQ(MappedBytesInUse(), before);
}

// ---------------------------------------------------------------------------------------------------------
// Decoding

TEST(PNGDecoding, AgreesWithStbOnEveryFilterASplitStreamAndOtherPixelFormats) {
  struct Case {
    const char* name;
    int w, h;
    std::function<int(int)> filterOf;
    int pieces;
  };
  const Case cases[] = {
      {"no filter", 37, 23, [](int) { return 0; }, 1},
      {"sub", 37, 23, [](int) { return 1; }, 1},
      {"up", 37, 23, [](int) { return 2; }, 1},
      {"average", 37, 23, [](int) { return 3; }, 1},
      {"paeth", 37, 23, [](int) { return 4; }, 1},
      {"every filter in turn, a stream in five chunks", 61, 40, [](int y) { return y % 5; }, 5},
      {"one pixel wide", 1, 9, [](int y) { return y % 5; }, 2},
      {"wide, a single row", 300, 1, [](int) { return 4; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsReference(MakePNG(c.w, c.h, Noise(c.w, c.h, static_cast<unsigned>(c.w * 131 + c.h)), c.filterOf, c.pieces));
  }
  // Formats the toolkit hands to stb: RGB, grey with alpha, grey.
  for (int comp : {3, 2, 1}) {
    SCOPED_TRACE(testing::Message() << comp << " channels");
    const std::vector<unsigned char> noise = Noise(19, 11, static_cast<unsigned>(comp));
    std::vector<unsigned char> pixels;
    for (size_t i = 0; i < noise.size(); i += 4) pixels.insert(pixels.end(), noise.begin() + i, noise.begin() + i + comp);
    std::vector<unsigned char> png;
    ASSERT_TRUE(stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          auto* out = static_cast<std::vector<unsigned char>*>(context);
          out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        },
        &png, 19, 11, comp, pixels.data(), 19 * comp));
    ExpectSameAsReference(png, /*plain=*/false);
  }
}

TEST(PNGDecoding, AgreesWithStbOnTheEditorsArtwork) {
  for (const char* name : {"Background@2x.png", "Knob@2x.png", "corrMeter@2x.png", "limiterBtn@2x.png",
                           "trimKnob@2x.png", "widthKnob@2x.png", "widthKnobBkg@2x.png", "widthMeter@2x.png"}) {
    SCOPED_TRACE(name);
    ExpectSameAsReference(ReadBytes(std::string(SPANWRIGHT_RESOURCE_DIR) + "/" + name));
  }
}

TEST(PNGDecoding, DamagedImagesGiveNothing) {
  const std::vector<unsigned char> good = MakePNG(16, 8, Noise(16, 8, 5), [](int) { return 2; });
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<unsigned char> badSignature = good;
  badSignature[1] = 'Q';
  const Case cases[] = {
      {"a filter byte that is no filter", MakePNG(16, 8, Noise(16, 8, 6), [](int y) { return y == 5 ? 7 : 1; })},
      {"cut off in the middle", truncated},
      {"no PNG signature", badSignature},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = -1, h = -1;
    EXPECT_TRUE(DecodePNG(c.bytes.data(), c.bytes.size(), w, h).empty());
  }
}

// ---------------------------------------------------------------------------------------------------------
// Worker threads and sharing

namespace {

// Every started worker counted; none can be had when `refuse` is set.
std::atomic<int> gStarted{0};
std::atomic<bool> gRefuse{false};
bool CountingStarter(std::thread& thread, std::function<void()> work) {
  if (gRefuse.load()) return false;
  ++gStarted;
  thread = std::thread(std::move(work));
  return true;
}

class ImageWork : public ::testing::Test {
 protected:
  void SetUp() override {
    gStarted = 0;
    gRefuse = false;
    SetWorkerStarter(CountingStarter);
    // A strip of 40 frames, large enough to be drawn by several threads, a single image and a broken one.
    ASSERT_TRUE(WritePNG(dir / "strip@2x.png", 120, 40 * 120, [](int x, int y) {
      return 0xFF000000u | static_cast<uint32_t>((x * 5) & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | 0x40u;
    }));
    ASSERT_TRUE(WritePNG(dir / "panel@2x.png", 200, 100, [](int x, int y) {
      return static_cast<uint32_t>((x + y) & 0xFF) << 24 | 0x00806040u;
    }));
    std::vector<unsigned char> broken = ReadBytes(dir / "panel@2x.png");
    for (size_t i = 60; i < broken.size(); ++i) broken[i] ^= 0x5A;  // the header stays readable
    std::ofstream(dir / "broken@2x.png", std::ios::binary).write(reinterpret_cast<const char*>(broken.data()),
                                                                 static_cast<std::streamsize>(broken.size()));
  }
  void TearDown() override { SetWorkerStarter(nullptr); }

  // A context with the strip as a 40-frame meter at (10.5, 20) showing frame 17, and the panel behind it.
  std::unique_ptr<IGraphicsHeadless> MakeContext(Plug& plug, float drawScale, float screenScale = 1.f) {
    auto g = std::make_unique<IGraphicsHeadless>(plug, 300, 200, 60, drawScale);
    g->SetScreenScale(screenScale);
    g->AttachControl(new IBitmapControl(0.f, 0.f, g->LoadBitmap((dir / "panel.png").c_str(), 1), kNoParameter));
    IControl* meter = g->AttachControl(
        new IBitmapControl(10.5f, 20.f, g->LoadBitmap((dir / "strip.png").c_str(), 40), kNoParameter));
    meter->SetValue(16.0 / 39.0);
    return g;
  }
  static std::vector<unsigned char> Frame(IGraphics& g) {
    g.SetAllControlsDirty();
    g.DrawIfDirty();
    return g.GetFrameRGBA();
  }

  TempDir dir;
};

}  // namespace

TEST_F(ImageWork, ImagesDecodeOnWorkersAndDrawAsWithoutThem) {
  std::vector<unsigned char> withThreads, withoutThreads;
  {
    Plug plug;
    auto g = MakeContext(plug, 1.f);
    EXPECT_EQ(gStarted.load(), 2) << "one decoding per image, started by the loading";
    withThreads = Frame(*g);
  }
  gRefuse = true;  // no thread to be had: each image is decoded where it is first drawn, and so are the copies
  {
    Plug plug;
    auto g = MakeContext(plug, 1.f);
    withoutThreads = Frame(*g);
  }
  EXPECT_EQ(withThreads, withoutThreads);
}

TEST_F(ImageWork, ABrokenImageKeepsItsSizeAndDrawsNothingWithOrWithoutThreads) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "no threads" : "threads");
    gRefuse = refuse;
    Plug plug;
    IGraphicsHeadless g(plug, 300, 200);
    g.AttachControl(new IBitmapControl(0.f, 0.f, g.LoadBitmap((dir / "panel.png").c_str(), 1), kNoParameter));
    const std::vector<unsigned char> panelAlone = Frame(g);
    const IBitmap broken = g.LoadBitmap((dir / "broken.png").c_str(), 1);
    ASSERT_TRUE(broken.IsValid());
    EXPECT_EQ(broken.W(), 100);
    EXPECT_EQ(broken.H(), 50);
    g.AttachControl(new IBitmapControl(0.f, 0.f, broken, kNoParameter));
    EXPECT_EQ(Frame(g), panelAlone) << "what lies beneath shows";
    g.Resize(300, 200, 1.5f);
    Frame(g);  // and at another scale, drawn from the found image while nothing can be decoded
  }
}

TEST_F(ImageWork, ContextsOfTheProcessShareImagesAndDrawnCopies) {
  const size_t mappedBefore = MappedBytesInUse();
  Plug plugA, plugB;
  auto a = MakeContext(plugA, 1.f);
  const std::vector<unsigned char> alone = Frame(*a);
  const int started = gStarted.load();
  auto b = MakeContext(plugB, 1.f);
  EXPECT_EQ(gStarted.load(), started) << "the second context decodes nothing";
  auto imageOf = [](IGraphics& g) { return dynamic_cast<IBitmapBase&>(*g.GetControl(1)).GetBitmap().GetAPIBitmap(); };
  const APIBitmap* strip = imageOf(*a);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip, imageOf(*b));
  EXPECT_EQ(Frame(*b), alone);
  EXPECT_EQ(strip->DrawnCopies().size(), 1u) << "both draw from one copy";

  // Another context at another scale keeps its own copy beside it; neither drops the other's.
  Plug plugC;
  auto c = MakeContext(plugC, 1.5f);
  const std::vector<unsigned char> larger = Frame(*c);
  EXPECT_EQ(Frame(*a), alone);
  EXPECT_EQ(Frame(*c), larger);
  EXPECT_EQ(strip->DrawnCopies().size(), 2u);

  // The first context closes while the others stay: they draw as before, and the copy only it drew goes.
  a.reset();
  EXPECT_EQ(Frame(*b), alone);
  b.reset();
  EXPECT_EQ(strip->DrawnCopies().size(), 1u) << "the copy at scale 1 had no context left";
  EXPECT_EQ(Frame(*c), larger);
  c.reset();
  EXPECT_EQ(MappedBytesInUse(), mappedBefore) << "the last context took the images with it";
  // A context made afterwards decodes again.
  const int startedBeforeD = gStarted.load();
  Plug plugD;
  auto d = MakeContext(plugD, 1.f);
  EXPECT_EQ(gStarted.load(), startedBeforeD + 2);
  EXPECT_EQ(Frame(*d), alone);
}

TEST_F(ImageWork, ContextsOnSeveralThreadsAtOnceDrawWhatOneDrawsAlone) {
  struct Scales {
    float draw, screen;
  };
  const Scales scales[] = {{1.f, 1.f}, {1.5f, 1.f}, {0.67f, 1.f}, {1.f, 2.f}};
  std::vector<std::vector<unsigned char>> expected;
  for (const Scales& s : scales) {
    Plug plug;
    expected.push_back(Frame(*MakeContext(plug, s.draw, s.screen)));
  }
  // Eight threads, two per scale, each opening, drawing and closing its context a few times, all starting
  // together; the images are shared between them while any of them holds one.
  std::atomic<int> ready{0}, wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      const Scales& s = scales[t % 4];
      ++ready;
      while (ready.load() < 8) std::this_thread::yield();
      for (int round = 0; round < 4; ++round) {
        Plug plug;
        auto g = MakeContext(plug, s.draw, s.screen);
        for (int frame = 0; frame < 3; ++frame) wrong += Frame(*g) != expected[t % 4];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Decodings run a few at a time, so that the editor's thread and the host keep their cores, and the largest
// waiting image goes first, being the one that takes longest, whether it came to wait before or after the
// others.
TEST_F(ImageWork, DecodingsRunAFewAtATimeTheLargestWaitingFirst) {
  for (bool largeLast : {true, false}) {
    SCOPED_TRACE(largeLast ? "the large image waits last" : "the large image waits first");
    std::mutex mutex;
    std::vector<int> started;  // the sizes, in the order their decodings began
    int running = 0, most = 0;
    std::atomic<int> released{0};
    // A decoder that holds its slot until `held` blockers are released, and says when it began.
    auto image = [&](int side, int held) {
      auto api = std::make_unique<APIBitmap>(side, side, PixelBuffer(), 2);
      api->SetDecoder([&, side, held] {
        {
          std::lock_guard<std::mutex> lock(mutex);
          started.push_back(side);
          most = std::max(most, ++running);
        }
        while (released.load() < held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
          std::lock_guard<std::mutex> lock(mutex);
          --running;
        }
        return PixelBuffer(static_cast<size_t>(side) * side);
      });
      return api;
    };
    auto count = [&] {
      std::lock_guard<std::mutex> lock(mutex);
      return started.size();
    };
    std::vector<std::unique_ptr<APIBitmap>> images;
    // Five blockers of one size, each held until its turn and started once the one before has begun: more
    // than there are slots, so the last ones wait.
    for (int k = 1; k <= 5; ++k) {
      images.push_back(image(10, k));
      ASSERT_TRUE(images.back()->DecodeInBackground());
      for (int ms = 0; ms < 50 && count() < static_cast<size_t>(k); ++ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const size_t slots = count();
    EXPECT_GE(slots, 2u);
    EXPECT_LE(slots, 4u);
    // Then, a little apart, images smaller than the blockers and one larger.
    for (int side : largeLast ? std::vector<int>{3, 4, 50} : std::vector<int>{50, 3, 4}) {
      images.push_back(image(side, 0));
      ASSERT_TRUE(images.back()->DecodeInBackground());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(count(), slots) << "nothing more starts while every slot is taken";
    released = 1;  // one slot comes free
    while (count() < slots + 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
      std::lock_guard<std::mutex> lock(mutex);
      EXPECT_EQ(started[slots], 50) << "the largest waiting image first";
    }
    released = 5;
    for (auto& api : images) EXPECT_TRUE(api->HoldsPixels());
    EXPECT_LE(most, 4);
  }
}
