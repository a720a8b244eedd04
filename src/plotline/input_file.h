#pragma once
// The drawing file, checked before any output is made.

#include <memory>
#include <string>

#include "platform/file_id.h"
#include "plotting/drawingkind.h"
#include "plotting/outputjob.h"
#include "plotline/driverstate.h"

// Answers 0 when the drawing can be read, else the errno of the failure (a
// directory opens, but reads as nothing: EISDIR). Fills `id` when given.
int CheckInput(const char* name, FileId* id = nullptr);

// Writes "what `name': reason" on the error stream, the name as ShownName shows it.
void ReportFile(const char* what, const char* name, int error);
// Writes "Ошибка открытия файла `name': reason" on the error stream.
void ReportInput(const char* name, int error);
// Writes "Ошибка чтения файла `name': reason" on the error stream.
void ReportRead(const char* name, int error);

class SpooledInput;
// True when the drawing opened (and spooled, if it had to be) as `input` can be
// used; else reports why under `name` and answers false.
bool InputReady(const SpooledInput& input, const char* name);

// The kind of the drawing named `name` (the name the user gave) whose bytes
// `path` opens; an Unknown kind is told on the error stream unless quiet.
DrawingKind InputKind(const char* name, const char* path, bool quiet);

// What the output of state's file is made with: its paper, kind, placement, the
// resume line, -O and -T, the motion model and the line's real speed.
OutputSettings SettingsOf(const DriverState& state);

// The job's drawing, of the kind found for it, placed on its paper. What an SVG
// drawing does not draw as its document has it is told on the error stream
// under `name`, once a run.
Drawing& OpenInput(OutputJob& job, const char* name);

// How the reading of a drawing ended, kept past the drawing's life.
struct DrawingEnd {
  int readError = 0;    // the file could not be read to its end: an errno value
  std::string failure;  // an SVG document that could not be read: where and why
};
DrawingEnd EndOf(const Drawing& drawing);
// Reports under `name` a drawing that was not read to its end; true when it was not.
bool ReportEnd(const char* name, const DrawingEnd& end);
