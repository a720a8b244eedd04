#include "plotting/heldelements.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes down the calls of each element as text.
struct Calls {
  std::string text;
  void Move(int32_t x, int32_t y) { text += "M" + std::to_string(x) + "," + std::to_string(y) + " "; }
  void Draw(int32_t x, int32_t y) { text += "D" + std::to_string(x) + "," + std::to_string(y) + " "; }
  void Pen(int pen) { text += "P" + std::to_string(pen) + " "; }
};

// Random elements, some empty, with points anywhere in 32 bits and pens in a byte,
// and one long element (an instruction of thousands of points) among them; each
// element's calls as Calls writes them.
std::vector<std::string> Fill(HeldElements& held, unsigned seed) {
  std::mt19937 gen(seed);
  const int32_t extremes[] = {INT32_MIN, INT32_MAX, 0, -1, 63, 64, -64, -65};
  std::vector<std::string> want;
  for (int e = 0; e < 500; ++e) {
    Calls c;
    const int n = e == 250 ? 5000 : static_cast<int>(gen() % 6);
    for (int k = 0; k < n; ++k) {
      const auto value = [&]() -> int32_t {
        if (gen() % 5 == 0) return extremes[gen() % 8];
        return static_cast<int32_t>(gen() % 20001) - 10000;
      };
      const int32_t x = value(), y = value();
      switch (gen() % 3) {
        case 0:
          held.Move(x, y);
          c.Move(x, y);
          break;
        case 1:
          held.Draw(x, y);
          c.Draw(x, y);
          break;
        default: {
          const int pen = static_cast<int>(gen() % 256) - 128;
          held.Pen(pen);
          c.Pen(pen);
        }
      }
    }
    held.EndElement();
    want.push_back(c.text);
  }
  return want;
}

// In one block, or spilled in blocks so short that most points and every long
// element cross from one to the next.
TEST(HeldElements, ReplaysEachElementAsItWasTaken) {
  for (std::size_t block : {HeldElements::kBlockBytes, std::size_t{64}, std::size_t{1}}) {
    SCOPED_TRACE(block);
    HeldElements held(std::size_t{1} << 20, block);
    const std::vector<std::string> want = Fill(held, 3);
    ASSERT_FALSE(held.Overflowed());
    EXPECT_EQ(held.Elements(), want.size());
    EXPECT_EQ(held.Spilled() > 0, block != HeldElements::kBlockBytes);
    EXPECT_LE(held.Capacity(), std::max<std::size_t>(block, 42));
    HeldElements::Cursor cursor(held);
    for (std::size_t e = 0; e < want.size(); ++e) {
      SCOPED_TRACE(e);
      // Every other element is replayed twice, every third not at all, every
      // fifth in parts: the next element comes out the same either way.
      if (e % 3 == 2) {
        ASSERT_EQ(cursor.Next(), e + 1 < want.size());
        continue;
      }
      Calls once, again;
      if (e % 5 == 0) {
        int calls = 0;
        while (!cursor.ReplayPart(once, [&calls] { return ++calls % 7 == 0; })) {
        }
      } else {
        cursor.Replay(once);
      }
      EXPECT_EQ(once.text, want[e]);
      if (e % 2) {
        cursor.Replay(again);
        EXPECT_EQ(again.text, want[e]);
      }
      ASSERT_EQ(cursor.Next(), e + 1 < want.size());
    }
    Calls past;
    cursor.Replay(past);
    EXPECT_EQ(past.text, "");
    EXPECT_FALSE(cursor.Next());
    EXPECT_EQ(cursor.Error(), 0);
  }
}

TEST(HeldElements, PastItsBoundItLetsGoOfEverything) {
  HeldElements held(4096);
  Fill(held, 5);
  EXPECT_TRUE(held.Overflowed());
  EXPECT_EQ(held.Bytes(), 0u);
  EXPECT_EQ(held.Capacity(), 0u);
  EXPECT_EQ(held.Elements(), 0u);
  HeldElements roomy(std::size_t{1} << 20);
  Fill(roomy, 5);
  EXPECT_LE(roomy.Capacity(), std::size_t{1} << 20);
  EXPECT_GE(roomy.Capacity(), roomy.Bytes());
}

// Spills that cannot be made, written or read back.
int NoSpill() {
  errno = ENOSPC;
  return -1;
}
int ReadOnlySpill() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }
int pipeEnd = -1;
// A pipe takes the few kilobytes written but cannot be read at an offset.
int PipeSpill() {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  pipeEnd = ends[0];
  return ends[1];
}

TEST(HeldElements, ASpillThatCannotBeMadeOrWrittenLetsGoOfEverything) {
  for (HeldElements::OpenSpill open : {NoSpill, ReadOnlySpill}) {
    HeldElements held(std::size_t{1} << 20, 64, open);
    Fill(held, 7);
    EXPECT_TRUE(held.Overflowed());
    EXPECT_EQ(held.Bytes(), 0u);
    EXPECT_EQ(held.Capacity(), 0u);
    HeldElements::Cursor cursor(held);
    Calls none;
    cursor.Replay(none);
    EXPECT_EQ(none.text, "");
    EXPECT_FALSE(cursor.Next());
  }
}

TEST(HeldElements, ASpillThatCannotBeReadBackEndsTheReplayWithItsError) {
  {
    HeldElements held(std::size_t{1} << 20, 64, PipeSpill);
    for (int i = 0; i < 100; ++i) {
      held.Draw(i, i);
      held.EndElement();
    }
    ASSERT_FALSE(held.Overflowed());
    ASSERT_GT(held.Spilled(), 0u);
    HeldElements::Cursor cursor(held);
    Calls calls;
    cursor.Replay(calls);
    EXPECT_EQ(calls.text, "");
    EXPECT_FALSE(cursor.Next());
    EXPECT_EQ(cursor.Error(), ESPIPE);
  }
  close(pipeEnd);
}

}  // namespace
