#pragma once
// "Параметры связи": port, speed, data bits with parity, and stop bits of the line
// to the plotter. The checksum box is shown but cannot be changed.

#include <QDialog>

#include "plotting/serialparams.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;

class SerialSetupDialog : public QDialog {
  Q_OBJECT
 public:
  enum Control {
    IdCom1 = 22202,
    IdCom2 = 22203,
    IdCom3 = 22204,
    IdCom4 = 22205,
    IdEven7 = 22211,
    IdNone8 = 22212,
    IdOdd7 = 22213,
    IdBaud1200 = 22221,
    IdBaud2400 = 22222,
    IdBaud4800 = 22223,
    IdBaud9600 = 22224,
    IdCheckSum = 22230,
    IdStop1 = 22241,
    IdStop2 = 22242,
    IdDevice = 22250,   // the device the chosen port is now
    IdDevices = 22251,  // the devices to choose from for the port
  };

  // device, when given, gets the list of the system's serial devices: the one
  // chosen for the port, or empty for the COM rule's.
  SerialSetupDialog(QWidget* parent, SerialParams* params, QString* device = nullptr);

  QAbstractButton* Button(int id) const;
  QString DeviceShown() const;
  // "COM2: /dev/ttyUSB0 (CM6470_COM2), можно открыть", as the dialog shows it.
  static QString DeviceText(int com, const QString& chosen = QString());
  QComboBox* Devices() const { return devices; }

 public slots:
  void accept() override;

 private:
  void SetupWindow();
  bool Checked(int id) const;
  void ShowDevice();

  void FillDevices();
  QString Chosen() const;

  SerialParams* params;
  QString* chosen;
  QComboBox* devices = nullptr;
  QButtonGroup* ports;
  QButtonGroup* speeds;
  QButtonGroup* formats;
  QButtonGroup* stops;
  QLabel* device;
};
