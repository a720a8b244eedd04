#include "plotline/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console_text.h"

int CheckInput(const char* name, FileId* id) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  int error = fstat(fd, &st) == 0 ? 0 : errno;
  close(fd);
  if (error) return error;
  if (id) *id = {st.st_dev, st.st_ino};
  return S_ISDIR(st.st_mode) ? EISDIR : 0;
}

void ReportInput(const char* name, int error) {
  std::string text =
      std::string("Ошибка открытия файла `") + name + "': " + std::strerror(error) + "\n";
  PutText(text.c_str(), stderr);
}
