#pragma once
// The settings of a serial device (speed, format, modes) as they were before this
// program changed them, put back however the program ends.

class SavedLineSettings {
 public:
  // How long Restore waits at most for output still queued to leave the device.
  static constexpr int kDrainMs = 2000;

  SavedLineSettings() = default;
  // Restore(0): the owner that wants the queued output to leave first says so.
  ~SavedLineSettings() { Restore(0); }
  SavedLineSettings(const SavedLineSettings&) = delete;
  SavedLineSettings& operator=(const SavedLineSettings&) = delete;

  // Remembers the settings of the device open on fd, which must stay open until
  // Restore. From then on they are put back also at exit() and on a signal that
  // ends the program. 0 or an errno value.
  int Save(int fd);
  // The same for a device another layer opens and changes (QSerialPort): opens
  // path itself, before that layer does, and keeps it open until Restore.
  int SaveDevice(const char* path);
  bool Saved() const { return slot >= 0; }

  // Waits up to drainMs for the output still queued on the device to leave (it
  // would go out at the old speed otherwise), then puts the settings back and
  // forgets them. Harmless when nothing is saved.
  void Restore(int drainMs = kDrainMs);

 private:
  int slot = -1;
  int ownFd = -1;  // opened by SaveDevice
};
