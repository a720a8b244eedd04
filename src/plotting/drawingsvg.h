#pragma once
// An SVG drawing: read whole when it is made, then replayed one polyline per element.

#include <cstdio>
#include <string>
#include <vector>

#include "plotting/drawings.h"
#include "plotting/placement.h"
#include "svg/svgcontent.h"
#include "svg/svgpens.h"
#include "svg/svgreader.h"

// The document in the file from its start (its bytes, inflated when it is
// gzip-compressed); `readError` gets the errno of a failed read, else 0.
// goOn is asked while the document is read (svgreader.h).
SvgContent LoadSvg(std::FILE* file, int& readError, const SvgGoOn& goOn = {});

class DrawingSVG : public Drawing {
 public:
  explicit DrawingSVG(const char* name);
  // Takes over a file opened by the caller; goOn is asked whenever the document
  // is read from it, and can give the reading up.
  explicit DrawingSVG(std::FILE* opened, SvgGoOn goOn = {});
  // A drawing already read.
  explicit DrawingSVG(SvgContent read);

  int Rewind() override;
  DrawingSVG& operator>>(Plotter& p) override;
  int operator++() override;
  double Share() const override {
    return content.lines.empty() ? 1 : double(current) / double(content.lines.size());
  }
  // Places the page again on the new paper, as Place last said.
  DrawingSVG& operator<<(const Paper& paper) override;

  // Centre: the page's centre on the sheet's; Corner: the page's lower-left
  // corner on the working zone's; Fit: what is drawn fitted into the working
  // zone. Until it is placed the page's lower-left corner is at (0, 0).
  void Place(Placement mode, const Paper& paper);
  // Gives the polylines the pens the choice says, and leaves out what it leaves
  // out (svgpens.h); before Place, which measures what is drawn. Another choice
  // later reads the document again, from the file when there is one.
  void UsePens(const SvgPenChoice& choice);

  // Why the document was not read (empty when it was), and its line in the file
  // (0 when none applies). A document that was not read draws nothing.
  bool Failed() const { return content.Failed(); }
  const SvgNote& Failure() const { return content.failure; }
  long FailureLine() const { return content.failureLine; }
  // What was not drawn as the document has it.
  const std::vector<SvgNote>& Notices() const { return content.notices; }
  const SvgContent& Content() const { return content; }

 private:
  void Measure();
  Coord OnSheet(const SvgPoint& p) const;

  SvgContent content;
  SvgGoOn goOn;
  SvgPenChoice pens;  // the choice the content has
  SvgContent asRead;  // without a file: the content before any choice
  std::size_t current = 0;
  bool placed = false;
  Placement mode = Placement::Centre;
  Coord centre;  // Centre: the sheet's centre
  Layout layout;  // Corner and Fit, in 1/40 mm of the page, y up
};
