// Arbitrary bytes as a .647 file, read with Drawing6470 and saved again through
// Plotter6470 and FileStream6470. The last byte of the input also picks the sheet.
//
// Properties: the drawing ends, one element per byte at most; what is saved is a
// valid CM-6470 command stream within the plotter's reach; reading that back and
// saving it again gives a valid stream as well, and on a sheet whose edges lie on
// whole steps a further round trip changes nothing.
#include "fuzz_support.h"
#include "plotting/drawings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::MemFile input, first, second, third;
  const fuzz::Sheet& sheet = fuzz::PickSheet(size ? data[size - 1] : 0);
  input.Put(data, size);
  std::string saved;
  {
    Drawing6470 drawing(input.Path());
    saved = fuzz::Save(drawing, sheet, first, size + 1);
  }
  fuzz::Check647(saved);
  std::string again = fuzz::Resave647(saved, sheet, first, second);
  fuzz::Check647(again);
  if (sheet.whole_steps) {
    std::string third_pass = fuzz::Resave647(again, sheet, second, third);
    FUZZ_CHECK(third_pass == again, "a saved .647 file changes when saved again:\n%s\n%s",
               again.c_str(), third_pass.c_str());
  }
  return 0;
}
