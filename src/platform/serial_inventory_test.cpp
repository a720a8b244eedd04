/*
 * Runs device listing, holder lookup, open advice and port choices against a made-up system tree,
 * so the results do not depend on the machine's own serial ports. Each test builds its own tree,
 * fills it with plain files and links, and passes its directories to the call under test. Expected
 * paths are built from the same root. The last test also goes through the process environment,
 * which the tests share, so it has to clear its variables again.
 */
#include "platform/serial_inventory.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A machine of our own making: /dev, /sys, /proc and a lock directory in a
// temporary directory.
class FakeSystem {
 public:
  FakeSystem() {
    // mkdtemp() replaces the X's inside tmpl itself, hence a modifiable string. canonical() then
    // resolves links in the temporary directory's own path, so that expected paths built from root
    // have no link in their prefix.
    std::string tmpl = fs::temp_directory_path() / "cm6470-sys-XXXXXX";
    root = fs::canonical(mkdtemp(tmpl.data()));
    dirs.dev = root / "dev";
    dirs.sys = root / "sys";
    dirs.proc = root / "proc";
    dirs.locks = {root / "lock"};
    for (const std::string& d :
         {dirs.dev + "/serial/by-id", dirs.sys + "/class/tty", dirs.proc, dirs.locks[0]})
      fs::create_directories(d);
  }
  ~FakeSystem() {
    // With an error_code, remove_all() reports a failure without throwing from the destructor. It
    // removes links rather than following them, so a planted link to /dev/null costs only the
    // link.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // An empty regular file stands in for the device node. Without uartType no /sys entry is made,
  // which differs from a type of "0".
  std::string Device(const std::string& name, const char* uartType = nullptr) {
    Write(dirs.dev + "/" + name, "");
    if (uartType) {
      fs::create_directories(dirs.sys + "/class/tty/" + name);
      Write(dirs.sys + "/class/tty/" + name + "/type", std::string(uartType) + "\n");
    }
    return dirs.dev + "/" + name;
  }
  // May be called again for the same pid: the existing directories are kept and comm is
  // overwritten, which renames the process but leaves its fd links alone.
  void Process(int pid, const std::string& name) {
    fs::create_directories(dirs.proc + "/" + std::to_string(pid) + "/fd");
    Write(dirs.proc + "/" + std::to_string(pid) + "/comm", name + "\n");
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next call reads it. The parent directory must exist already; a failed open goes
  // unreported.
  void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  fs::path root;
  SystemDirs dirs;
};

TEST(SerialInventory, ListsTheDevicesThatAnswerWithTheirIds) {
  FakeSystem sys;
  sys.Device("ttyS0", "4");
  sys.Device("ttyS1", "0");  // no UART behind it
  sys.Device("ttyS10", "4");
  sys.Device("ttyS2");  // nothing in /sys: cannot tell, not shown
  sys.Device("ttyUSB10");
  sys.Device("ttyUSB2");
  sys.Device("ttyACM0");
  sys.Device("ttyUSBx");
  sys.Device("tty5");
  // The target is relative to the link's own directory: from dev/serial/by-id, two levels up is
  // dev.
  fs::create_symlink("../../ttyUSB2", sys.dirs.dev + "/serial/by-id/usb-FTDI_FT232R-if00-port0");
  std::vector<SerialDeviceName> devices = ListSerialDevices(sys.dirs);
  std::vector<std::string> paths;
  // Cuts the temporary prefix but keeps the slash, leaving names such as "/ttyS0".
  for (const SerialDeviceName& d : devices) paths.push_back(d.path.substr(sys.dirs.dev.size()));
  // Numbers must sort by value, so ttyUSB2 comes before ttyUSB10, and the kinds come as ttyS,
  // ttyUSB, ttyACM. ttyUSBx and tty5 must be left out.
  EXPECT_EQ(paths,
            (std::vector<std::string>{"/ttyS0", "/ttyS10", "/ttyUSB2", "/ttyUSB10", "/ttyACM0"}));
  // Index 2 is ttyUSB2, the link's target, and index 3 is ttyUSB10, which has no link. The
  // assertion stops the test before byId[0] is read from an empty list.
  ASSERT_EQ(devices[2].byId.size(), 1u);
  EXPECT_EQ(devices[2].byId[0], sys.dirs.dev + "/serial/by-id/usb-FTDI_FT232R-if00-port0");
  EXPECT_TRUE(devices[3].byId.empty());
}

TEST(SerialInventory, FindsHoldersByLockByLockFileAndByOpenDescriptor) {
  FakeSystem sys;
  std::string flocked = sys.Device("ttyUSB0");
  std::string lockFiled = sys.Device("ttyUSB1");
  std::string opened = sys.Device("ttyACM0");
  std::string free = sys.Device("ttyACM1");
  sys.Process(812, "ModemManager");
  sys.Process(901, "brltty");
  sys.Process(1500, "minicom");
  struct stat st;
  ASSERT_EQ(stat(flocked.c_str(), &st), 0);
  char line[160];
  // Device numbers are in hexadecimal, the inode in decimal. Only the second line should yield a
  // holder: pid 77 has a lock on another file, and "->" marks 901 as still waiting for the lock.
  std::snprintf(line, sizeof line,
                "1: POSIX  ADVISORY  WRITE 77 00:00:1 0 EOF\n"
                "2: FLOCK  ADVISORY  WRITE 1500 %02x:%02x:%lu 0 EOF\n"
                "2: -> FLOCK  ADVISORY  WRITE 901 %02x:%02x:%lu 0 EOF\n",
                major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino),
                major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino));
  sys.Write(sys.dirs.proc + "/locks", line);
  sys.Write(sys.dirs.locks[0] + "/LCK..ttyUSB1", "       901\nbrltty\nhost\n");
  // Links under fd show what a process has open. Descriptor 0 points elsewhere and must not turn
  // 812 into a holder of anything else.
  fs::create_symlink(opened, sys.dirs.proc + "/812/fd/7");
  fs::create_symlink("/dev/null", sys.dirs.proc + "/812/fd/0");

  struct Case {
    std::string device;
    int pid;
    const char* name;
  } cases[] = {
      {flocked, 1500, "minicom"}, {lockFiled, 901, "brltty"}, {opened, 812, "ModemManager"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    std::vector<DeviceHolder> holders = DeviceHolders(c.device, sys.dirs);
    // Exactly one holder also proves that the waiting process and the unrelated lock were not
    // counted.
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, c.pid);
    EXPECT_EQ(holders[0].name, c.name);
  }
  EXPECT_TRUE(DeviceHolders(free, sys.dirs).empty());

  // A busy device is told with its holder and, for the known culprits, what to do.
  std::string advice = OpenAdvice(opened, EBUSY, 2, sys.dirs);
  // Compares the first line with its newline. If there were no newline, npos + 1 would wrap to 0
  // and the empty string would fail the comparison.
  EXPECT_EQ(advice.substr(0, advice.find('\n') + 1),
            "  Устройство занято: его держит процесс 812 (ModemManager).\n");
  EXPECT_NE(advice.find("sudo systemctl stop ModemManager"), std::string::npos) << advice;
  advice = OpenAdvice(lockFiled, EBUSY, 2, sys.dirs);
  EXPECT_NE(advice.find("процесс 901 (brltty)"), std::string::npos) << advice;
  EXPECT_NE(advice.find("sudo apt remove brltty"), std::string::npos) << advice;
  // Holding nothing we can see, a running culprit is still named.
  advice = OpenAdvice(free, EBUSY, 2, sys.dirs);
  EXPECT_NE(advice.find("не видно; запущен ModemManager (процесс 812)"), std::string::npos)
      << advice;
  // Any process may give itself a name that would drive the terminal.
  sys.Process(1500, "mini\x1b]0;x\x07");
  // The lock line still names 1500, so only the name has changed. Its ESC and BEL bytes must come
  // out as the visible text \x1b and \x07.
  advice = OpenAdvice(flocked, EBUSY, 2, sys.dirs);
  EXPECT_NE(advice.find("процесс 1500 (mini\\x1b]0;x\\x07)"), std::string::npos) << advice;
}

TEST(SerialInventory, AMissingDeviceIsToldWithTheDevicesThereAre) {
  FakeSystem sys;
  std::string missing = sys.dirs.dev + "/ttyS1";
  EXPECT_EQ(OpenAdvice(missing, ENOENT, 2, sys.dirs),
            "  Последовательных устройств здесь нет: подключён ли адаптер?\n");
  sys.Device("ttyS0", "4");
  std::string usb = sys.Device("ttyUSB0");
  fs::create_symlink("../../ttyUSB0", sys.dirs.dev + "/serial/by-id/usb-Prolific-port0");
  // The third argument, 3, comes back as CM6470_COM3. The example picks the USB adapter although
  // ttyS0 is listed first, and a link is shown by its last path component only.
  EXPECT_EQ(OpenAdvice(missing, ENOENT, 3, sys.dirs),
            "  Последовательные устройства здесь: " + sys.dirs.dev + "/ttyS0, " + usb +
                " (usb-Prolific-port0).\n  Укажите нужное, например: CM6470_COM3=" + usb +
                " (все порты: plotline -L).\n");
  // Devices exist at this point, so the empty advice is due to the error code alone.
  EXPECT_EQ(OpenAdvice(missing, EINVAL, 3, sys.dirs), "");
}

}  // namespace

// The devices a port may be given: the listed ones, then what CM6470_COM<n> names
// beyond them, once each, also when a variable names a listed device by a link.
TEST(SerialInventory, PortChoicesAddTheDevicesTheVariablesName) {
  FakeSystem sys;
  const std::string usb = sys.Device("ttyUSB0");
  const std::string pty = sys.Device("pts-7");
  // COM1 will reach the listed adapter through this link, so it must add no second entry.
  fs::create_symlink(usb, sys.dirs.dev + "/plotter");
  setenv("CM6470_COM1", (sys.dirs.dev + "/plotter").c_str(), 1);
  // Two variables name the same unlisted device, which must appear once; the empty COM5 must add
  // nothing.
  setenv("CM6470_COM3", pty.c_str(), 1);
  setenv("CM6470_COM4", pty.c_str(), 1);
  setenv("CM6470_COM5", "", 1);
  std::vector<SerialDeviceName> choices = PortChoices(sys.dirs);
  // Cleared before the checks, so that later tests in this process do not see them, whatever the
  // outcome here.
  for (const char* v : {"CM6470_COM1", "CM6470_COM3", "CM6470_COM4", "CM6470_COM5"}) unsetenv(v);
  std::vector<std::string> paths;
  for (const SerialDeviceName& d : choices) paths.push_back(d.path);
  EXPECT_EQ(paths, (std::vector<std::string>{usb, pty}));
}
