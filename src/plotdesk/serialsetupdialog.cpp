/*
 * Builds the serial line dialog, fills it from the caller's SerialParams and writes the settings
 * back on OK. The constructor creates the controls, SetupWindow checks the buttons that match the
 * parameters, and ShowDevice keeps the label at the bottom in step with the checked port and the
 * device list. Control ids tie the steps together: buttons are created, checked and read back by
 * the same id. The caller's parameters and device string are held by pointer, so both must outlive
 * the dialog.
 */
#include "plotdesk/serialsetupdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/l10n.h"
#include "platform/serial_inventory.h"
#include "plotdesk/dialogunits.h"

namespace {

// One radio button of a group: the id it is looked up by later, and its label.
struct Choice {
  int id;
  const char* text;
};

}  // namespace

SerialSetupDialog::SerialSetupDialog(QWidget* parent, SerialParams* p, QString* d)
    : QDialog(parent),
      params(p),
      chosen(d),
      ports(new QButtonGroup(this)),
      speeds(new QButtonGroup(this)),
      formats(new QButtonGroup(this)),
      stops(new QButtonGroup(this)) {
  setWindowTitle(Tr("Параметры связи"));
  DialogUnits du(this);

  // Created in the tab order: OK, port, speed, format, check box, Отмена, stop bits.
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  du.Place(ok, 132, 4, 52, 16);

  // The rows start at y and go down 12 units each, so "9600" is placed at 12 and "1200" at 48.
  // Frame and rows are given separately: a moved frame needs its x and y moved too.
  auto group = [&](QButtonGroup* buttons, const char* title, QRect frame, int x, int y, int cx,
                   std::initializer_list<Choice> choices) {
    du.Place(new QGroupBox(title, this), frame.x(), frame.y(), frame.width(), frame.height());
    for (const Choice& c : choices) {
      auto* radio = new QRadioButton(c.text, this);
      buttons->addButton(radio, c.id);
      du.Place(radio, x, y, cx, 12);
      y += 12;
    }
  };
  group(ports, Tr("Порт"), QRect(4, 0, 56, 68), 12, 12, 32,
        {{IdCom1, "COM1"}, {IdCom2, "COM2"}, {IdCom3, "COM3"}, {IdCom4, "COM4"}});
  group(speeds, Tr("Скорость"), QRect(68, 0, 56, 68), 76, 12, 32,
        {{IdBaud9600, "9600"}, {IdBaud4800, "4800"}, {IdBaud2400, "2400"}, {IdBaud1200, "1200"}});
  group(formats, Tr("Контроль и размер"), QRect(4, 72, 120, 56), 12, 84, 108,
        {{IdNone8, Tr("8 бит, нет контроля")},
         {IdEven7, Tr("7 бит, контроль чётности")},
         {IdOdd7, Tr("7 бит, контроль нечётности")}});

  auto* checksum = new QCheckBox(Tr("Передавать"), this);
  // The box belongs to no button group, so Button() finds it by this name.
  checksum->setObjectName(QString::number(IdCheckSum));
  checksum->setEnabled(false);
  du.Place(checksum, 132, 132, 56, 12);
  for (auto [text, y] : {std::pair{Tr("контрольную"), 144}, std::pair{Tr("сумму"), 156}}) {
    auto* line = new QLabel(text, this);
    line->setEnabled(false);
    du.Place(line, 140, y, 48, 12);
  }

  auto* cancel = new QPushButton(Tr("Отмена"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  du.Place(cancel, 132, 24, 52, 16);

  group(stops, Tr("Стоп-бит"), QRect(4, 132, 121, 40), 12, 144, 108,
        {{IdStop1, Tr("1 стоп-бит")}, {IdStop2, Tr("2 стоп-бита")}});
  int y = 176;
  if (chosen) {
    du.Place(new QLabel(QString::fromUtf8(Tr("Устройство:")), this), 4, y + 2, 44, 10);
    devices = new QComboBox(this);
    devices->setObjectName(QString::number(IdDevices));
    du.Place(devices, 48, y, 140, 14);
    FillDevices();
    // Connected only after FillDevices, which changes the current index while the label that
    // ShowDevice writes to does not exist yet.
    connect(devices, &QComboBox::currentIndexChanged, this, &SerialSetupDialog::ShowDevice);
    y += 18;
  }
  // Where the plot will go: the device the chosen COM port is now.
  device = new QLabel(this);
  device->setObjectName(QString::number(IdDevice));
  device->setWordWrap(true);
  du.Place(device, 4, y, 184, 24);
  // The label is 24 units high, which leaves 3 below it: the height is 203 without the device list
  // and 221 with it.
  du.Apply(192, y + 27);
  SetupWindow();
  // One change of port toggles two buttons, the old one off and the new one on; only the second
  // refreshes the label.
  connect(ports, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) ShowDevice();
  });
  ShowDevice();
}

// The COM rule's device first, then what the system has, each with its by-id
// names, and a device chosen before that is not there now, so that it is seen.
void SerialSetupDialog::FillDevices() {
  devices->addItem(QString::fromUtf8(Tr("как задано для порта (CM6470_COMn или /dev/ttyS)")),
                   QString());
  for (const SerialDeviceName& d : PortChoices()) {
    QString text = QString::fromStdString(d.path);
    for (const std::string& id : d.byId) {
      // Only the part after the last slash is shown; a name without a slash is shown whole, as
      // npos + 1 is 0.
      text += " (" + QString::fromStdString(id.substr(id.rfind('/') + 1)) + ")";
    }
    devices->addItem(text, QString::fromStdString(d.path));
  }
  if (!chosen->isEmpty() && devices->findData(*chosen) < 0) {
    // The path is also the entry's data, so OK hands back an absent device unchanged.
    devices->addItem(QString::fromUtf8(Tr("%1 (нет сейчас)")).arg(*chosen), *chosen);
  }
  devices->setCurrentIndex(std::max(0, devices->findData(*chosen)));
}

QString SerialSetupDialog::Chosen() const {
  return devices ? devices->currentData().toString() : QString();
}

void SerialSetupDialog::ShowDevice() {
  // COM3 is 22204 - 22202 + 1 = 3. With no port checked, checkedId() is -1 and the number comes
  // from the zero-based Port, so a Port of 5 shows COM6.
  int com = ports->checkedId() >= IdCom1 ? ports->checkedId() - IdCom1 + 1 : params->Port + 1;
  device->setText(DeviceText(com, Chosen()));
}

QString SerialSetupDialog::DeviceText(int com, const QString& chosen) {
  const ComPortNow now = DescribeComPort(com, SystemDirs(), chosen.toStdString());
  QString text = QString("COM%1: ").arg(com);
  if (now.device.empty()) return text + QString::fromStdString(now.state);
  text += QString::fromStdString(now.device);
  if (now.fromVariable) text += QString(" (CM6470_COM%1)").arg(com);
  return text + ", " + QString::fromStdString(now.state);
}

// Null for an id that no control has; Checked and SetupWindow use the result directly, so they
// need ids that exist.
QAbstractButton* SerialSetupDialog::Button(int id) const {
  for (QButtonGroup* g : {ports, speeds, formats, stops}) {
    if (QAbstractButton* b = g->button(id)) return b;
  }
  return findChild<QCheckBox*>(QString::number(id));
}

QString SerialSetupDialog::DeviceShown() const { return device->text(); }

bool SerialSetupDialog::Checked(int id) const { return Button(id)->isChecked(); }

void SerialSetupDialog::SetupWindow() {
  const SerialParams& s = *params;
  // Parity alone picks the format, whatever ByteSize holds, and a StopBits other than 1 shows as
  // two.
  const std::pair<int, bool> states[] = {
      {IdBaud9600, s.BaudRate == 9600},
      {IdBaud4800, s.BaudRate == 4800},
      {IdBaud2400, s.BaudRate == 2400},
      {IdBaud1200, s.BaudRate == 1200},
      {IdCom1, s.Port == 0},
      {IdCom2, s.Port == 1},
      {IdCom3, s.Port == 2},
      {IdCom4, s.Port == 3},
      {IdNone8, s.Par == SerialParams::None},
      {IdEven7, s.Par == SerialParams::Even},
      {IdOdd7, s.Par == SerialParams::Odd},
      {IdStop1, s.StopBits == 1},
      {IdStop2, s.StopBits != 1},
      {IdCheckSum, s.CkSum != 0},
  };
  // A value outside the choices leaves its whole group unchecked, which an
  // exclusive group would not allow.
  for (QButtonGroup* g : {ports, speeds, formats, stops}) g->setExclusive(false);
  for (auto [id, checked] : states) Button(id)->setChecked(checked);
  for (QButtonGroup* g : {ports, speeds, formats, stops}) g->setExclusive(true);
}

// Parameters change only here, so Отмена leaves them as they were. A group with nothing checked
// keeps its old value: a BaudRate of 19200 survives OK unless a speed is picked.
void SerialSetupDialog::accept() {
  SerialParams& s = *params;
  const std::pair<int, uint16_t> speedsById[] = {
      {IdBaud9600, 9600}, {IdBaud4800, 4800}, {IdBaud2400, 2400}, {IdBaud1200, 1200}};
  for (auto [id, baud] : speedsById) {
    if (Checked(id)) s.BaudRate = baud;
  }
  // Relies on the four COM ids being consecutive: port 2 is 22204, COM3.
  for (int port = 0; port < 4; ++port) {
    if (Checked(IdCom1 + port)) s.Port = port;
  }
  if (Checked(IdNone8)) s.ByteSize = 8, s.Par = SerialParams::None;
  if (Checked(IdEven7)) s.ByteSize = 7, s.Par = SerialParams::Even;
  if (Checked(IdOdd7)) s.ByteSize = 7, s.Par = SerialParams::Odd;
  if (Checked(IdStop1)) s.StopBits = 1;
  if (Checked(IdStop2)) s.StopBits = 2;
  s.CkSum = Checked(IdCheckSum) ? 1 : 0;
  if (chosen) *chosen = Chosen();
  QDialog::accept();
}
