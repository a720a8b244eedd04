/*
 * Works out which serial devices the machine has, which processes hold one, and what to tell a
 * user whose port does not open. ListSerialDevices and DeviceHolders gather the facts from
 * directory entries, /sys, /proc and lock files below the given SystemDirs. The advice functions
 * and PortState turn those facts into translated text, and OpenAdvice, OpenFailureText,
 * DescribeComPort and SerialListing are the ways in to that text. No state is kept between calls,
 * so an answer holds only for the moment it was read: a process or device may be gone before the
 * text is shown.
 */
#include "platform/serial_inventory.h"

#include <dirent.h>
#include <errno.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/serial_device.h"

namespace {

// A directory that cannot be opened gives the same empty list as an empty one, so callers need no
// error path. Names come in readdir's order; a caller that needs a fixed order sorts them.
// Skipping names with a leading dot also drops "." and "..".
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  return names;
}

// A file that is missing, unreadable or empty gives "", which callers take as "not known".
std::string FirstLine(const std::string& path) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  return line;
}

// Resolves symbolic links so that two names of one device compare equal. A path that does not
// resolve comes back unchanged, which still allows a comparison by text.
std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// The empty string is refused, so a bare "ttyUSB" does not count as a numbered device.
bool AllDigits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

// The number after prefix in name ("ttyUSB12" -> 12), or -1.
long NumberAfter(const std::string& name, const char* prefix) {
  // A name shorter than the prefix already fails the comparison, so name.c_str() + n never points
  // past the end. With the prefix "ttyS", "ttyS4" gives 4, while "ttySAC0" leaves "AC0" and gives
  // -1.
  size_t n = std::strlen(prefix);
  if (name.compare(0, n, prefix) != 0 || !AllDigits(name.c_str() + n)) return -1;
  return std::strtol(name.c_str() + n, nullptr, 10);
}

// The process may have ended since its number was found; its comm file is then gone and the name
// becomes "?".
std::string ProcessName(int pid, const SystemDirs& dirs) {
  std::string name = FirstLine(dirs.proc + "/" + std::to_string(pid) + "/comm");
  return name.empty() ? "?" : name;
}

// The test for a positive number rejects the 0 that atoi returns for a missing lock file or for
// text without a number. The stat rejects a lock file left behind by a process that has ended.
bool ProcessExists(int pid, const SystemDirs& dirs) {
  struct stat st;
  return pid > 0 && stat((dirs.proc + "/" + std::to_string(pid)).c_str(), &st) == 0;
}

std::vector<int> Processes(const SystemDirs& dirs) {
  std::vector<int> pids;
  for (const std::string& e : Entries(dirs.proc)) {
    if (AllDigits(e.c_str())) pids.push_back(std::atoi(e.c_str()));
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

// Holders of a flock on the device, from /proc/locks:
// "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF", "->" before a waiter's type.
void LockHolders(const struct stat& st, const SystemDirs& dirs, std::vector<int>& pids) {
  char id[64];
  // The lock is on the device node's inode, so this takes st_dev, the file system the node lies
  // on, and not st_rdev, the device it stands for. Major and minor are in hex and the inode in
  // decimal: 0, 5 and 87 give "00:05:87".
  std::snprintf(id, sizeof id, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks(dirs.proc + "/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // A waiter does not hold the lock. Its extra "->" would also shift the fields by one, so that
    // w[4] would no longer be the process number.
    if (w.size() > 1 && w[1] == "->") continue;
    if (w.size() >= 6 && w[1] == "FLOCK" && w[5] == id) pids.push_back(std::atoi(w[4].c_str()));
  }
}

// The process a UUCP-style lock file names: its number in text, as QSerialPort,
// minicom and the like write it (QLockFile adds the program and host after it).
void LockFileHolders(const std::string& device, const SystemDirs& dirs, std::vector<int>& pids) {
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept. "/dev/ttyUSB0"
  // leads to "LCK..ttyUSB0".
  std::string base = device.substr(device.rfind('/') + 1);
  for (const std::string& dir : dirs.locks) {
    std::string text = FirstLine(dir + "/LCK.." + base);
    int pid = std::atoi(text.c_str());
    if (ProcessExists(pid, dirs)) pids.push_back(pid);
  }
}

// Processes whose open descriptors /proc lets us see (our own user's, or all as root).
void OpenHolders(const std::string& device, const SystemDirs& dirs, std::vector<int>& pids) {
  // A process whose fd directory may not be read yields no entries and is passed over without a
  // sign. An empty result therefore does not prove that the device is free.
  for (int pid : Processes(dirs)) {
    std::string fds = dirs.proc + "/" + std::to_string(pid) + "/fd";
    for (const std::string& fd : Entries(fds)) {
      char target[PATH_MAX];
      // readlink writes no terminating zero; one byte is kept back for it.
      ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = 0;
      // The link text holds the resolved path, so device must have been through Canonical; a by-id
      // name would not match here.
      if (device == target) {
        pids.push_back(pid);
        // One descriptor is enough: a process that has the device open twice is added once.
        break;
      }
    }
  }
}

std::string HolderList(const std::vector<DeviceHolder>& holders) {
  std::string text;
  for (const DeviceHolder& h : holders) {
    if (!text.empty()) text += ", ";
    // Any process may name itself, escape sequences and all.
    text += TrFormat("процесс %d (%s)", h.pid, ShownName(h.name).c_str());
  }
  return text;
}

// Programs known to take serial devices that are no modems or Braille displays.
struct Culprit {
  // Compared whole with the name in comm, which Linux cuts to 15 characters; a longer entry here
  // would not match.
  const char* name;
  bool takesAnyDevice;  // worth naming when it runs, even when it is not seen holding
  // Kept untranslated and passed through Tr when used. Each text begins with two blanks and ends
  // with a line feed, as OpenAdvice promises and OpenFailureText relies on.
  const char* advice;
};
constexpr Culprit kCulprits[] = {
    {"ModemManager", true,
     N_("  ModemManager пробует последовательные устройства как модемы: "
     "sudo systemctl stop ModemManager (и sudo systemctl disable ModemManager, "
        "чтобы так не было впредь).\n")},
    {"brltty", true,
     N_("  brltty (дисплеи Брайля) забирает себе USB-адаптеры: если дисплея Брайля нет, "
        "sudo apt remove brltty.\n")},
    {"plotline", false, N_("  Это другое черчение: дождитесь его конца или прервите его.\n")},
    {"plotdesk", false, N_("  Это другое черчение: дождитесь его конца или прервите его.\n")},
};

// The result points into the static table, so it stays valid; null means the program is not a
// known one.
const Culprit* CulpritNamed(const std::string& name) {
  for (const Culprit& c : kCulprits) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// Tries the surest answer first: holders actually seen, then known programs that merely run, then
// a command with which the user can find out.
std::string BusyAdvice(const std::string& path, const SystemDirs& dirs) {
  std::vector<DeviceHolder> holders = DeviceHolders(path, dirs);
  std::string text;
  if (!holders.empty()) {
    text = TrFormat("  Устройство занято: его держит %s.\n", HolderList(holders).c_str());
    for (const DeviceHolder& h : holders) {
      if (const Culprit* c = CulpritNamed(h.name)) text += Tr(c->advice);
    }
    return text;
  }
  // Another user's process shows no descriptors; the usual culprits show their names.
  for (int pid : Processes(dirs)) {
    const Culprit* c = CulpritNamed(ProcessName(pid, dirs));
    // Only programs that take devices unasked are named on suspicion. A running plotline may be
    // drawing on another port, so it is named only when seen holding this one.
    if (c && c->takesAnyDevice) {
      text += TrFormat("  Кто держит устройство, не видно; запущен %s (процесс %d).\n", c->name,
                       pid) +
              Tr(c->advice);
    }
  }
  if (text.empty())
    text = TrFormat("  Кто держит устройство, не видно: sudo fuser -v %s покажет.\n",
                    ShownName(path).c_str());
  return text;
}

bool InGroup(gid_t gid) {
  // getgroups need not include the effective group, so that one is tested by itself.
  if (getegid() == gid) return true;
  gid_t groups[NGROUPS_MAX];
  int n = getgroups(NGROUPS_MAX, groups);
  // getgroups answers -1 on failure; the max turns that into an empty range, and the result is
  // false.
  return std::find(groups, groups + std::max(n, 0), gid) != groups + std::max(n, 0);
}

// The user's groups as the group database has them now, which a session started
// before a usermod does not have yet.
bool ListedInGroup(const passwd* pw, gid_t gid) {
  // A user without an entry in the password database has no groups to look up.
  if (!pw) return false;
  int n = 64;
  std::vector<gid_t> groups(n);
  if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &n) < 0) {
    // When the array is too small the call fails and sets n to the count needed. With 70 groups
    // the first try fails at 64 and the second has room for 70.
    groups.resize(n);
    if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &n) < 0) return false;
  }
  return std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

std::string PermissionAdvice(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "";
  const passwd* pw = getpwuid(geteuid());
  std::string user = pw ? pw->pw_name : std::to_string(geteuid());
  const group* gr = getgrgid(st.st_gid);
  // A group without a name in the database is shown by its number.
  std::string name = gr ? gr->gr_name : std::to_string(st.st_gid);
  // The group needs both reading and writing for membership to help: 0660 passes, 0620 does not.
  // Group 0 is treated as owner only, so the user is never told to join root's group.
  if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || st.st_gid == 0) {
    return TrFormat("  Устройство %s открывает только его владелец; пользователь %s им не "
                    "является.\n",
                    path.c_str(), user.c_str());
  }
  // The session lacks the group while the database has it, so a new login is enough and another
  // usermod would change nothing.
  if (!InGroup(st.st_gid) && ListedInGroup(pw, st.st_gid)) {
    return TrFormat("  Пользователь %s уже в группе %s, но этот сеанс начат раньше: войдите в "
                    "систему заново.\n",
                    user.c_str(), name.c_str());
  }
  return TrFormat("  Устройство %s доступно группе %s, а пользователь %s в неё не входит.\n"
                  "  Добавьте его в группу: sudo usermod -aG %s $USER, затем войдите в систему "
                  "заново.\n",
                  path.c_str(), name.c_str(), user.c_str(), name.c_str());
}

std::string DeviceList(const std::vector<SerialDeviceName>& devices) {
  std::string text;
  for (const SerialDeviceName& d : devices) {
    if (!text.empty()) text += ", ";
    text += d.path;
    // Only the first by-id name is shown, without its directory, to keep the sentence short.
    if (!d.byId.empty()) text += " (" + d.byId[0].substr(d.byId[0].rfind('/') + 1) + ")";
  }
  return text;
}

// ListSerialDevices puts the ttyS ports first, so the last entry is a USB adapter whenever there
// is one.
std::string MissingAdvice(int com, const SystemDirs& dirs) {
  std::vector<SerialDeviceName> devices = ListSerialDevices(dirs);
  if (devices.empty()) return Tr("  Последовательных устройств здесь нет: подключён ли адаптер?\n");
  // An adapter is the likelier plotter line than a built-in port.
  const SerialDeviceName& example = devices.back();
  return TrFormat("  Последовательные устройства здесь: %s.\n"
                  "  Укажите нужное, например: CM6470_COM%d=%s (все порты: plotline -L).\n",
                  DeviceList(devices).c_str(), com, example.path.c_str());
}

// A text of full width or more is kept whole, and the added blank still parts it from the next
// column.
std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text + " ";
}

// Whether COMn's device can be opened now, told without opening it.
std::string PortState(const std::string& path, const SystemDirs& dirs) {
  // The checks run in order and the first that applies is the answer. An empty path is what
  // ComDevicePath gives for a number outside 1 to 8.
  if (path.empty()) return Tr("такого порта нет (правило знает COM1-COM8)");
  if (IsControllingTerminal(path.c_str())) return Tr("управляющий терминал программы, не линия");
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? Tr("нет такого устройства") : SerialErrorText(errno);
  if (!S_ISCHR(st.st_mode)) return Tr("не последовательное устройство");
  // Resolving first lets a link to a built-in port be checked too. Other devices give -1 and skip
  // the UART test.
  long n = NumberAfter(Canonical(path), "/dev/ttyS");
  // A missing type file gives "", which is not "0", so the port goes on to the next checks;
  // ListSerialDevices leaves such a port out.
  if (n >= 0 && FirstLine(dirs.sys + "/class/tty/ttyS" + std::to_string(n) + "/type") == "0")
    return Tr("UART не отвечает");
  if (access(path.c_str(), R_OK | W_OK) != 0) {
    const group* gr = getgrgid(st.st_gid);
    return TrFormat("нет доступа (группа %s)",
                    (gr ? std::string(gr->gr_name) : std::to_string(st.st_gid)).c_str());
  }
  std::vector<DeviceHolder> holders = DeviceHolders(path, dirs);
  if (!holders.empty()) return TrFormat("занят: %s", HolderList(holders).c_str());
  return Tr("можно открыть");
}

}  // namespace

// Collects the matching names, sorts them by kind and number, then attaches the by-id links.
// Sorting by number and not by text puts ttyUSB2 before ttyUSB10.
std::vector<SerialDeviceName> ListSerialDevices(const SystemDirs& dirs) {
  struct Found {
    int kind;
    long number;
    std::string name;
  };
  // The order here is the order of the result, and kind is an index into it. Since only digits may
  // follow a prefix, a name matches at most one kind.
  static const char* const kKinds[] = {"ttyS", "ttyUSB", "ttyACM"};
  std::vector<Found> found;
  for (const std::string& e : Entries(dirs.dev)) {
    for (int k = 0; k < 3; ++k) {
      long n = NumberAfter(e, kKinds[k]);
      if (n < 0) continue;
      // Every machine has ttyS0 to ttyS31 or so; only those with a UART answer.
      if (k == 0) {
        std::string type = FirstLine(dirs.sys + "/class/tty/" + e + "/type");
        if (type.empty() || type == "0") continue;
      }
      found.push_back({k, n, e});
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
  });
  std::string byIdDir = dirs.dev + "/serial/by-id";
  std::vector<std::string> byId = Entries(byIdDir);
  // Sorted so that byId[0], the name DeviceList shows, does not depend on the directory's order.
  std::sort(byId.begin(), byId.end());
  std::vector<SerialDeviceName> devices;
  for (const Found& f : found) {
    SerialDeviceName d;
    d.path = dirs.dev + "/" + f.name;
    std::string real = Canonical(d.path);
    for (const std::string& link : byId) {
      // The links are compared by the device they resolve to; several may lead to the same one,
      // and all are kept.
      if (Canonical(byIdDir + "/" + link) == real) d.byId.push_back(byIdDir + "/" + link);
    }
    devices.push_back(d);
  }
  return devices;
}

// Joins three sources, since each can miss a holder: flocks, lock files and open descriptors. When
// stat fails only the flock search is left out.
std::vector<DeviceHolder> DeviceHolders(const std::string& path, const SystemDirs& dirs) {
  std::vector<int> pids;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) LockHolders(st, dirs, pids);
  std::string device = Canonical(path);
  LockFileHolders(device, dirs, pids);
  OpenHolders(device, dirs, pids);
  std::sort(pids.begin(), pids.end());
  // unique removes only neighbours, hence the sort before it. A process found by its lock and by
  // its descriptor, as in 40, 12, 40, is listed once: 12, 40.
  pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
  std::vector<DeviceHolder> holders;
  for (int pid : pids) {
    // This process may hold the device itself and must not be reported as the one in the way.
    if (pid != getpid()) holders.push_back({pid, ProcessName(pid, dirs)});
  }
  return holders;
}

std::string OpenAdvice(const std::string& path, int err, int com, const SystemDirs& dirs) {
  switch (err) {
    case EACCES:
    case EPERM:
      return PermissionAdvice(path);
    case EBUSY:
    case EAGAIN:
      return BusyAdvice(path, dirs);
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
    case EIO:
    // Saving the settings fails with ENOTTY when the path is no terminal, /dev/null for example; a
    // list of the real serial devices helps there as well.
    case ENOTTY:
      return MissingAdvice(com, dirs);
    case kControllingTerminal:
      return TrFormat("  Это экран и клавиатура, с которых запущена программа. Укажите "
                      "устройство плоттера, например: CM6470_COM%d=/dev/ttyUSB0 (все порты: "
                      "plotline -L).\n",
                      com);
    default:
      return "";
  }
}

std::string OpenFailureText(const std::string& path, int err, int com, const SystemDirs& dirs) {
  std::string text = SerialErrorText(err);
  std::string advice = OpenAdvice(path, err, com, dirs);
  if (!advice.empty()) {
    // Appended in parts: "\n" + substr() trips a false -Wrestrict in g++ 12 -O2.
    text += '\n';
    // Drops the final line feed. The test for empty advice matters here: size() - 1 would wrap
    // around on an empty string.
    text.append(advice, 0, advice.size() - 1);
  }
  return text;
}

std::vector<SerialDeviceName> PortChoices(const SystemDirs& dirs) {
  std::vector<SerialDeviceName> devices = ListSerialDevices(dirs);
  for (int com = 1; com <= 8; ++com) {
    const char* set = std::getenv(ComVariableName(com).c_str());
    // The same rule as in ComDevicePath: a variable that is set but empty counts as not set.
    if (!set || !*set) continue;
    const std::string path = set;
    // The search also covers devices added in earlier rounds, so two variables naming one device
    // add it once. Comparing resolved paths finds a by-id link to a listed device.
    const bool listed = std::any_of(devices.begin(), devices.end(), [&](const SerialDeviceName& d) {
      return d.path == path || Canonical(d.path) == Canonical(path);
    });
    if (!listed) devices.push_back({path, {}});
  }
  return devices;
}

std::string SerialListing(const SystemDirs& dirs) {
  std::string text = Tr("Последовательные устройства:\n");
  std::vector<SerialDeviceName> devices = ListSerialDevices(dirs);
  if (devices.empty()) text += Tr("  нет\n");
  for (const SerialDeviceName& d : devices) {
    text += "  " + d.path;
    for (const std::string& id : d.byId) text += "  " + id;
    text += "\n";
  }
  text += Tr("Порты (COMn - устройство из CM6470_COM<n>, иначе /dev/ttyS<n-1>):\n");
  // Runs to 9, one past the ports the rule knows, so that COM9 appears with "-" and the reason it
  // has no device.
  for (int com = 1; com <= 9; ++com) {
    ComPortNow port = DescribeComPort(com, dirs);
    std::string shown = port.device.empty() ? "-" : ShownName(port.device);
    if (port.fromVariable) shown += " (CM6470_COM" + std::to_string(com) + ")";
    text += "  COM" + std::to_string(com) + "  " + Padded(shown, 32) + port.state + "\n";
  }
  return text;
}

ComPortNow DescribeComPort(int com, const SystemDirs& dirs, const std::string& chosen) {
  ComPortNow port;
  port.device = ComDevicePath(com, chosen);
  const char* set = std::getenv(ComVariableName(com).c_str());
  // A variable set for COM9 has no effect, because ComDevicePath gives no device there; the test
  // for an empty device keeps the flag false. For COM1 to COM8 the variable wins over chosen, so
  // the flag is true exactly when the device came from it.
  port.fromVariable = !port.device.empty() && set && *set;
  port.state = PortState(port.device, dirs);
  return port;
}
