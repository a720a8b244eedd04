#pragma once
// The drawing file, checked before any output is made.

#include "platform/file_id.h"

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
