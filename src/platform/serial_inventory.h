#pragma once
// The serial devices of the machine, who holds one, and what a user can do about a
// device that does not open: the texts plotline and plotdesk show.

#include <string>
#include <vector>

// Where the system shows its devices, processes and locks; a test points these
// at a tree of its own.
struct SystemDirs {
  std::string dev = "/dev";
  std::string sys = "/sys";
  std::string proc = "/proc";
  // Where programs put UUCP-style lock files (LCK..ttyUSB0), QSerialPort among them.
  std::vector<std::string> locks = {"/var/lock", "/run/lock", "/tmp"};
};

struct SerialDeviceName {
  std::string path;               // /dev/ttyUSB0
  std::vector<std::string> byId;  // its names in /dev/serial/by-id
};

// /dev/ttyS* whose UART answers (its type in /sys is not "unknown"), /dev/ttyUSB*
// and /dev/ttyACM*, in that order and by number.
std::vector<SerialDeviceName> ListSerialDevices(const SystemDirs& dirs = {});

// What a user may choose as a port's device: the serial devices, then the
// devices that CM6470_COM1 to CM6470_COM8 name and the list lacks (plotsim's
// pseudo-terminals, a link of one's own).
std::vector<SerialDeviceName> PortChoices(const SystemDirs& dirs = {});

struct DeviceHolder {
  int pid;
  std::string name;  // the process's command name, "?" when it cannot be read
};

// The other processes that hold path: its lock (flock, as plotline and plotdesk
// take it), a lock file, or an open descriptor where /proc shows it.
std::vector<DeviceHolder> DeviceHolders(const std::string& path, const SystemDirs& dirs = {});

// What the user can do about a device that did not open with err (an errno
// value, or kControllingTerminal): lines that each begin with two blanks and end
// with a line feed, or nothing when there is no advice. com (1 to 9) names the
// port in the examples.
std::string OpenAdvice(const std::string& path, int err, int com, const SystemDirs& dirs = {});

// COMn (1 to 9) as the CM6470_COM<n> rule has it now.
struct ComPortNow {
  std::string device;         // empty when the rule has none (COM9)
  bool fromVariable = false;  // CM6470_COM<n> names it
  std::string state;          // "можно открыть", or why not, or who holds it
};
// Tells it without opening the device (opening one may reset what is attached).
// chosen: the device a user picked for the port (ComDevicePath).
ComPortNow DescribeComPort(int com, const SystemDirs& dirs = {}, const std::string& chosen = "");

// What plotline and plotdesk show after "COMn (device): ": the system's reason for
// err (SerialErrorText), then OpenAdvice on lines of its own, with no line feed
// at the end.
std::string OpenFailureText(const std::string& path, int err, int com, const SystemDirs& dirs = {});

// plotline -L: the serial devices, then COM1 to COM9 with the device each is under
// the CM6470_COM<n> rule, whether it can be opened now and who holds it. Opens
// no device (opening one may reset what is attached to it).
std::string SerialListing(const SystemDirs& dirs = {});
