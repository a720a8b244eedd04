#include "plotting/heldelements.h"

#include <gtest/gtest.h>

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

// Random elements, some empty, with points anywhere in 32 bits and pens in a byte;
// each element's calls as Calls writes them.
std::vector<std::string> Fill(HeldElements& held, unsigned seed) {
  std::mt19937 gen(seed);
  const int32_t extremes[] = {INT32_MIN, INT32_MAX, 0, -1, 63, 64, -64, -65};
  std::vector<std::string> want;
  for (int e = 0; e < 500; ++e) {
    Calls c;
    const int n = static_cast<int>(gen() % 6);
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

TEST(HeldElements, ReplaysEachElementAsItWasTaken) {
  HeldElements held(std::size_t{1} << 20);
  const std::vector<std::string> want = Fill(held, 3);
  ASSERT_FALSE(held.Overflowed());
  EXPECT_EQ(held.Elements(), want.size());
  HeldElements::Cursor cursor(held);
  for (std::size_t e = 0; e < want.size(); ++e) {
    SCOPED_TRACE(e);
    // Every other element is replayed twice, every third not at all: the next
    // element comes out the same either way.
    if (e % 3 == 2) {
      ASSERT_EQ(cursor.Next(), e + 1 < want.size());
      continue;
    }
    Calls once, again;
    cursor.Replay(once);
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

}  // namespace
