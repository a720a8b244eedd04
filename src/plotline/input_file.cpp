/*
 * Checks that a drawing file can be opened and words failures for the error stream. CheckInput
 * answers an errno value that ReportInput can print, while InputReady takes the error and the
 * failed step from a SpooledInput. The reports share the layout of ReportFile.
 */
#include "plotline/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console_text.h"
#include "platform/spooled_input.h"

int CheckInput(const char* name, FileId* id) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  // errno is taken before close, which may change it.
  int error = fstat(fd, &st) == 0 ? 0 : errno;
  close(fd);
  if (error) return error;
  if (id) *id = {st.st_dev, st.st_ino};
  return S_ISDIR(st.st_mode) ? EISDIR : 0;
}

void ReportFile(const char* what, const char* name, int error) {
  PutNamed(std::string(what) + " `", name, std::string("': ") + std::strerror(error) + "\n",
           stderr);
}

void ReportInput(const char* name, int error) { ReportFile("Ошибка открытия файла", name, error); }

void ReportRead(const char* name, int error) { ReportFile("Ошибка чтения файла", name, error); }

bool InputReady(const SpooledInput& input, const char* name) {
  if (!input.Error()) return true;
  if (input.FailedStep() == SpooledInput::Step::Open)
    ReportInput(name, input.Error());
  else
    ReportRead(name, input.Error());
  return false;
}
