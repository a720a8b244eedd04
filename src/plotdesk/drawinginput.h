#pragma once
// Drawing files as the replay worker reads them. An input that can be read only
// once (a pipe, a FIFO, a device such as /dev/zero) is first spooled, and the
// spool, like the open of a FIFO without its writer, gives up at the worker's
// stop. The drawing then reads its file through a stream whose reads end at the
// stop too, so that every loop over it ends, and that counts the position for
// the progress.

#include <QString>
#include <memory>

#include "plotdesk/replayworker.h"
#include "plotting/drawingkind.h"

class Drawing;
struct Coord;

// A drawing opened for the worker, or the errno value that kept it closed.
struct OpenedDrawing {
  std::unique_ptr<Drawing> drawing;
  int error = 0;
  bool readFailed = false;  // the error came while spooling, not at the open
  DrawingKind kind = DrawingKind::HPGL;  // what its name and first bytes say
};

// Once its file is read, an SVG document's reading counts its progress in this
// many steps (the worker's total), and gives up at the worker's stop.
constexpr long long kSvgReadSteps = 1000;

// The file as the kind its name and its first bytes say (DrawingKindOf), an HPGL
// drawing with its (0, 0) on `center`. Its element loops end once the worker's stop is set.
OpenedDrawing OpenDrawing(const QString& name, const Coord& center,
                          std::shared_ptr<ReplayWorker::Control> control);
