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
  fuzz::CheckResaves(saved, sheet, first, second, third);
  return 0;
}
